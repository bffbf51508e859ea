#include "Clerk.h"
#include "DataGrid.h"
#include "InputUnit.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "Query.h"
#include "TestDatabase.h"
#include "UsergjEditorUnit.h"
#include "gZhongUnit.h"
#include "jChengUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

// Two clerks open the same row; the other one saves first. The editor writes over what it showed,
// so the second save is refused and the first clerk's change stays.
class TestTwoClerks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondSaveOfAChangedRowIsRefused_data();
    void secondSaveOfAChangedRowIsRefused();
    void rowChangedElsewhereButNotHereIsSaved();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void TestTwoClerks::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserAge, UserBase) values ('张三', 30, 1000)"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 0.5, 10, 5, '2026-12-10')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum) values ('张三', "
               u"'2026-12-03', '加班', 140)"_s);
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
        u"payforjli, payforcfa, payforjjian, payforSum) values (1, '张三', '2026-12-01', '2026-12-31', "
        u"1000, 0, 0, 5, 1005)"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void TestTwoClerks::cleanup()
{
    m_boxes.reset();
    m_db.reset();
}

void TestTwoClerks::secondSaveOfAChangedRowIsRefused_data()
{
    // Opens the row in its editor, and after the other clerk's save types a change and saves.
    using Editor = std::function<std::unique_ptr<QDialog>(TestTwoClerks*)>;
    using Save = std::function<void(QDialog*)>;
    QTest::addColumn<Editor>("open");
    QTest::addColumn<QString>("otherSave");
    QTest::addColumn<Save>("save");
    QTest::addColumn<QString>("kept");

    QTest::newRow("entry") << Editor([](TestTwoClerks*) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TInputfrm>();
        form->EditMode = 1;
        form->EditIndex = 1;
        return form;
    }) << u"update RecordTable set RecordRemark='返工' where RecordIndex=1"_s
                           << Save([](QDialog* dialog) {
                                  auto* form = static_cast<TInputfrm*>(dialog);
                                  Clerk::click(form->edtNumber);
                                  Clerk::press(Qt::Key_A, Qt::ControlModifier);
                                  Clerk::type(u"12"_s);
                                  Clerk::click(form->btn2);
                              })
                           << u"select RecordRemark || '|' || RecordNumber from RecordTable"_s;
    QTest::newRow("reward") << Editor([](TestTwoClerks*) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<Tjchengfrm>();
        form->EditMode = 1;
        form->EditIndex = 1;
        return form;
    }) << u"update jcheng set jchengSum=141 where jchengIndex=1"_s
                            << Save([](QDialog* dialog) {
                                   auto* form = static_cast<Tjchengfrm*>(dialog);
                                   Clerk::click(form->edt2);
                                   Clerk::type(u"ok"_s);
                                   Clerk::click(form->btn2);
                               })
                            << u"select jchengSum || '|' || coalesce(jchengRemark, '') from jcheng"_s;
    QTest::newRow("payroll row") << Editor([](TestTwoClerks*) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TUserGjEditorfrm>();
        form->EditIndex = 1;
        return form;
    }) << u"update Payfor set payforjli=7, payforSum=1012 where PayforIndex=1"_s
                                 << Save([](QDialog* dialog) {
                                        auto* form = static_cast<TUserGjEditorfrm*>(dialog);
                                        Clerk::click(form->dbNum3);
                                        Clerk::press(Qt::Key_A, Qt::ControlModifier);
                                        Clerk::type(u"5"_s);
                                        Clerk::click(form->btn1);
                                    })
                                 << u"select payforjli || '|' || payforcfa || '|' || payforSum from Payfor"_s;
    QTest::newRow("work type")
        << Editor([](TestTwoClerks*) -> std::unique_ptr<QDialog> {
               auto form = std::make_unique<TgZhongfrm>();
               form->EditMode = 1;
               form->EditIndex = 1;
               return form;
           })
        << u"update [Counter] set CounterRemark='夜班' where CounterIndex=1"_s << Save([](QDialog* dialog) {
               auto* form = static_cast<TgZhongfrm*>(dialog);
               Clerk::click(form->cbx2);
               Clerk::press(Qt::Key_A, Qt::ControlModifier);
               Clerk::type(u"box"_s);
               Clerk::click(form->btn2);
           })
        << u"select coalesce(CounterRemark, '') || '|' || CounterUnit from [Counter]"_s;
}

void TestTwoClerks::secondSaveOfAChangedRowIsRefused()
{
    QFETCH(std::function<std::unique_ptr<QDialog>(TestTwoClerks*)>, open);
    QFETCH(QString, otherSave);
    QFETCH(std::function<void(QDialog*)>, save);
    QFETCH(QString, kept);
    const std::unique_ptr<QDialog> editor = open(this);
    QVERIFY(Clerk::showActive(editor.get()));
    m_db->exec(otherSave);
    const QString theirs = m_db->scalar(kept).toString();
    save(editor.get());
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Error);
    QCOMPARE(m_boxes->texts().first(), Query::ChangedMeanwhile);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_db->scalar(kept).toString(), theirs);
}

// The roster grid writes only the cells typed, each over what it read: a cell the other clerk did
// not touch is saved, one they changed is refused.
void TestTwoClerks::rowChangedElsewhereButNotHereIsSaved()
{
    TQirvofrm form;
    form.setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(&form));
    form.pag1->setCurrentWidget(form.tab1);
    m_db->exec(u"update [User] set UserBase=1200"_s);
    Clerk::clickCell(form.DBGridEh4->view(), 0, 1);
    Clerk::type(u"31"_s);
    Clerk::press(Qt::Key_Return);
    // Leaving the tab saves the row.
    form.pag1->setCurrentWidget(form.tab2);
    form.pag1->setCurrentWidget(form.tab1);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    QCOMPARE(m_db->rowText(u"select UserAge, UserBase from [User]"_s), u"31|1200"_s);

    m_db->exec(u"update [User] set UserAge=40"_s);
    Clerk::clickCell(form.DBGridEh4->view(), 0, 1);
    Clerk::type(u"32"_s);
    Clerk::press(Qt::Key_Return);
    form.pag1->setCurrentWidget(form.tab2);
    QCOMPARE(m_boxes->texts(), QStringList{Query::ChangedMeanwhile});
    QCOMPARE(m_db->rowText(u"select UserAge, UserBase from [User]"_s), u"40|1200"_s);
    form.ADOQueryUser->cancel();
}

QTEST_MAIN(TestTwoClerks)
#include "tst_TwoClerks.moc"
