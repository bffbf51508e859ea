/*
 * Checks that a save is refused when another clerk changed the row after this one read it. Each
 * case seeds one row per table in a fresh TestDatabase and opens a form on that row. The other
 * clerk's update then goes straight to the database, and Clerk drives the keys and clicks.
 * MessageBoxRecorder captures every message box shown, so the test can require exactly the
 * ChangedMeanwhile error and compare the stored row with what the other clerk left. QTest runs
 * init and cleanup around each test function and each data row, so every case starts from the same
 * rows.
 */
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
    // The editors and the other clerk's updates all address index 1, so each table gets exactly
    // one row here.
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserAge, UserBase) values ('张三', 30, 1000)"_s);
    // RecordSum is 5 because it is the price times the number: 0.5 × 10.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 0.5, 10, 5, '2026-12-10')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum) values ('张三', "
               u"'2026-12-03', '加班', 140)"_s);
    // payforSum agrees with its parts: 1000 + 0 + 0 + 5 = 1005. The payroll case's update keeps
    // that agreement, adding payforjli 7 to make 1012.
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
        u"payforjli, payforcfa, payforjjian, payforSum) values (1, '张三', '2026-12-01', '2026-12-31', "
        u"1000, 0, 0, 5, 1005)"_s);
    // The recorder is created after the data, and cleanup releases the two in the reverse order.
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void TestTwoClerks::cleanup()
{
    m_boxes.reset();
    m_db.reset();
}

namespace {

using Opener = std::function<std::unique_ptr<QDialog>()>;

// The editor opened on the stored row 1, as its list's double click opens it.
template <typename Editor> Opener editorOfRowOne()
{
    // Returns a factory rather than an editor, because QTest runs the _data function before init.
    // Building the dialog here lets it read the database that init made for that row.
    return [] {
        auto editor = std::make_unique<Editor>();
        editor->EditMode = 1;
        editor->EditIndex = 1;
        // Upcast to QDialog, so the four editor types fit the one Opener column.
        return std::unique_ptr<QDialog>(std::move(editor));
    };
}

} // namespace

void TestTwoClerks::secondSaveOfAChangedRowIsRefused_data()
{
    // After the other clerk's save, this one retypes a box and presses 确定.
    QTest::addColumn<Opener>("open");
    // otherSave is the SQL that the other clerk's save runs directly on the database.
    QTest::addColumn<QString>("otherSave");
    // box and ok are object names looked up with findChild: the field to retype and the button
    // that confirms.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ok");
    // kept joins the checked fields with '|' into one text, so a single scalar covers both what
    // the other clerk changed and what this clerk typed.
    QTest::addColumn<QString>("kept");

    // The other clerk adds a remark, while this clerk changes the number from 10 to 12. A refused
    // save must leave the remark and a number of 10.
    QTest::newRow("entry") << editorOfRowOne<TInputfrm>()
                           << u"update RecordTable set RecordRemark='返工' where RecordIndex=1"_s
                           << u"edtNumber"_s << u"12"_s << u"btn2"_s
                           << u"select RecordRemark || '|' || RecordNumber from RecordTable"_s;
    QTest::newRow("reward") << editorOfRowOne<Tjchengfrm>()
                            << u"update jcheng set jchengSum=141 where jchengIndex=1"_s << u"edt2"_s
                            << u"ok"_s << u"btn2"_s
                            << u"select jchengSum || '|' || coalesce(jchengRemark, '') from jcheng"_s;
    // The other clerk has already set payforjli to 7 and the sum to 1012. This clerk types 5 into
    // dbNum3, and nothing of that may reach the row.
    QTest::newRow("payroll row") << editorOfRowOne<TUserGjEditorfrm>()
                                 << u"update Payfor set payforjli=7, payforSum=1012 where PayforIndex=1"_s
                                 << u"dbNum3"_s << u"5"_s << u"btn1"_s
                                 << u"select payforjli || '|' || payforcfa || '|' || payforSum from Payfor"_s;
    QTest::newRow("work type")
        << editorOfRowOne<TgZhongfrm>() << u"update [Counter] set CounterRemark='夜班' where CounterIndex=1"_s
        << u"cbx2"_s << u"box"_s << u"btn2"_s
        << u"select coalesce(CounterRemark, '') || '|' || CounterUnit from [Counter]"_s;
}

void TestTwoClerks::secondSaveOfAChangedRowIsRefused()
{
    QFETCH(Opener, open);
    QFETCH(QString, otherSave);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, ok);
    QFETCH(QString, kept);
    const std::unique_ptr<QDialog> editor = open();
    // The window must be active, or the keys Clerk sends would not reach the editor.
    QVERIFY(Clerk::showActive(editor.get()));
    m_db->exec(otherSave);
    // Read after the other save and before this clerk types; the refused save must leave exactly
    // this text.
    const QString theirs = m_db->scalar(kept).toString();
    Clerk::click(editor->findChild<QWidget*>(box));
    // Ctrl+A selects the box's current text, so the typed text replaces it instead of being
    // appended.
    Clerk::press(Qt::Key_A, Qt::ControlModifier);
    Clerk::type(typed);
    Clerk::click(editor->findChild<QPushButton*>(ok));
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Error);
    QCOMPARE(m_boxes->texts().first(), Query::ChangedMeanwhile);
    // The refusal keeps the dialog open.
    QVERIFY(editor->isVisible());
    QCOMPARE(m_db->scalar(kept).toString(), theirs);
}

// The roster grid writes only the cells typed, each over what it read: a cell the other clerk did
// not touch is saved, one they changed is refused.
void TestTwoClerks::rowChangedElsewhereButNotHereIsSaved()
{
    TQirvofrm form;
    // Replaces the login dialog: sets LoginName and reports Accepted without showing anything.
    form.setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(&form));
    form.pag1->setCurrentWidget(form.tab1);
    // The other clerk changes only UserBase, a column this clerk does not type into.
    m_db->exec(u"update [User] set UserBase=1200"_s);
    // The assertion below shows that the text typed into row 0, column 1 lands in UserAge.
    Clerk::clickCell(form.DBGridEh4->view(), 0, 1);
    Clerk::type(u"31"_s);
    Clerk::press(Qt::Key_Return);
    // Leaving the tab saves the row.
    form.pag1->setCurrentWidget(form.tab2);
    form.pag1->setCurrentWidget(form.tab1);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    // Both changes survive, because each touched a different cell: age 31 from here and base 1200
    // from the other clerk.
    QCOMPARE(m_db->rowText(u"select UserAge, UserBase from [User]"_s), u"31|1200"_s);

    // This time the other clerk changes the same cell that this clerk is about to overwrite.
    m_db->exec(u"update [User] set UserAge=40"_s);
    Clerk::clickCell(form.DBGridEh4->view(), 0, 1);
    Clerk::type(u"32"_s);
    Clerk::press(Qt::Key_Return);
    form.pag1->setCurrentWidget(form.tab2);
    QCOMPARE(m_boxes->texts(), QStringList{Query::ChangedMeanwhile});
    // The other clerk's 40 stays, and this clerk's 32 is dropped.
    QCOMPARE(m_db->rowText(u"select UserAge, UserBase from [User]"_s), u"40|1200"_s);
    // Discards the refused edit still held by the query before the form is destroyed.
    form.ADOQueryUser->cancel();
}

QTEST_MAIN(TestTwoClerks)
#include "tst_TwoClerks.moc"
