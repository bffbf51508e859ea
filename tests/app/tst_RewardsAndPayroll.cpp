/*
 * Qt Test cases for the main form's reward and punishment list (jcheng) and its working payroll
 * list (Payfor). They cover kind labels, colours and footer sums, adding and reopening a
 * punishment, generating payroll through the worker-choice dialog, adjusting or withdrawing a
 * payroll row in the row editor, and exporting, printing and payslips. init fixes today at
 * 2026-11-20, seeds two workers with piece-work and five reward rows, creates the three dialogs
 * under the form and logs in through a stubbed runner. Modal dialogs are answered from a
 * zero-delay timer that fires inside their event loop, through clickWithDialog or set up by hand
 * around a double click.
 */
#include "Clerk.h"
#include "Clock.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "GridColumn.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "PdfText.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ReportPainter.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "UsergjEditorUnit.h"
#include "XlsxSheet.h"
#include "gJiSearchUnit.h"
#include "jChengUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestRewardsAndPayroll : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rewardListShowsKindColourAndSum();
    void addedPunishmentLowersTheSum();
    void doubleClickOnEmptyListsOpensNothing();
    void generatedPayrollIsListedWithFooters();
    void refusedGenerationKeepsTheListedPayroll();
    void adjustedRowReloadsTheList();
    void exportAndPrintNeedRows();
    void payslipsHoldEveryListedWorker();

private:
    QStringList column(Query& query, const QString& field);
    // Runs the button with whatever modal dialog it opens answered by answer.
    void clickWithDialog(QPushButton* button, QDialog* dialog, const std::function<void()>& answer);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
    std::unique_ptr<Tjchengfrm> m_reward;
    std::unique_ptr<TgJifrm> m_choice;
    std::unique_ptr<TUserGjEditorfrm> m_row;
};

void TestRewardsAndPayroll::init()
{
    // This date is what the exported sheet prints in A1 (see exportAndPrintNeedRows).
    Clock::setToday(QDate(2026, 11, 20));
    m_db = std::make_unique<TestDatabase>();
    // With the rows below, November gives 张三 1000 + 200.5 + (100 + 50) - (30 + 20) = 1300.5 and 李四
    // 800 + 30 + 0 = 830.
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000), ('李四', 800)"_s);
    m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter, RecordSum, RecordRecordDate) values "
               u"('张三', 1, 200.5, '2026-11-05'), ('李四', 1, 30, '2026-11-30')"_s);
    // Rewards are positive sums and punishments negative ones. 李四's 0 sits on the border between
    // the two, and all five rows sum to 100.
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-11-02', 100), "
               u"('张三', '2026-11-03', 50), ('张三', '2026-11-04', -30), ('张三', '2026-11-06', -20), "
               u"('李四', '2026-11-07', 0)"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    m_reward = std::make_unique<Tjchengfrm>(m_form.get());
    m_choice = std::make_unique<TgJifrm>(m_form.get());
    // The dialogs are created once under the form and reused by each test; cleanup frees them
    // before the form.
    m_row = std::make_unique<TUserGjEditorfrm>(m_form.get());
    m_form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
}

void TestRewardsAndPayroll::cleanup()
{
    // The preview and opener hooks are global, so they are cleared before the next test.
    ReportComponent::setPreviewHandler({});
    SpreadsheetExport::setOpener({});
    m_row.reset();
    m_choice.reset();
    m_reward.reset();
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    Clock::setToday({});
}

// An inactive query gives an empty list instead of reading rows; otherwise values come as text in
// row order.
QStringList TestRewardsAndPayroll::column(Query& query, const QString& field)
{
    QStringList values;
    for (int row = 0; query.isActive() && row < query.recordCount(); ++row)
        values << query.value(row, query.fieldIndex(field)).toString();
    return values;
}

void TestRewardsAndPayroll::clickWithDialog(QPushButton* button, QDialog* dialog,
                                            const std::function<void()>& answer)
{
    bool answered = false;
    // With the dialog as context, the timer is dropped if the dialog is destroyed. The zero delay
    // fires once the dialog's modal loop runs events, so answer acts on the open dialog. A QVERIFY
    // in the lambda only returns from the lambda.
    QTimer::singleShot(0, dialog, [&] {
        QVERIFY(dialog->isVisible());
        answered = true;
        answer();
    });
    button->click();
    // answered proves that the button opened a loop in which the answer ran.
    QVERIFY(answered);
}

void TestRewardsAndPayroll::rewardListShowsKindColourAndSum()
{
    Query& rewards = *m_form->ADOQueryjcheng;
    // The kind follows the sign: 100 and 50 are rewards, while -30, -20 and 0 are punishments.
    QCOMPARE(column(rewards, u"jcTypeStr"_s),
             (QStringList{u"奖励"_s, u"奖励"_s, u"惩罚"_s, u"惩罚"_s, u"惩罚"_s}));
    // The footer of column 4 is the sum of all rows, 100 + 50 - 30 - 20 + 0 = 100, shown with
    // three decimals.
    QCOMPARE(m_form->DBGridEh2->footerTexts().at(4), u"100.000"_s);

    const QList<GridColumn>& columns = m_form->DBGridEh2->columns();
    // The colours start as black on white, so a colour left unchanged shows that the cell handler
    // did not set it.
    const auto colour = [&](int column, int row) {
        QColor text = Qt::black;
        QColor background = Qt::white;
        m_form->DBGridEh2GetCellParams(columns.at(column), row, text, background);
        return text;
    };
    // Positive sums are blue and negative ones red.
    QCOMPARE(colour(4, 0), QColor(Qt::blue));
    QCOMPARE(colour(4, 2), QColor(Qt::red));
    // Zero is listed as a punishment but coloured as a reward.
    QCOMPARE(colour(4, 4), QColor(Qt::blue));
    // Other columns keep the default black, even on a punishment row.
    QCOMPARE(colour(0, 2), QColor(Qt::black));
}

void TestRewardsAndPayroll::addedPunishmentLowersTheSum()
{
    clickWithDialog(m_form->btn13, m_reward.get(), [this] {
        // btn13 opens the dialog as a punishment (PunishFlag 1), so the 50 typed is stored as -50.
        QCOMPARE(m_reward->PunishFlag, 1);
        m_reward->cbx1->setEditText(u"李四"_s);
        m_reward->dbNum1->setText(u"50"_s);
        m_reward->btn2->click();
    });
    QCOMPARE(column(*m_form->ADOQueryjcheng, u"jchengSum"_s).last(), u"-50"_s);
    QCOMPARE(column(*m_form->ADOQueryjcheng, u"jcTypeStr"_s).last(), u"惩罚"_s);
    // The footer falls from 100 to 100 - 50 = 50.
    QCOMPARE(m_form->DBGridEh2->footerTexts().at(4), u"50.000"_s);

    // Opened from the list, the row keeps its kind when saved unchanged.
    m_form->ADOQueryjcheng->last();
    bool opened = false;
    // The editor is answered from a timer as in clickWithDialog, but it is opened by the grid's
    // double click on the current, last row.
    QTimer::singleShot(0, m_reward.get(), [&] {
        opened = true;
        // The editor shows the amount without its sign.
        QCOMPARE(m_reward->dbNum1->text(), u"50"_s);
        m_reward->btn2->click();
    });
    emit m_form->DBGridEh2->dblClick();
    QVERIFY(opened);
    // The new row is the sixth, after five seeded rows, and saving it unchanged keeps -50 rather
    // than turning it positive.
    QCOMPARE(m_db->scalar(u"select jchengSum from jcheng where jchengIndex=6"_s).toDouble(), -50.0);
}

void TestRewardsAndPayroll::doubleClickOnEmptyListsOpensNothing()
{
    // Emptying jcheng and reloading leaves both lists without rows, since no payroll has been
    // generated.
    m_db->exec(u"delete from jcheng"_s);
    m_form->RefreshRewardList({});
    QCOMPARE(m_form->ADOQueryjcheng->recordCount(), 0);
    QCOMPARE(m_form->ADOQueryPayfor->recordCount(), 0);
    // Double clicks on empty lists must open no editor and show no box.
    emit m_form->DBGridEh2->dblClick();
    emit m_form->DBGridEh5->dblClick();
    QVERIFY(!m_reward->isVisible());
    QVERIFY(!m_row->isVisible());
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestRewardsAndPayroll::generatedPayrollIsListedWithFooters()
{
    // btn1 with no worker selected generates payroll for every listed worker.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn1->click(); });
    QVERIFY(m_boxes->shown().isEmpty());
    Query& payroll = *m_form->ADOQueryPayfor;
    QCOMPARE(column(payroll, u"payforUser"_s), (QStringList{u"张三"_s, u"李四"_s}));
    // These are 1300.5 and 830, as worked out at init.
    QCOMPARE(column(payroll, u"PayforSum"_s), (QStringList{u"1300.5"_s, u"830"_s}));
    // From the fourth footer on: base 1000 + 800 = 1800, rewards 150, punishments -50, piece-work
    // 200.5 + 30 = 230.5, and total 1300.5 + 830 = 2130.5.
    QCOMPARE(m_form->DBGridEh5->footerTexts().mid(3),
             (QStringList{u"1800.000"_s, u"150.000"_s, u"-50.000"_s, u"230.500"_s, u"2130.500"_s}));

    // Only the chosen worker the second time.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] {
        // Selecting only the second worker, 李四, limits the new payroll to him.
        m_choice->lbx1->item(1)->setSelected(true);
        m_choice->btn1->click();
    });
    QCOMPARE(column(payroll, u"payforUser"_s), QStringList{u"李四"_s});
    // The table still holds two rows though only one is listed, so a row can leave the list
    // without leaving Payfor.
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor"_s).toInt(), 2);

    // Cancel changes nothing.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn2->click(); });
    QCOMPARE(column(payroll, u"payforUser"_s), QStringList{u"李四"_s});
}

void TestRewardsAndPayroll::refusedGenerationKeepsTheListedPayroll()
{
    // A first payroll is generated so the test can show that the refused second one keeps it.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn1->click(); });
    // The refusal comes while the dialog is open, and the workers chosen stay chosen.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] {
        Clerk::clickCell(m_choice->lbx1, 1, 0);
        // A start of 2026-12-01 lies after the dialog's end date, so btn1 is refused.
        m_choice->DateTimePicker1->setDate(QDate(2026, 12, 1));
        Clerk::click(m_choice->btn1);
        // After the refusal the dialog stays open for a new range.
        QVERIFY(m_choice->isVisible());
        QCOMPARE(m_choice->lbx1->selectedItems().size(), 1);
        // btn2 closes the dialog without generating.
        Clerk::click(m_choice->btn2);
    });
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Information);
    QCOMPARE(m_boxes->texts().first(), u"开始日期不能晚于结束日期，请重新选择时间范围。"_s);
    // The first payroll is still listed, and both of its rows are still enabled.
    QCOMPARE(column(*m_form->ADOQueryPayfor, u"payforUser"_s), (QStringList{u"张三"_s, u"李四"_s}));
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor where PayforEnable=1"_s).toInt(), 2);
}

void TestRewardsAndPayroll::adjustedRowReloadsTheList()
{
    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn1->click(); });
    // The editor opens on the current row, so 张三's row is made current first.
    m_form->ADOQueryPayfor->first();
    bool opened = false;
    QTimer::singleShot(0, m_row.get(), [&] {
        opened = true;
        // After 80 is typed in dbNum3, dbNum5 shows 1000 + 200.5 + 150 - 80 = 1270.5, so this
        // figure replaces the listed -50 punishment.
        m_row->dbNum3->setText(u"80"_s);
        QCOMPARE(m_row->dbNum5->text(), u"1270.5"_s);
        m_row->btn1->click();
    });
    emit m_form->DBGridEh5->dblClick();
    QVERIFY(opened);
    // Saving reloads the list, so the footers show punishments of -80 and a total of 1270.5 + 830
    // = 2100.5.
    QCOMPARE(m_form->DBGridEh5->footerTexts().mid(5),
             (QStringList{u"-80.000"_s, u"230.500"_s, u"2100.500"_s}));

    m_form->ADOQueryPayfor->first();
    // btn3 withdraws the current row.
    QTimer::singleShot(0, m_row.get(), [this] { m_row->btn3->click(); });
    emit m_form->DBGridEh5->dblClick();
    // Only 李四 stays listed and the footer total is his 830, yet Payfor still holds both rows.
    QCOMPARE(column(*m_form->ADOQueryPayfor, u"payforUser"_s), QStringList{u"李四"_s});
    QCOMPARE(m_form->DBGridEh5->footerTexts().last(), u"830.000"_s);
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor"_s).toInt(), 2);
}

void TestRewardsAndPayroll::exportAndPrintNeedRows()
{
    QTemporaryDir out;
    int opened = 0;
    SpreadsheetExport::setOpener([&](const QString&) { return ++opened, true; });
    int previews = 0;
    ReportComponent::setPreviewHandler([&](const ReportComponent&) { ++previews; });

    // With no payroll listed, export and print do nothing: no file, no opener call and no preview.
    // The exact box list checked after the next export also shows that they raised no box.
    m_form->btn15->click();
    m_form->btn16->click();
    QCOMPARE(opened, 0);
    QCOMPARE(previews, 0);
    QVERIFY(QDir(out.path()).isEmpty());

    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn1->click(); });
    // The next save dialog answers with this path.
    FileDialog::setNextFileName(out.filePath(u"工资.xlsx"_s));
    m_form->btn15->click();
    QCOMPARE(opened, 1);
    // The notice names the path with native separators.
    QCOMPARE(m_boxes->texts(), QStringList{u"工资表已导出保存在：%1\n正在用电子表格程序打开它。"_s.arg(
                                   QDir::toNativeSeparators(out.filePath(u"工资.xlsx"_s)))});
    m_boxes->clear();
    const QStringList written = QDir(out.path()).entryList({u"*.xlsx"_s});
    QCOMPARE(written.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(QDir(out.path()).filePath(written.first()));
    // Row 1 carries today's date and row 3 the titles. Rows 4 and 5 hold one worker each, with the
    // dotted start date in B, the end date in C and the total as a number in H.
    QCOMPARE(sheet.value(u"A1"_s), u"s:日期:2026年11月20日"_s);
    QCOMPARE(sheet.value(u"B3"_s), u"s:开始日期"_s);
    QCOMPARE(sheet.value(u"B4"_s), u"s:2026.11.01"_s);
    QCOMPARE(sheet.value(u"C5"_s), u"s:2026.11.30"_s);
    QCOMPARE(sheet.value(u"H4"_s), u"n:1300.5"_s);

    // Printing loads gjList.frf from the frf folder beside the database.
    QDir(m_db->folder()).mkpath(u"frf"_s);
    QVERIFY(
        QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u"/gjList.frf"_s, m_db->folder() + u"frf/gjList.frf"_s));
    m_form->btn16->click();
    QCOMPARE(previews, 1);
    // A successful print shows no box.
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
}

void TestRewardsAndPayroll::payslipsHoldEveryListedWorker()
{
    const QString pdf = m_db->folder() + u"payslips.pdf"_s;
    int previews = 0;
    // Each preview writes its prepared pages to a PDF so that the text can be read back.
    ReportComponent::setPreviewHandler([&](const ReportComponent& report) {
        ++previews;
        ReportPainter::writePdf(report.preparedPages(), pdf);
    });
    // Nothing to hand out before a payroll is listed.
    Clerk::click(m_form->btnPayslips);
    // Before any payroll is listed, the payslip button previews nothing.
    QCOMPARE(previews, 0);

    QDir(m_db->folder()).mkpath(u"frf"_s);
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u"/Payslip.frf"_s,
                        m_db->folder() + u"frf/Payslip.frf"_s));
    // With Payslip.frf in place and the payroll generated, the second press previews once.
    clickWithDialog(m_form->btn14, m_choice.get(), [this] { m_choice->btn1->click(); });
    Clerk::click(m_form->btnPayslips);
    QCOMPARE(previews, 1);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));

    const std::optional<QString> extracted = PdfText(pdf);
    // The test is skipped when pdftotext is missing.
    if (!extracted)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = *extracted;
    // One strip a worker, in the order listed: its titles over its values (name, range, base,
    // piece-work, rewards, punishments, total).
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    const QString titles = u"员工姓名开始日期结束日期基本工资计件工资奖励惩罚合计"_s;
    const QStringList strips{u"张三2026-11-012026-11-301000.000200.500150.000-50.0001300.500"_s,
                             u"李四2026-11-012026-11-30800.00030.0000.0000.000830.000"_s};
    // The title line appears once per worker.
    QCOMPARE(lines.count(titles), 2);
    for (const QString& strip : strips) {
        const qsizetype at = lines.indexOf(strip);
        // Each worker's strip must come right after a title line.
        QVERIFY2(at > 0 && lines.at(at - 1) == titles, qPrintable(text));
    }
    // 张三's strip comes before 李四's, in the order they are listed.
    QVERIFY(lines.indexOf(strips.first()) < lines.indexOf(strips.last()));
    // The text also includes the count of workers, 共2人.
    QVERIFY(lines.contains(u"共2人"_s));
}

QTEST_MAIN(TestRewardsAndPayroll)
#include "tst_RewardsAndPayroll.moc"
