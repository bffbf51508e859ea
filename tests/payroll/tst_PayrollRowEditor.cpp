/*
 * Drives the payroll row editor TUserGjEditorfrm against a test database seeded with one Payfor
 * row, checking what it shows, what it recomputes and what it writes back. Each slot gets a fresh
 * database, message-box recorder and form from init, and cleanup drops them again. The open helper
 * points the form at stored row 1 in edit mode before showing it. rowDump reads the whole row as
 * one pipe-joined string, so a test can compare the row before and after an action.
 */
#include "Clerk.h"
#include "FailedOpening.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "TestDatabase.h"
#include "UsergjEditorUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPayrollRowEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithStoredValuesAndRecomputes();
    void emptiedAmountCountsAndShowsAsZero();
    void cancelWritesNothing();
    void withdrawAsksAndKeepsTheRow();
    void typingKeepsTheDecimalLimitOfALoadedValue();
    void failedOpeningClosesTheEditor();

private:
    void open();
    QString rowDump();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TUserGjEditorfrm> m_form;
};

void TestPayrollRowEditor::init()
{
    m_db = std::make_unique<TestDatabase>();
    // The seeded total fits the other columns: 1000 + 150 − 50 + 200.5 = 1300.5, with the
    // deduction payforcfa stored negative.
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
        u"payforjli, payforcfa, payforjjian, payforSum) values (1, '张三', '2026-11-01', '2026-11-30', "
        u"1000, 150, -50, 200.5, 1300.5)"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TUserGjEditorfrm>();
}

void TestPayrollRowEditor::typingKeepsTheDecimalLimitOfALoadedValue()
{
    // The stored value has three decimals. The box shows all three, yet no further digit can be
    // typed after them. After one backspace, no new third decimal can be typed either, so the box
    // ends at 3.01.
    m_db->exec(u"update Payfor set payforBase=3.015"_s);
    open();
    QCOMPARE(m_form->dbNum1->text(), u"3.015"_s);
    Clerk::click(m_form->dbNum1);
    Clerk::press(Qt::Key_End);
    Clerk::type(u"1"_s);
    QCOMPARE(m_form->dbNum1->text(), u"3.015"_s);
    Clerk::press(Qt::Key_Backspace);
    Clerk::type(u"9"_s);
    QCOMPARE(m_form->dbNum1->text(), u"3.01"_s);
}

void TestPayrollRowEditor::failedOpeningClosesTheEditor()
{
    const QString before = rowDump();
    // Index 99 names no row, so the opening must fail, and comparing rowDump before and after
    // shows that nothing was written.
    m_form->EditMode = 1;
    m_form->EditIndex = 99;
    ExpectFailedOpeningCloses(*m_form, *m_boxes);
    QCOMPARE(rowDump(), before);
}

void TestPayrollRowEditor::cleanup()
{
    // Released in the reverse of init's order, so the form goes before the recorder and the
    // database it was built after.
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
}

void TestPayrollRowEditor::open()
{
    m_form->EditMode = 1;
    m_form->EditIndex = 1;
    QVERIFY(Clerk::showActive(m_form.get()));
}

QString TestPayrollRowEditor::rowDump()
{
    return m_db->rowText(
        u"select PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, payforjli, "
        u"payforcfa, payforjjian, payforSum from Payfor"_s);
}

void TestPayrollRowEditor::opensWithStoredValuesAndRecomputes()
{
    open();
    QVERIFY(m_form->btn3->isVisible());
    QCOMPARE(m_form->edt1->text(), u"张三"_s);
    const QStringList shown{m_form->dbNum1->text(), m_form->dbNum2->text(), m_form->dbNum3->text(),
                            m_form->dbNum4->text(), m_form->dbNum5->text()};
    // payforcfa is stored as -50 but shown without its sign as 50.
    QCOMPARE(shown, (QStringList{u"1000"_s, u"150"_s, u"50"_s, u"200.5"_s, u"1300.5"_s}));

    m_form->dbNum3->clear();
    QTest::keyClicks(m_form->dbNum3, u"80"_s);
    // With the deduction changed to 80 the total becomes 1000 + 150 − 80 + 200.5 = 1270.5, and
    // saving stores the deduction back as -80.
    QCOMPARE(m_form->dbNum5->text(), u"1270.5"_s);
    m_form->btn1->click();
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(rowDump(), u"1|张三|2026-11-01|2026-11-30|1000|150|-80|200.5|1270.5"_s);
}

void TestPayrollRowEditor::emptiedAmountCountsAndShowsAsZero()
{
    open();
    m_form->dbNum2->setFocus();
    m_form->dbNum2->clear();
    // Clearing the box drops 150 from the total: 1000 + 0 − 50 + 200.5 = 1150.5.
    QCOMPARE(m_form->dbNum5->text(), u"1150.5"_s);
    m_form->dbNum4->setFocus();
    // Moving focus away fills the empty box with 0, and 0 is what the save stores.
    QCOMPARE(m_form->dbNum2->text(), u"0"_s);
    m_form->btn1->click();
    QCOMPARE(m_db->rowText(u"select payforjli, payforSum from Payfor"_s), u"0|1150.5"_s);
}

void TestPayrollRowEditor::cancelWritesNothing()
{
    const QString before = rowDump();
    open();
    m_form->edt1->setText(u"李四"_s);
    m_form->dbNum1->setText(u"2000"_s);
    // btn2 throws away both the edited name and the edited amount, so the row must match its dump
    // from before the form opened.
    m_form->btn2->click();
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QCOMPARE(rowDump(), before);
}

void TestPayrollRowEditor::withdrawAsksAndKeepsTheRow()
{
    open();
    // The queued Cancel answers only the first question: the row stays enabled and the form stays
    // open.
    m_boxes->queueAnswer(MessageBox::Answer::Cancel);
    m_form->btn3->click();
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_db->scalar(u"select PayforEnable from Payfor"_s).toInt(), 1);

    // With no answer queued this click goes through. The row is kept but marked with PayforEnable
    // 0 rather than deleted.
    m_form->btn3->click();
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_boxes->texts().first(), u"确定要删除该条记录吗？"_s);
    // An information box with Yes and Cancel, as the payroll's withdraw question is.
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::AskInformationYesCancel);
    QCOMPARE(m_db->rowText(u"select count(*), min(PayforEnable) from Payfor"_s), u"1|0"_s);

    // A row already gone is reported, not silently taken as withdrawn.
    m_db->exec(u"delete from Payfor"_s);
    // Once the row is gone, the click shows the question and then a second box whose text contains
    // 不存在.
    m_boxes->clear();
    m_form->btn3->click();
    QCOMPARE(m_boxes->shown().size(), 2);
    QVERIFY(m_boxes->texts().last().contains(u"不存在"_s));
}

QTEST_MAIN(TestPayrollRowEditor)
#include "tst_PayrollRowEditor.moc"
