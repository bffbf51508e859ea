/*
 * Tests the export of grid columns from an open Query into an xlsx workbook, which ReadXlsxSheet
 * reads back as cell values prefixed "s:" for text or "n:" for numbers. init fixes today's date,
 * fills Payfor with three enabled rows and opens m_query on them. Each test writes into the fresh
 * temporary folder m_out. writeWorkbook is tested directly, while the ExportGridToExcel tests go
 * through FileDialog's next-file-name hook, SpreadsheetExport's opener and MessageBoxRecorder,
 * checking which file is written, what is opened and which boxes appear.
 */
#include "Clock.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "MessageBoxRecorder.h"
#include "Query.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a GridColumn from a field name, title and value kind (Text unless given), leaving its
// other members at their defaults.
GridColumn column(const QString& field, const QString& title,
                  GridColumn::Value value = GridColumn::Value::Text)
{
    GridColumn result;
    result.fieldName = field;
    result.title = title;
    result.value = value;
    return result;
}

} // namespace

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesDateTitlesAndRows();
    void hiddenColumnLeavesNoGap();
    void exportOpensTheWorkbookOrSaysWhereItIs_data();
    void exportOpensTheWorkbookOrSaysWhereItIs();
    void amountsAreWrittenAsShown();
    void windowedListExportsEveryRow();
    void stoppedExportLeavesNoFile();
    void applicationFailingAtOnceIsReported();

private:
    QList<GridColumn> payrollColumns() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestSpreadsheetExport::init()
{
    // A fixed today makes the date line in A1 and any dated file name comparable exactly.
    Clock::setToday(QDate(2008, 3, 15));
    m_db = std::make_unique<TestDatabase>();
    // The order of these three rows is the order of sheet rows 4 to 6: O'Neil's null payforjli
    // checks that an empty value writes no cell, and the doubled quote stores a single apostrophe.
    m_db->exec(u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
               u"payforjli, payforcfa, payforjjian, payforSum) values "
               u"(1, '张三', '2008-03-01', '2008-03-31', 1000, 150, -50, 200.5, 1300.5), "
               u"(1, '123', '2008-03-01', '2008-03-31', 800, 0, 0, 0, 800), "
               u"(1, 'O''Neil', '2008-03-01', '2008-03-31', 900, null, -2.25, 10, 907.75)"_s);
    // The query uses the test database's shared connection, so rows later added through m_db->exec
    // show up once the query is reopened.
    m_query = std::make_unique<Query>(m_db->shareDM().ADOConnection1);
    m_query->setTableSql(u"Payfor"_s, u"select * from payfor where PayforEnable=True"_s);
    m_query->open();
    m_out = std::make_unique<QTemporaryDir>();
}

void TestSpreadsheetExport::cleanup()
{
    // Clears the opener so a lambda that captured a finished test's locals by reference is not
    // left installed for the next test.
    SpreadsheetExport::setOpener({});
    // The query is released before the database whose connection it was opened on.
    m_query.reset();
    m_db.reset();
    m_out.reset();
    Clock::setToday({});
}

QList<GridColumn> TestSpreadsheetExport::payrollColumns() const
{
    // Columns A to H in this order; every cell address checked below depends on it.
    return {column(u"payforUser"_s, u"员工姓名"_s),
            column(u"payforStartDate"_s, u"开始日期"_s, GridColumn::Value::Date),
            column(u"payforEndDate"_s, u"结束日期"_s, GridColumn::Value::Date),
            column(u"payforBase"_s, u"基本工资"_s, GridColumn::Value::Number),
            column(u"payforjli"_s, u"奖励"_s, GridColumn::Value::Number),
            column(u"payforcfa"_s, u"惩罚"_s, GridColumn::Value::Number),
            column(u"payforjjian"_s, u"计件工资"_s, GridColumn::Value::Number),
            column(u"PayforSum"_s, u"合计"_s, GridColumn::Value::Number)};
}

// Expected layout: the date line alone in A1, row 2 empty, titles in row 3, then one row per
// record from row 4, with nothing after the last record.
void TestSpreadsheetExport::writesDateTitlesAndRows()
{
    const QString path = m_out->filePath(u"payroll.xlsx"_s);
    SpreadsheetExport::writeWorkbook(payrollColumns(), *m_query, Clock::today(), path);
    const XlsxSheet sheet = ReadXlsxSheet(path);

    QCOMPARE(sheet.value(u"A1"_s), u"s:日期:2008年03月15日"_s);
    QVERIFY(!sheet.contains(u"B1"_s) && !sheet.contains(u"A2"_s));
    QStringList titles;
    for (const QChar letter : u"ABCDEFGH"_s)
        titles << sheet.value(letter + u"3"_s);
    QCOMPARE(titles, (QStringList{u"s:员工姓名"_s, u"s:开始日期"_s, u"s:结束日期"_s, u"s:基本工资"_s,
                                  u"s:奖励"_s, u"s:惩罚"_s, u"s:计件工资"_s, u"s:合计"_s}));
    QVERIFY(!sheet.contains(u"I3"_s));

    QCOMPARE(sheet.value(u"A4"_s), u"s:张三"_s);
    // Dates are written as text in yyyy.MM.dd form, not as spreadsheet date numbers.
    QCOMPARE(sheet.value(u"B4"_s), u"s:2008.03.01"_s);
    QCOMPARE(sheet.value(u"C4"_s), u"s:2008.03.31"_s);
    QCOMPARE(sheet.value(u"D4"_s), u"n:1000"_s);
    QCOMPARE(sheet.value(u"F4"_s), u"n:-50"_s);
    QCOMPARE(sheet.value(u"H4"_s), u"n:1300.5"_s);
    // A name made of digits stays the text it is.
    QCOMPARE(sheet.value(u"A5"_s), u"s:123"_s);
    QCOMPARE(sheet.value(u"A6"_s), u"s:O'Neil"_s);
    // O'Neil's null reward leaves E6 absent rather than writing 0.
    QVERIFY(!sheet.contains(u"E6"_s));
    QCOMPARE(sheet.value(u"H6"_s), u"n:907.75"_s);
    QVERIFY(!sheet.contains(u"A7"_s));
}

// Hiding column 1 shifts every later column one place left: end date moves from C to B and the
// total from H to G, so H3 stays empty.
void TestSpreadsheetExport::hiddenColumnLeavesNoGap()
{
    QList<GridColumn> columns = payrollColumns();
    columns[1].visible = false;
    const QString path = m_out->filePath(u"hidden.xlsx"_s);
    SpreadsheetExport::writeWorkbook(columns, *m_query, Clock::today(), path);
    const XlsxSheet sheet = ReadXlsxSheet(path);
    QCOMPARE(sheet.value(u"B3"_s), u"s:结束日期"_s);
    QCOMPARE(sheet.value(u"B4"_s), u"s:2008.03.31"_s);
    QCOMPARE(sheet.value(u"G3"_s), u"s:合计"_s);
    QVERIFY(!sheet.contains(u"H3"_s));
}

void TestSpreadsheetExport::exportOpensTheWorkbookOrSaysWhereItIs_data()
{
    // One row where the opener reports success and one where it reports failure.
    QTest::addColumn<bool>("applicationFound");
    QTest::newRow("spreadsheet application") << true;
    QTest::newRow("none installed") << false;
}

void TestSpreadsheetExport::exportOpensTheWorkbookOrSaysWhereItIs()
{
    QFETCH(bool, applicationFound);

    MessageBoxRecorder boxes;
    QString opened;
    // Instead of launching an application, the opener records the path it was given and returns
    // the row's flag.
    SpreadsheetExport::setOpener([&](const QString& path) {
        opened = path;
        return applicationFound;
    });
    DataGrid grid(DataGrid::Kind::List, *m_query);
    grid.setColumns(payrollColumns());
    // Named without its extension, as a clerk types it.
    const QString chosen = m_out->filePath(u"三月工资"_s);
    FileDialog::setNextFileName(chosen);
    // No parent widget is passed; the file dialog hook supplies the chosen name.
    ExportGridToExcel(&grid, nullptr);

    // ".xlsx" is appended to a name typed without an extension.
    QCOMPARE(opened, chosen + u".xlsx"_s);
    QCOMPARE(ReadXlsxSheet(opened).value(u"A6"_s), u"s:O'Neil"_s);
    // After the export the query's cursor stands on row 2, the last of the three records.
    QCOMPARE(m_query->currentRow(), 2);
    // Either outcome shows exactly one box, and its text names the file with native separators.
    QCOMPARE(boxes.shown().size(), 1);
    const QString said = boxes.texts().first();
    QVERIFY2(said.contains(QDir::toNativeSeparators(opened)), qPrintable(said));
    // Success gives an Information box with the exact text; failure gives a Plain box that begins
    // with the not-installed message.
    if (applicationFound) {
        QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Information);
        QCOMPARE(said, u"工资表已导出保存在：%1\n正在用电子表格程序打开它。"_s.arg(
                           QDir::toNativeSeparators(opened)));
    } else {
        QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Plain);
        QVERIFY(said.startsWith(u"本机未安装EXCEL,本功能必须在安装有EXCEL的电脑上才能运行!"_s));
    }

    // The next export starts in the folder of this one; cancelled, it writes and says nothing.
    FileDialog::setNextFileName({});
    // With an empty next name the dialog is cancelled; the call must still record the name it
    // proposed.
    ExportGridToExcel(&grid, nullptr);
    QCOMPARE(QFileInfo(FileDialog::lastProposal()).absolutePath(), m_out->path());
    QVERIFY2(QFileInfo(FileDialog::lastProposal()).fileName().startsWith(u"工资统计_"_s),
             qPrintable(FileDialog::lastProposal()));
    // Still one workbook and one box, so the cancelled export wrote nothing and showed nothing.
    QCOMPARE(QDir(m_out->path()).entryList({u"*.xlsx"_s}, QDir::Files).size(), 1);
    QCOMPARE(boxes.shown().size(), 1);
}

// Values carrying double noise, such as 0.1+0.2, must come back as the exact doubles 8570.31 and
// 0.3 once their written text is parsed.
void TestSpreadsheetExport::amountsAreWrittenAsShown()
{
    m_db->exec(
        u"update Payfor set PayforSum=8570.310000000001, payforjjian=0.1+0.2 where payforUser='123'"_s);
    // Reopens the query so it sees the update; row '123' is the second record, sheet row 5.
    m_query->open();
    const QString path = m_out->filePath(u"rounded.xlsx"_s);
    SpreadsheetExport::writeWorkbook(payrollColumns(), *m_query, Clock::today(), path);
    const XlsxSheet sheet = ReadXlsxSheet(path);
    // Read back as a spreadsheet reads it: the number the text stands for, compared exactly.
    const auto number = [&sheet](const QString& cell) {
        // mid(2) drops the "n:" prefix before parsing the number.
        return sheet.value(cell).mid(2).toDouble();
    };
    QVERIFY2(number(u"H5"_s) == 8570.31, qPrintable(sheet.value(u"H5"_s)));
    QVERIFY2(number(u"G5"_s) == 0.3, qPrintable(sheet.value(u"G5"_s)));
}

// 300 rows are added after init's three, so worker i lands on sheet row i + 7 and the last one,
// 工人299, on row 306.
void TestSpreadsheetExport::windowedListExportsEveryRow()
{
    for (int i = 0; i < 300; ++i)
        m_db->exec(u"insert into Payfor (PayforEnable, payforUser, PayforSum) values (1, ?, ?)"_s,
                   {u"工人%1"_s.arg(i), i + 0.5});
    Query payroll(m_db->shareDM().ADOConnection1);
    // The query is set up as windowed on rowid with 16 before its SQL is set and it is opened;
    // every row must still reach the sheet.
    payroll.setWindowed(u"rowid"_s, 16);
    payroll.setTableSql(u"Payfor"_s, u"select * from payfor where PayforEnable=True"_s);
    payroll.open();
    const QString path = m_out->filePath(u"long.xlsx"_s);
    SpreadsheetExport::writeWorkbook(payrollColumns(), payroll, Clock::today(), path);
    const XlsxSheet sheet = ReadXlsxSheet(path);
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(sheet.value(u"A%1"_s.arg(i + 7)), u"s:工人%1"_s.arg(i));
        // QString::arg on a double writes 0.5, 1.5 and so on, matching the written numbers.
        QCOMPARE(sheet.value(u"H%1"_s.arg(i + 7)), u"n:%1"_s.arg(i + 0.5));
    }
    QVERIFY(!sheet.contains(u"A307"_s));
}

// The progress callback gets (done, total) and returns false to stop. Here it returns false once
// done reaches 150, so last is 150 and total is 303 (3 rows plus 300).
void TestSpreadsheetExport::stoppedExportLeavesNoFile()
{
    for (int i = 0; i < 300; ++i)
        m_db->exec(u"insert into Payfor (PayforEnable, payforUser) values (1, ?)"_s, {u"工人%1"_s.arg(i)});
    m_query->open();
    const QString path = m_out->filePath(u"stopped.xlsx"_s);
    int last = -1;
    int seenTotal = 0;
    const bool written = SpreadsheetExport::writeWorkbook(payrollColumns(), *m_query, Clock::today(), path,
                                                          [&](int done, int total) {
                                                              last = done;
                                                              seenTotal = total;
                                                              return done < 150;
                                                          });
    QVERIFY(!written);
    QCOMPARE(last, 150);
    QCOMPARE(seenTotal, 303);
    // A stopped write returns false and leaves no file behind.
    QVERIFY(!QFile::exists(path));
    // A second run over the same query with a callback that never stops writes all 303 records,
    // the last on row 306.
    QVERIFY(SpreadsheetExport::writeWorkbook(payrollColumns(), *m_query, Clock::today(), path,
                                             [](int, int) { return true; }));
    QCOMPARE(ReadXlsxSheet(path).value(u"A306"_s), u"s:工人299"_s);
}

// The spreadsheet program starts and gives up at once: the clerk still learns where the work went.
void TestSpreadsheetExport::applicationFailingAtOnceIsReported()
{
    // Puts a script named libreoffice, which prints an error to stderr and exits 1, first and only
    // on PATH; no opener is set, so the default one runs it.
    QTemporaryDir programs;
    const QString fake = programs.filePath(u"libreoffice"_s);
    {
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'Unspecified Application Error' >&2\nexit 1\n");
    }
    // Only the owner gets the execute bit, which is enough for the test process to run the script.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(programs.path()));
    MessageBoxRecorder boxes;
    DataGrid grid(DataGrid::Kind::List, *m_query);
    grid.setColumns(payrollColumns());
    const QString chosen = m_out->filePath(u"工资.xlsx"_s);
    FileDialog::setNextFileName(chosen);
    ExportGridToExcel(&grid, nullptr);
    // PATH is restored before any check, because a failing QCOMPARE returns early and would leave
    // it changed.
    qputenv("PATH", path);
    // Only one box is shown when the export returns; the failure report arrives later, and
    // QTRY_COMPARE keeps the event loop running until it does.
    QCOMPARE(boxes.shown().size(), 1);
    QTRY_COMPARE(boxes.shown().size(), 2);
    QVERIFY(QFile::exists(chosen));
    const QString text = boxes.texts().last();
    // The late box carries the program's stderr text and the file's path, not the not-installed
    // message.
    QVERIFY2(text.contains(u"Unspecified Application Error"_s) &&
                 text.contains(QDir::toNativeSeparators(chosen)) && !text.contains(u"本机未安装EXCEL"_s),
             qPrintable(text));
}

QTEST_MAIN(TestSpreadsheetExport)
#include "tst_SpreadsheetExport.moc"
