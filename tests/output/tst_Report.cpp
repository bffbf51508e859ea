/*
 * Checks report templates from parsing through layout, preview and PDF output, on a fresh test
 * database with two counters, two users, three entries and two payroll rows. A template is parsed
 * by ReportTemplate or loaded by a ReportComponent bound to a Query and a dataset name, laid out
 * into pages by ReportLayout, then drawn by ReportPainter or shown page by page in ReportPreview.
 * Faults are expected either as a QirvoError whose message names the template file or as a single
 * box caught by MessageBoxRecorder. Expected texts are totals traced from init's rows, e.g. 420 +
 * 102 + 1 = 523 for the entries' amounts.
 */
#include "Clerk.h"
#include "FileDialog.h"
#include "FileDigest.h"
#include "HeldStore.h"
#include "MessageBoxRecorder.h"
#include "PdfText.h"
#include "QirvoError.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ReportLayout.h"
#include "ReportPageView.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Folder of the delivered .frf templates, taken from the build macro QIRVO_FRF_DIR.
const QString TemplateFolder = QStringLiteral(QIRVO_FRF_DIR);
// Per worker, the summed pieces and amounts of their entries, joined with that worker's [User] row
// by name; for the first user that is 1200 + 3 = 1203 pieces and 420 + 1 = 421.
const QString StatisticsSql =
    u"Select * from (SELECT RecordUser, Sum(RecordNumber) AS TotalNumber, Sum(RecordSum) AS TotalSum FROM "
    u"RecordTable,[Counter] where RecordCounter=CounterIndex GROUP BY RecordUser) as t1 left join (Select * "
    u"from "
    u"[User]) as t2 on t1.RecordUser=t2.UserName"_s;
// Every entry with its counter row; init's three entries give 1288 pieces and 523 in amounts.
const QString EntriesSql = u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex"_s;

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void templateFaults_data();
    void templateFaults();
    void headerAndFooterLeaveRoomForRows();
    void unknownFieldIsNamed();
    void deliveredTemplates_data();
    void deliveredTemplates();
    void listPrintsToPdf();
    void longListRunsOverPages();
    void stripsStayWholeOnTheirPages();
    void longCellIsCutAtItsEnd_data();
    void longCellIsCutAtItsEnd();
    void windowedListPrintsEveryRow();
    void previewDrawsOnlyThePagesInView();
    void unreadablePageShowsItsCauseOnce();
    void stoppedPdfLeavesNoFile();
    void savedPdfIsToldOnceItsProgressIsGone();
    void preparationWalksToLastRowAndCanBeCancelled();
    void printActionAndMissingTemplate();
    void unreadableTemplateRaises();

private:
    // Opens sql on its own Query on the database's connection; the returned pointer ends with the
    // test, before cleanup resets m_db.
    std::unique_ptr<Query> query(const QString& sql);
    // The roster with 120 more workers, long enough for several pages.
    std::unique_ptr<Query> longRoster();
    // 300 more entries of one day (W000 to W299), listed a page of 16 rows at a time.
    std::unique_ptr<Query> windowedEntries();
    // Joins every page's text with newlines, so one search covers all pages.
    static QString pageTexts(const ReportLayout& pages);

    std::unique_ptr<TestDatabase> m_db;
    // Cleared in cleanup before the database goes.
    QList<std::unique_ptr<Query>> m_queries;
};

void TestReport::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件'), "
        u"('02', '包装', '箱')"_s);
    m_db->exec(
        u"insert into [User] (UserName, UserAge, UserSex, UserPhone, UserCounterName, UserBase) values "
        u"('张三', 32, '男', '13800000001', '车工', 1500), ('李四', 28, '女', '13800000002', '包装', 1400.5)"_s);
    // Three entries: amounts 420, 102 and 1 sum to 523, pieces 1200, 85 and 3 to 1288.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A001', '张三', 1, 0.35, 1200, 420, '2026-12-10'), "
        u"('A002', '李四', 2, 1.2, 85, 102, '2026-12-10'), ('A003', '张三', 1, 0.3333, 3, 1, '2026-12-11')"_s);
    // Two enabled payroll rows: payforSum 2021 + 1482.5 = 3503.5 and payforBase 1500 + 1400.5 =
    // 2900.5, which the payroll and payslip templates must print.
    m_db->exec(u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
               u"payforjli, "
               u"payforcfa, payforjjian, payforSum) values (1, '张三', '2026-12-01', '2026-12-31', 1500, "
               u"100, 0, 421, "
               u"2021), (1, '李四', '2026-12-01', '2026-12-31', 1400.5, 0, -20, 102, 1482.5)"_s);
}

void TestReport::cleanup()
{
    // Clears the preview handler a test may have installed, so it does not carry over to the next
    // test.
    ReportComponent::setPreviewHandler({});
    // Queries go before the database whose connection they were built on.
    m_queries.clear();
    m_db.reset();
}

std::unique_ptr<Query> TestReport::windowedEntries()
{
    // Serials are padded to three digits, so i = 7 gives "W007"; each row adds amount 1 and 2
    // pieces, bringing the totals to 523 + 300 = 823 and 1288 + 600 = 1888 over 303 entries.
    for (int i = 0; i < 300; ++i)
        m_db->exec(
            u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
            u"RecordSum, RecordRecordDate) values (?, '张三', 1, 0.5, 2, 1, '2026-12-12')"_s,
            {u"W%1"_s.arg(i, 3, 10, QChar(u'0'))});
    // Built here rather than through query(), so the window and totalled fields are set before
    // open.
    auto entries = std::make_unique<Query>(m_db->shareDM().ADOConnection1);
    entries->setWindowed(u"RecordIndex"_s, 16);
    // The amounts' total comes from the database, the pieces' from walking the rows.
    entries->setTotalledFields({u"RecordSum"_s});
    entries->setSql(EntriesSql);
    entries->open();
    return entries;
}

std::unique_ptr<Query> TestReport::longRoster()
{
    // 120 workers plus init's two users make the 122 people the roster's last page must count.
    for (int i = 0; i < 120; ++i)
        m_db->exec(u"insert into [User] (UserName, UserBase) values (?, 1000)"_s, {u"工人%1"_s.arg(i)});
    return query(u"Select * from [User]"_s);
}

std::unique_ptr<Query> TestReport::query(const QString& sql)
{
    auto result = std::make_unique<Query>(m_db->shareDM().ADOConnection1);
    OpenQuery(*result, sql);
    return result;
}

QString TestReport::pageTexts(const ReportLayout& pages)
{
    QStringList texts;
    for (int i = 0; i < pages.pageCount(); ++i)
        texts << pages.page(i).text();
    return texts.join(u'\n');
}

void TestReport::templateFaults_data()
{
    // Each row pairs a template text with a fragment its error message must contain.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    const QString head = u"[report]\ndataset = frDBDataSet1\n"_s;
    QTest::newRow("unknown section") << head + u"[body]\n"_s << u"第 3 行"_s;
    QTest::newRow("column without width") << head + u"[columns]\nRecordUser | 姓名\n"_s << u"字段 | 标题"_s;
    QTest::newRow("bad width") << head + u"[columns]\nRecordUser | 姓名 | wide\n"_s << u"列宽"_s;
    QTest::newRow("bad alignment") << head + u"[columns]\nRecordUser | 姓名 | 20 | middle\n"_s << u"对齐"_s;
    QTest::newRow("unclosed bracket") << head + u"[record]\nleft = [RecordUser\n"_s << u"右括号"_s;
    QTest::newRow("unknown function") << head + u"[record]\nleft = [Avg(RecordSum)]\n"_s << u"未知的函数"_s;
    QTest::newRow("bad format") << head + u"[record]\nleft = [RecordSum|#,##0]\n"_s << u"数字格式"_s;
    QTest::newRow("no dataset") << u"[record]\nleft = x\n"_s << u"数据集"_s;
    QTest::newRow("nothing to print") << head << u"无内容可打印"_s;
    QTest::newRow("entry outside section") << u"dataset = x\n"_s << u"段之内"_s;
    QTest::newRow("strips without columns") << head + u"strips = yes\n[record]\nleft = x\n"_s << u"strips"_s;
    QTest::newRow("strips neither yes nor no") << head + u"strips = 1\n"_s << u"strips"_s;
    QTest::newRow("width not a number")
        << head + u"[columns]\nRecordUser | 姓名 | nan\n"_s << u"列宽“nan”不是正数"_s;
    QTest::newRow("infinite width") << head + u"[columns]\nRecordUser | 姓名 | inf\n"_s
                                    << u"列宽“inf”不是正数"_s;
    QTest::newRow("width beyond a page")
        << head + u"[columns]\nRecordUser | 姓名 | 20\nRecordSum | 金额 | 1e308\n"_s
        << u"第 5 行有误：列宽“1e308”太大"_s;
    // "0." followed by 330 zeros, a decimals pattern longer than a double can carry.
    const QString manyDecimals = u"0."_s + QString(330, u'0');
    QTest::newRow("column decimals beyond a double")
        << head + u"[columns]\nRecordSum | 金额 | 20 | right | "_s + manyDecimals + u'\n'
        << u"小数位数太多"_s;
    QTest::newRow("expression decimals beyond a double")
        << head + u"[record]\nleft = [RecordSum|"_s + manyDecimals + u"]\n"_s << u"小数位数太多"_s;
    QTest::newRow("font size not a number") << head + u"font-size = nan\n[record]\nleft = x\n"_s << u"字号"_s;
}

void TestReport::templateFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    // parse must throw; reaching QFAIL means the faulty template was accepted.
    try {
        ReportTemplate::parse(text, u"Broken.frf"_s);
        QFAIL("a faulty template must be refused");
    } catch (const QirvoError& error) {
        // The message must name both the file passed to parse and the fault.
        QVERIFY2(error.message().contains(u"Broken.frf"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

// Twelve header lines at 40 pt leave no room for a row: refused, not eight pages of headers.
void TestReport::headerAndFooterLeaveRoomForRows()
{
    auto entries = query(EntriesSql);
    QString text = u"[report]\ndataset = d\nfont-size = 40\n[header]\n"_s;
    for (int line = 0; line < 12; ++line)
        text += u"left = 第 %1 行\n"_s.arg(line + 1);
    text += u"[columns]\nRecordUser | 姓名 | 20\n"_s;
    // Parsing accepts this template; only prepare, which lays out pages, may refuse it.
    const ReportTemplate report = ReportTemplate::parse(text, u"Tall.frf"_s);
    try {
        ReportLayout::prepare(report, *entries, QDateTime::currentDateTime(), {});
        QFAIL("a template without room for rows must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(u"Tall.frf"_s) && error.message().contains(u"占满了整页"_s),
                 qPrintable(error.message()));
    }
}

void TestReport::unknownFieldIsNamed()
{
    auto entries = query(EntriesSql);
    // One misspelled field in a column, one inside Sum(); both parse, and prepare, run against the
    // entries' fields, must name the misspelling.
    for (const QString& text : {u"[report]\ndataset = d\n[columns]\nRecordUsr | 姓名 | 20\n"_s,
                                u"[report]\ndataset = d\n[record]\nleft = [Sum(RecordSm)]\n"_s}) {
        const ReportTemplate report = ReportTemplate::parse(text, u"Typo.frf"_s);
        try {
            ReportLayout::prepare(report, *entries, QDateTime::currentDateTime(), {});
            QFAIL("an unknown field must be refused");
        } catch (const QirvoError& error) {
            QVERIFY2(error.message().contains(u"Typo.frf"_s), qPrintable(error.message()));
            QVERIFY2(error.message().contains(u"RecordUsr"_s) || error.message().contains(u"RecordSm"_s),
                     qPrintable(error.message()));
        }
    }
}

// Each row: a delivered template, the dataset name it is written for, the SQL behind it, and texts
// traced from init's data, e.g. the payroll total 2021 + 1482.5 printed as 3503.500.
void TestReport::deliveredTemplates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bill") << u"Bill.frf"_s << u"frDBDataSet1"_s << EntriesSql + u" and RecordSerial='A002'"_s
                          << QStringList{u"计件单"_s, u"单据编号：A002"_s, u"员工姓名：李四"_s,
                                         u"金    额：102.000 元"_s};
    QTest::newRow("day list") << u"Report.frf"_s << u"frDBDataSet1"_s << EntriesSql
                              << QStringList{u"计件数据列表"_s, u"A003"_s,    u"共 3 条"_s,
                                             u"1288"_s,         u"523.000"_s, u"第 1 页  共 1 页"_s};
    QTest::newRow("statistics") << u"Stat2.frf"_s << u"frDBDataSet2"_s << StatisticsSql
                                << QStringList{u"员工计件统计"_s, u"张三"_s,    u"1203"_s,
                                               u"421.000"_s,      u"共 2 人"_s, u"523.000"_s};
    QTest::newRow("roster") << u"UserReport.frf"_s << u"frDBDataSet3"_s << u"Select * from [User]"_s
                            << QStringList{u"员工花名册"_s, u"13800000002"_s, u"共 2 人"_s, u"2900.5"_s};
    QTest::newRow("payroll") << u"gjList.frf"_s << u"frDBDataSet4"_s
                             << u"select * from  payfor where PayforEnable=True"_s
                             << QStringList{u"员工工资表"_s, u"1400.50"_s, u"-20.00"_s, u"3503.500"_s,
                                            u"2900.50"_s};
    QTest::newRow("payslips") << u"Payslip.frf"_s << u"frDBDataSet4"_s
                              << u"select * from  payfor where PayforEnable=True"_s
                              << QStringList{u"工资条"_s,   u"2026-12-01"_s, u"1400.50"_s, u"-20.00"_s,
                                             u"1482.500"_s, u"2021.000"_s,   u"共 2 人"_s};
}

// Both LoadFromFile and PrepareReport must succeed before the pages' text is searched for every
// expected piece.
void TestReport::deliveredTemplates()
{
    QFETCH(QString, file);
    QFETCH(QString, dataset);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    auto rows = query(sql);
    ReportComponent report(*rows, dataset);
    QVERIFY(report.LoadFromFile(TemplateFolder + u'/' + file));
    QVERIFY(report.PrepareReport(nullptr));
    const QString text = pageTexts(report.preparedPages());
    for (const QString& piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + u" missing from:\n"_s + text));
}

void TestReport::listPrintsToPdf()
{
    // Characters whose glyphs CJK fonts share with radical look-alikes (日 ⽇, 工 ⼯, 车 ⻋, 黄 ⻩).
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('03', '车缝', '件')"_s);
    // A fourth entry of 10 pieces for 20 raises the count to 4, the amounts to 523 + 20 = 543.000
    // and the pieces to 1288 + 10 = 1298.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A004', '黄伟', 3, 2, 10, 20, '2026-12-11')"_s);
    auto rows = query(EntriesSql);
    ReportComponent report(*rows, u"frDBDataSet1"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/Report.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const QString pdf = m_db->folder() + u"list.pdf"_s;
    ReportPainter::writePdf(report.preparedPages(), pdf);

    // PdfText gives no text when pdftotext is missing, and the test then skips instead of failing.
    const std::optional<QString> extracted = PdfText(pdf);
    if (!extracted)
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The text found again in the file is exactly the text printed, so a search for a name finds it.
    const QString text = *extracted;
    for (const QString& piece :
         {u"计件数据列表"_s, u"A001"_s, u"A004"_s, u"张三"_s, u"李四"_s, u"包装"_s, u"车工"_s, u"车缝"_s,
          u"黄伟"_s, u"2026-12-11"_s, u"0.333"_s, u"共4条"_s, u"543.000"_s, u"1298"_s})
        QVERIFY2(text.contains(piece), qPrintable(piece + u" missing from:\n"_s + text));
}

// 122 people force more than two pages; every page must carry the column title and footer line,
// and the last page both its number and the page count.
void TestReport::longListRunsOverPages()
{
    auto roster = longRoster();
    ReportComponent report(*roster, u"frDBDataSet3"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/UserReport.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const ReportLayout& pages = report.preparedPages();
    QVERIFY(pages.pageCount() > 2);
    const QString lastPage = pages.page(pages.pageCount() - 1).text();
    QVERIFY2(lastPage.contains(u"第 %1 页  共 %1 页"_s.arg(pages.pageCount())), qPrintable(lastPage));
    for (int i = 0; i < pages.pageCount(); ++i) {
        QVERIFY(pages.page(i).text().contains(u"身份证"_s));
        QVERIFY(pages.page(i).text().contains(u"Qirvo计件工资管理软件"_s));
    }
    QVERIFY(lastPage.contains(u"共 122 人"_s));
}

// Each worker's strip carries the titles over its values and a cut line under them, and a page
// break never falls inside a strip.
void TestReport::stripsStayWholeOnTheirPages()
{
    // 60 more payroll rows bring the strips to 60 + 2 = 62.
    for (int i = 0; i < 60; ++i)
        m_db->exec(
            u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
            u"payforSum) values (1, ?, '2026-12-01', '2026-12-31', 1000, 1000)"_s,
            {u"工人%1"_s.arg(i)});
    auto payroll = query(u"select * from  payfor where PayforEnable=True"_s);
    ReportComponent report(*payroll, u"frDBDataSet4"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/Payslip.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const ReportLayout& pages = report.preparedPages();
    QVERIFY(pages.pageCount() > 2);
    int strips = 0;
    // On each page the title items and cut lines are counted; both must equal the names on that
    // page, so no strip is split between pages.
    for (int i = 0; i < pages.pageCount(); ++i) {
        const ReportPage page = pages.page(i);
        int titles = 0;
        int cuts = 0;
        QList<double> cutTops;
        for (const ReportItem& item : page.items) {
            titles += item.text == u"员工姓名"_s ? 1 : 0;
            if (item.cutLine) {
                ++cuts;
                cutTops << item.rectMm.top();
            }
        }
        // Names are counted as text occurrences of the placeholder prefix and of init's two users.
        const int names = int(page.text().count(u"工人"_s)) + int(page.text().count(u"张三"_s)) +
                          int(page.text().count(u"李四"_s));
        QVERIFY2(titles == names && cuts == names && names > 0, qPrintable(page.text()));
        // The last cut line must start more than 15 mm above the page's bottom edge.
        QVERIFY(cutTops.last() < pages.pageSizeMm().height() - 15);
        strips += names;
    }
    // Summed over all pages, every strip appears exactly once.
    QCOMPARE(strips, 62);
}

// A list read a page of rows at a time prints every row of the result and its totals.
void TestReport::windowedListPrintsEveryRow()
{
    const auto entries = windowedEntries();
    ReportComponent report(*entries, u"frDBDataSet1"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/Report.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const QString text = pageTexts(report.preparedPages());
    for (int i = 0; i < 300; ++i)
        QVERIFY2(text.contains(u"W%1"_s.arg(i, 3, 10, QChar(u'0'))), qPrintable(u"W%1"_s.arg(i)));
    // 303 entries, amounts 823.000 and pieces 1888; on failure the last 400 characters are shown.
    QVERIFY2(text.contains(u"共 303 条"_s) && text.contains(u"823.000"_s) && text.contains(u"1888"_s),
             qPrintable(text.right(400)));
}

void TestReport::previewDrawsOnlyThePagesInView()
{
    auto roster = longRoster();
    ReportComponent report(*roster, u"frDBDataSet3"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/UserReport.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const int pages = report.preparedPages().pageCount();
    QVERIFY(pages > 2);
    ReportPreview preview(report.preparedPages());
    QVERIFY(Clerk::showActive(&preview));
    ReportPageView* view = preview.pageView();
    // pagesDrawn gives the first and last page index drawn; at the top drawing starts at page 0
    // and stops before page 2.
    QTRY_COMPARE(view->pagesDrawn().first, 0);
    QVERIFY(view->pagesDrawn().second < 2);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // After scrolling to the end, the last page is drawn and nothing before the last two pages.
    QTRY_COMPARE(view->pagesDrawn().second, pages - 1);
    QVERIFY(view->pagesDrawn().first >= pages - 2);
}

// The server restarted, or another program holds the file's write lock, while the clerk scrolls
// the preview to pages whose rows are not read yet.
void TestReport::unreadablePageShowsItsCauseOnce()
{
    const auto entries = windowedEntries();
    ReportComponent report(*entries, u"frDBDataSet1"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/Report.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    MessageBoxRecorder boxes;
    ReportPreview preview(report.preparedPages());
    QVERIFY(Clerk::showActive(&preview));
    ReportPageView* view = preview.pageView();
    QTRY_COMPARE(view->pagesDrawn().first, 0);

    // Until release, rows not read yet cannot be read, so scrolling to the end must bring exactly
    // one Error box.
    HeldStore otherProgram(*m_db);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Error);
    QVERIFY2(boxes.texts().first().startsWith(u"这一页暂时无法读取"_s), qPrintable(boxes.texts().first()));

    // After release, scrolling away and back reaches the last page with no second box.
    otherProgram.release();
    view->verticalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QTRY_COMPARE(view->pagesDrawn().second, report.preparedPages().pageCount() - 1);
    QTest::qWait(50);
    QCOMPARE(boxes.shown().size(), 1);
}

// The "已保存" message comes after the progress window has gone, never under it.
void TestReport::savedPdfIsToldOnceItsProgressIsGone()
{
    auto roster = longRoster();
    ReportComponent report(*roster, u"frDBDataSet3"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/UserReport.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    ReportPreview preview(report.preparedPages());
    QVERIFY(Clerk::showActive(&preview));
    const QString path = m_db->folder() + u"花名册.pdf"_s;
    // FileDialog returns path as the chosen name instead of asking.
    FileDialog::setNextFileName(path);
    QStringList told;
    int progressWindowsMeanwhile = -1;
    // Records each message text and how many progress dialogs the preview still has when the
    // message appears; 0 is expected.
    MessageBox::setResponder([&](const MessageBox::Shown& shown) {
        told << shown.text;
        progressWindowsMeanwhile = int(preview.findChildren<QProgressDialog*>().size());
        return MessageBox::Answer::Ok;
    });
    QToolButton* save = nullptr;
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        if (button->text() == u"保存为 PDF…")
            save = button;
    QVERIFY(save);
    Clerk::click(save);
    // The responder is cleared before any later message.
    MessageBox::setResponder({});
    QCOMPARE(told, QStringList{u"已保存：%1"_s.arg(path)});
    QCOMPARE(progressWindowsMeanwhile, 0);
    QVERIFY(QFile::exists(path));

    // The next save starts in the folder of this one.
    FileDialog::setNextFileName({});
    Clerk::click(save);
    QCOMPARE(FileDialog::lastProposal(), m_db->folder() + u"报表.pdf"_s);
}

void TestReport::stoppedPdfLeavesNoFile()
{
    auto roster = longRoster();
    ReportComponent report(*roster, u"frDBDataSet3"_s);
    QVERIFY(report.LoadFromFile(TemplateFolder + u"/UserReport.frf"_s));
    QVERIFY(report.PrepareReport(nullptr));
    const QString pdf = m_db->folder() + u"stopped.pdf"_s;
    // writePdf calls back with a done count and a total and stops on false; this one goes on while
    // done is 0 or 1 and stops at 2.
    const auto stopAtSecondPage = [](int done, int) {
        return done < 2;
    };
    QVERIFY(!ReportPainter::writePdf(report.preparedPages(), pdf, stopAtSecondPage));
    // A stopped write leaves no file at the path.
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(ReportPainter::writePdf(report.preparedPages(), pdf, [](int, int) { return true; }));
    const QByteArray saved = FileDigest(pdf);
    // Stopping a save over an earlier report keeps that report as it was.
    QVERIFY(!ReportPainter::writePdf(report.preparedPages(), pdf, stopAtSecondPage));
    QCOMPARE(FileDigest(pdf), saved);
    // No other file starting with "stopped" is left beside it.
    QCOMPARE(QDir(m_db->folder()).entryList({u"stopped*"_s}, QDir::Files), QStringList{u"stopped.pdf"_s});
}

void TestReport::preparationWalksToLastRowAndCanBeCancelled()
{
    auto entries = query(EntriesSql);
    const ReportTemplate report = ReportTemplate::load(TemplateFolder + u"/Report.frf"_s);
    int calls = 0;
    // The comma operator counts the call, then yields whether done is below 2.
    const auto cancelAtSecond = [&calls](int done, int) {
        return ++calls, done < 2;
    };
    // Preparation stops at the first false, so the callback ran exactly twice.
    QVERIFY(!ReportLayout::prepare(report, *entries, QDateTime::currentDateTime(), cancelAtSecond));
    QCOMPARE(calls, 2);

    // entries goes back to its first row, and a full prepare leaves it on its last.
    entries->first();
    QVERIFY(ReportLayout::prepare(report, *entries, QDateTime::currentDateTime(), {}));
    QCOMPARE(entries->currentRow(), entries->recordCount() - 1);
}

void TestReport::printActionAndMissingTemplate()
{
    MessageBoxRecorder boxes;
    int previews = 0;
    // The handler replaces the preview window and counts how often a report reaches it.
    ReportComponent::setPreviewHandler([&previews](const ReportComponent&) { ++previews; });
    auto payroll = query(u"select * from  payfor where PayforEnable=True"_s);
    ReportComponent report(*payroll, u"frDBDataSet4"_s);

    // The relative path does not exist yet, so no preview runs and one box names the path.
    PrintReport(report, u"frf/gjList.frf"_s, nullptr);
    QCOMPARE(previews, 0);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.texts().first().contains(u"frf/gjList.frf"_s), qPrintable(boxes.texts().first()));

    // Once a copy exists under the database's folder, the same relative path loads and previews.
    QVERIFY(QDir(m_db->folder()).mkdir(u"frf"_s));
    const QString copy = m_db->folder() + u"frf/gjList.frf"_s;
    QVERIFY(QFile::copy(TemplateFolder + u"/gjList.frf"_s, copy));
    PrintReport(report, u"frf/gjList.frf"_s, nullptr);
    QCOMPARE(previews, 1);

    // Removed after a successful load, the copy loaded earlier still prints.
    QVERIFY(QFile::remove(copy));
    PrintReport(report, u"frf/gjList.frf"_s, nullptr);
    QCOMPARE(previews, 2);
    // Still only the first box.
    QCOMPARE(boxes.shown().size(), 1);
}

void TestReport::unreadableTemplateRaises()
{
    auto payroll = query(u"select * from payfor"_s);
    ReportComponent report(*payroll, u"frDBDataSet4"_s);
    // A directory stands where the template file should be: loading throws and leaves no
    // definition.
    QVERIFY(QDir(m_db->folder()).mkpath(u"frf/gjList.frf"_s));
    QVERIFY_THROWS_EXCEPTION(QirvoError, report.LoadFromFile(m_db->folder() + u"frf/gjList.frf"_s));
    QVERIFY(!report.hasDefinition());

    // Report.frf is loaded elsewhere with frDBDataSet1, so this component for frDBDataSet4 must
    // refuse it.
    const QString wrongDataset = m_db->folder() + u"other.frf"_s;
    QFile::copy(TemplateFolder + u"/Report.frf"_s, wrongDataset);
    QVERIFY_THROWS_EXCEPTION(QirvoError, report.LoadFromFile(wrongDataset));
}

void TestReport::longCellIsCutAtItsEnd_data()
{
    // Each row is an alignment whose overflowing text must be drawn exactly as with left
    // alignment.
    QTest::addColumn<int>("alignment");
    QTest::newRow("centred") << int(Qt::AlignCenter);
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter);
}

// An address too long for its cell reads from its beginning, as a left-aligned one does; only its
// end is cut.
void TestReport::longCellIsCutAtItsEnd()
{
    QFETCH(int, alignment);
    // Draws one boxed 20 mm cell holding text far wider than the cell on a 40 × 10 mm page into a
    // 320 × 80 image, which is 8 pixels per millimetre.
    const auto drawn = [](Qt::Alignment align) {
        ReportPage page;
        page.sizeMm = QSizeF(40, 10);
        ReportItem cell;
        cell.rectMm = QRectF(5, 2, 20, 6);
        cell.text = u"广东省东莞市虎门镇金龙路一百二十八号三栋"_s;
        cell.align = align;
        cell.boxed = true;
        page.items << cell;
        QImage image(QSize(320, 80), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ReportPainter::paintPage(painter, page, 8);
        return image;
    };
    const QImage fromStart = drawn(Qt::AlignLeft | Qt::AlignVCenter);
    // Centred or right-aligned overflow is drawn pixel for pixel as left-aligned.
    QCOMPARE(drawn(Qt::Alignment(alignment)), fromStart);
    // Top alignment must differ, so the image comparison does see a change of placement.
    QVERIFY(fromStart != drawn(Qt::AlignLeft | Qt::AlignTop));
}

QTEST_MAIN(TestReport)
#include "tst_Report.moc"
