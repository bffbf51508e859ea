/*
 * Qt Test cases that drive the main form against a TestDatabase to check period closing. Closing
 * takes a period's payroll off the working Payfor list into PaidPayroll, the paid-payroll window
 * lists, prints and exports that copy, reopening puts it back, and payroll rows of a closed period
 * refuse changes. init fixes today at 2026-12-12, seeds two workers with piece-work and rewards in
 * November and December, sets a modification password, logs in through a stubbed login runner and
 * shows tab6. MessageBoxRecorder captures the message boxes so tests read their texts and queue
 * answers, and cleanup clears the global hooks and frees objects in reverse order.
 */
#include "Clerk.h"
#include "Clock.h"
#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "PaidPayrollUnit.h"
#include "PasswordRules.h"
#include "PasswordUnit.h"
#include "PayrollGenerator.h"
#include "PeriodClosing.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ReportPage.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "UsergjEditorUnit.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// What was paid stays as it was paid: a closed period's payroll is kept at closing, listed, printed
// and exported as it was, and nothing of it changes until the period is reopened.
class TestPaidPeriods : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closedMonthKeepsItsPaidPayroll();
    void payrollRowsOfAClosedPeriodAreRefused_data();
    void payrollRowsOfAClosedPeriodAreRefused();
    void closingNeedsASetModificationPassword();
    void closingDaysNotYetOverAsksFirst();

private:
    void generate(const QDate& start, const QDate& end);
    // Runs the trigger with the modal window it opens acted on by act.
    template <typename Window>
    void withModal(const std::function<void()>& trigger, const std::function<void(Window*)>& act);
    QStringList listed(Query& query, const QString& field);
    QString payrollDigest();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
    std::unique_ptr<TUserGjEditorfrm> m_row;
};

void TestPaidPeriods::init()
{
    // Today is fixed so the date checks repeat: with 2026-12-12, closing December 1–31 finds
    // 2026-12-13 to 2026-12-31 not yet over.
    Clock::setToday(QDate(2026, 12, 12));
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工')"_s);
    // Base pay feeds the payroll. November gives 张三 1000 + 5 piece-work + 100 reward = 1105 and 李四
    // 800, and December gives 张三 1000 and 李四 800 + 10 + 50 = 860.
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000), ('李四', 800)"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordSum, RecordRecordDate) "
        u"values ('A1', '张三', 1, 5, '2026-11-05'), ('A2', '李四', 1, 10, '2026-12-02')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-11-10', 100), "
               u"('李四', '2026-12-03', 50)"_s);
    // Closing and reopening are refused without a modification password (see
    // closingNeedsASetModificationPassword), so one is set for the other tests.
    PasswordRules::setModifyPassword(u"mod"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    m_row = std::make_unique<TUserGjEditorfrm>(m_form.get());
    // The stubbed login accepts at once as 系统管理员, and the refusal message in
    // payrollRowsOfAClosedPeriodAreRefused must show this name.
    m_form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    // FormShow must reach Ready and the form must be active before Clerk's clicks and key presses
    // can reach its widgets.
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
    m_form->pag1->setCurrentWidget(m_form->tab6);
    // The asker stub accepts without showing a dialog, so closing goes on once a password is set.
    SetModifyPasswordAsker([](QWidget*) { return int(QDialog::Accepted); });
}

void TestPaidPeriods::cleanup()
{
    // Hooks are cleared first so no later test inherits them; the editor is freed before the form
    // it was created under, and the database last.
    SetModifyPasswordAsker({});
    ReportComponent::setPreviewHandler({});
    m_row.reset();
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    Clock::setToday(std::nullopt);
}

// PayrollGenerator writes the rows itself, so the form's payroll list is reloaded to show them.
void TestPaidPeriods::generate(const QDate& start, const QDate& end)
{
    PayrollGenerator::generate({u"张三"_s, u"李四"_s}, start, end);
    m_form->RefreshPayrollList();
}

// QVERIFY only returns from this helper, so a modal that never opened is recorded as a failure
// while the caller runs on.
template <typename Window>
void TestPaidPeriods::withModal(const std::function<void()>& trigger, const std::function<void(Window*)>& act)
{
    QVERIFY(Clerk::onModal<Window>(trigger, act));
}

// Values come as text in query row order, and an empty query gives an empty list.
QStringList TestPaidPeriods::listed(Query& query, const QString& field)
{
    QStringList values;
    for (int row = 0; row < query.recordCount(); ++row)
        values << query.value(row, query.fieldIndex(field)).toString();
    return values;
}

// One row of five figures: Payfor rows and their sum, enabled Payfor rows, and PaidPayroll rows
// and their sum. Equal digests before and after an action mean no payroll row was changed, added,
// withdrawn or moved.
QString TestPaidPeriods::payrollDigest()
{
    return m_db->rowText(
        u"select (select count(*) from Payfor), (select total(payforSum) from Payfor), "
        u"(select count(*) from Payfor where PayforEnable=1), (select count(*) from PaidPayroll), "
        u"(select total(payforSum) from PaidPayroll)"_s);
}

void TestPaidPeriods::closedMonthKeepsItsPaidPayroll()
{
    generate(QDate(2026, 11, 1), QDate(2026, 11, 30));
    // Closing the generated November shows exactly one box, and it mentions 已结账工资.
    Clerk::click(m_form->btnClosePeriod);
    QCOMPARE(m_boxes->shown().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(u"已结账工资"_s), qPrintable(m_boxes->texts().first()));
    // The paid payroll left the working list; December is generated in its place.
    QVERIFY(m_form->ADOQueryPayfor->isEmpty());
    // The paid-payroll button is enabled once a closed period exists; after reopening it is
    // disabled again.
    QVERIFY(m_form->btnPaidPayroll->isEnabled());
    generate(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // December's payroll is 1000 for 张三 and 860 for 李四 (800 + 10 + 50), with none of November's
    // figures.
    QCOMPARE(listed(*m_form->ADOQueryPayfor, u"payforSum"_s), (QStringList{u"1000"_s, u"860"_s}));

    QTemporaryDir out;
    // The opener stub reports success without starting a spreadsheet program.
    SpreadsheetExport::setOpener([](const QString&) { return true; });
    // Printing and payslips load their report files from the frf folder beside the database, so
    // both files are copied there.
    QDir(m_db->folder()).mkpath(u"frf"_s);
    for (const QString& report : {u"gjList.frf"_s, u"Payslip.frf"_s})
        QVERIFY(
            QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u'/' + report, m_db->folder() + u"frf/"_s + report));
    QStringList printed;
    // Each preview records the text of its first page instead of showing a window.
    ReportComponent::setPreviewHandler(
        [&printed](const ReportComponent& report) { printed << report.preparedPages().page(0).text(); });
    withModal<TPaidPayrollfrm>(
        [this] { Clerk::click(m_form->btnPaidPayroll); },
        [&](TPaidPayrollfrm* paid) {
            // One closed period is offered, and its label starts with its date range.
            QCOMPARE(paid->cbxPeriod->count(), 1);
            QVERIFY(paid->cbxPeriod->currentText().startsWith(u"2026-11-01 至 2026-11-30"_s));
            QCOMPARE(listed(*paid->ADOQueryPaid, u"payforUser"_s), (QStringList{u"张三"_s, u"李四"_s}));
            // 1105 = 1000 base + 5 piece-work + 100 reward; 李四 had no November work or reward, so
            // 800.
            QCOMPARE(listed(*paid->ADOQueryPaid, u"payforSum"_s), (QStringList{u"1105"_s, u"800"_s}));
            // The footer total is 1105 + 800 = 1905, shown with three decimals.
            QCOMPARE(paid->DBGridPaid->footerTexts().last(), u"1905.000"_s);
            Clerk::click(paid->btnPrint);
            Clerk::click(paid->btnPayslips);
            // The next save dialog answers with this path, so the export writes into the temporary
            // folder.
            FileDialog::setNextFileName(out.filePath(u"已结账.xlsx"_s));
            Clerk::click(paid->btnExport);
        });
    // Only the closing box and the export notice are shown; printing and payslips add none.
    QVERIFY2(m_boxes->shown().size() == 2, qPrintable(m_boxes->texts().join(u'\n')));
    QVERIFY(m_boxes->texts().last().startsWith(u"已结账工资已导出保存在："_s));
    QCOMPARE(printed.size(), 2);
    // Both printed pages, the list and the payslips, carry November's 1105 and end date and not
    // December's 860, so they are printed from the paid copy.
    for (const QString& page : printed)
        QVERIFY2(page.contains(u"1105"_s) && page.contains(u"2026-11-30"_s) && !page.contains(u"860"_s),
                 qPrintable(page));
    const QStringList written = QDir(out.path()).entryList({u"*.xlsx"_s});
    QCOMPARE(written.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(QDir(out.path()).filePath(written.first()));
    // Cells read as a kind prefix, s: for text and n: for a number. Row 4 is the first worker,
    // with the total in column H.
    QCOMPARE(sheet.value(u"A4"_s), u"s:张三"_s);
    QCOMPARE(sheet.value(u"H4"_s), u"n:1105"_s);
    QCOMPARE(sheet.value(u"H5"_s), u"n:800"_s);

    // Reopening gives November back to the working list, in place of December.
    m_boxes->clear();
    // Reopening runs with the password still set and the asker stub accepting.
    Clerk::click(m_form->btnReopenPeriod);
    QCOMPARE(listed(*m_form->ADOQueryPayfor, u"payforSum"_s), (QStringList{u"1105"_s, u"800"_s}));
    // The paid copy is emptied.
    QCOMPARE(m_db->scalar(u"select count(*) from PaidPayroll"_s).toInt(), 0);
    QVERIFY(!m_form->btnPaidPayroll->isEnabled());
    // Reopening leaves a ChangeLog line of kind 反结账 that ends with how many workers returned, here
    // 2.
    QVERIFY(m_db->rowText(u"select LogNew from ChangeLog where LogKind='反结账'"_s)
                .endsWith(u"工资表 2 名员工回到当前工资表"_s));
}

// Three ways to change a row of the listed payroll, each expected to be refused once November is
// closed.
void TestPaidPeriods::payrollRowsOfAClosedPeriodAreRefused_data()
{
    using Act = std::function<void(TestPaidPeriods*)>;
    QTest::addColumn<Act>("act");
    QTest::newRow("editor changes the rewards") << Act([](TestPaidPeriods* t) {
        t->withModal<TUserGjEditorfrm>([t] { Clerk::doubleClickCell(t->m_form->DBGridEh5->view(), 0, 0); },
                                       [](TUserGjEditorfrm* row) {
                                           row->dbNum2->setText(u"999"_s);
                                           Clerk::click(row->btn1);
                                       });
    });
    QTest::newRow("editor withdraws the row") << Act([](TestPaidPeriods* t) {
        // Yes is queued for the withdraw confirmation, so a refusal can only come from the closed
        // period, not from a declined question.
        t->m_boxes->queueAnswer(MessageBox::Answer::Yes);
        t->withModal<TUserGjEditorfrm>([t] { Clerk::doubleClickCell(t->m_form->DBGridEh5->view(), 1, 0); },
                                       [](TUserGjEditorfrm* row) { Clerk::click(row->btn3); });
    });
    QTest::newRow("list deletes the row") << Act([](TestPaidPeriods* t) {
        // Ctrl+Delete goes to the grid's own delete on row 1, without opening the editor.
        Clerk::clickCell(t->m_form->DBGridEh5->view(), 1, 0);
        Clerk::press(Qt::Key_Delete, Qt::ControlModifier);
    });
}

void TestPaidPeriods::payrollRowsOfAClosedPeriodAreRefused()
{
    QFETCH(std::function<void(TestPaidPeriods*)>, act);
    // November's payroll is generated and listed before it is closed, so the form still shows rows
    // that now belong to a closed period.
    generate(QDate(2026, 11, 1), QDate(2026, 11, 30));
    QCOMPARE(listed(*m_form->ADOQueryPayfor, u"payforUser"_s), (QStringList{u"张三"_s, u"李四"_s}));
    // Another workstation closes November while this one still lists its payroll.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    // The digest is taken after closing, so only changes made by act count.
    const QString before = payrollDigest();
    act(this);
    // Equal digests prove the change was refused, not only that a box appeared.
    QCOMPARE(payrollDigest(), before);
    const QString shown = m_boxes->texts().join(u'\n');
    // The refusal must name the closed range and the login name.
    QVERIFY2(shown.contains(u"2026-11-01 至 2026-11-30"_s) && shown.contains(u"系统管理员"_s),
             qPrintable(shown));
}

void TestPaidPeriods::closingNeedsASetModificationPassword()
{
    generate(QDate(2026, 11, 1), QDate(2026, 11, 30));
    // An empty password counts as none set.
    PasswordRules::setModifyPassword(QString());
    int asked = 0;
    // The asker counts its calls. The count must stay at zero because the missing password is
    // caught before anyone is asked.
    SetModifyPasswordAsker([&asked](QWidget*) { return ++asked, int(QDialog::Accepted); });
    Clerk::click(m_form->btnClosePeriod);
    // The refused closing leaves no closed period.
    QVERIFY(ClosedPeriods::all().isEmpty());
    // The period is closed directly without the password check, so the refusal to reopen can be
    // tested too.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    Clerk::click(m_form->btnReopenPeriod);
    // The refused reopening leaves the period closed.
    QCOMPARE(ClosedPeriods::all().size(), 1);
    QCOMPARE(asked, 0);
    // Both refusals are Information boxes that point the clerk to 管理设置.
    QCOMPARE(m_boxes->shown().size(), 2);
    for (const MessageBox::Shown& box : m_boxes->shown()) {
        QCOMPARE(box.kind, MessageBox::Kind::Information);
        QVERIFY2(box.text.contains(u"尚未设定单据修改密码"_s) && box.text.contains(u"管理设置"_s),
                 qPrintable(box.text));
    }
}

void TestPaidPeriods::closingDaysNotYetOverAsksFirst()
{
    // December runs past today, 2026-12-12.
    generate(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // Cancel is queued for the question the closing is expected to ask.
    m_boxes->queueAnswer(MessageBox::Answer::Cancel);
    Clerk::click(m_form->btnClosePeriod);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::AskYesCancel);
    // The unfinished days run from the day after today to the period's end.
    QVERIFY2(m_boxes->texts().first().contains(u"2026-12-13 至 2026-12-31 还没有过去"_s),
             qPrintable(m_boxes->texts().first()));
    QVERIFY(ClosedPeriods::all().isEmpty());

    // Answering Yes closes the period despite the days still to come.
    m_boxes->queueAnswer(MessageBox::Answer::Yes);
    Clerk::click(m_form->btnClosePeriod);
    QCOMPARE(ClosedPeriods::all().size(), 1);
}

QTEST_MAIN(TestPaidPeriods)
#include "tst_PaidPeriods.moc"
