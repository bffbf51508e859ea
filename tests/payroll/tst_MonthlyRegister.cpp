/*
 * Tests the yearly register: OpenMonthlyRegister fills a Query with one row per worker, holding
 * the name, twelve monthly sums of RecordTable entries, rewards and punishments from jcheng, and a
 * total, filtered by year, part of a worker name and a work type. init fixes today in 2026 and
 * seeds counters, users, entries at and just outside the year's edges, and rewards.
 * cellsEqualHandSums recomputes every cell with separate SQL. The window tests drive
 * TMonthlyRegisterfrm through Clerk for its footers, printing and export, and MessageBoxRecorder
 * catches any box the window shows.
 */
#include "Clerk.h"
#include "Clock.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "MessageBoxRecorder.h"
#include "MonthlyRegister.h"
#include "MonthlyRegisterUnit.h"
#include "Query.h"
#include "ReportComponent.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "XlsxSheet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMonthlyRegister : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellsEqualHandSums_data();
    void cellsEqualHandSums();
    void chosenInTheWindowWithFooters();
    void printsAndExportsTheListedRows();

private:
    // Worker name to the row's cells as text, from RegisterUser to RegisterSum.
    static QMap<QString, QStringList> rowsOf(Query& query);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void TestMonthlyRegister::init()
{
    Clock::setToday(QDate(2026, 11, 20));
    m_db = std::make_unique<TestDatabase>();
    // RecordCounter values 1 and 2 refer to these counters by CounterIndex, as the hand sums join
    // them; the 包装 filter results show that 2 is 包装.
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工'), ('02', '包装')"_s);
    m_db->exec(u"insert into [User] (UserName) values ('张三'), ('李四'), ('王五')"_s);
    // Entries on the year's first and last days, and just outside it.
    m_db->exec(
        u"insert into RecordTable (RecordUser, RecordCounter, RecordSum, RecordRecordDate) values "
        u"('张三', 1, 100, '2026-01-01'), ('张三', 2, 50.5, '2026-01-20'), ('张三', 1, 20, '2026-03-02'), "
        u"('张三', 1, 999, '2025-12-31'), ('张三', 1, 888, '2027-01-01'), "
        u"('李四', 2, 30.25, '2026-12-31'), ('李四', 1, 0.125, '2026-12-30')"_s);
    // 王五 has a reward and no entries; a zero amount is neither a reward nor a punishment.
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-02-01', 100), "
               u"('张三', '2026-05-01', -30), ('张三', '2026-05-02', 0), ('张三', '2025-12-31', -20), "
               u"('王五', '2026-06-01', 40)"_s);
    // Created in init so that every test, window or not, records boxes instead of showing them.
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void TestMonthlyRegister::cleanup()
{
    // Both hooks are cleared because the tests install lambdas capturing locals that are gone
    // after the test.
    ReportComponent::setPreviewHandler({});
    SpreadsheetExport::setOpener({});
    m_boxes.reset();
    m_db.reset();
    Clock::setToday({});
}

QMap<QString, QStringList> TestMonthlyRegister::rowsOf(Query& query)
{
    QMap<QString, QStringList> rows;
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < query.fieldCount(); ++column)
            cells << QString::number(query.value(row, column).toDouble());
        rows.insert(query.value(row, 0).toString(), cells);
    }
    return rows;
}

void TestMonthlyRegister::cellsEqualHandSums_data()
{
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QString>("workType");
    QTest::addColumn<QStringList>("workers");
    QTest::addColumn<QString>("zhangSan");

    // AllChoice for worker or work type applies no filter.
    const QString all = AllChoice;
    // 张三's cells: the twelve months, rewards, punishments, total.
    QTest::newRow("everyone") << all << all << QStringList{u"张三"_s, u"李四"_s, u"王五"_s}
                              << u"150.5 0 20 0 0 0 0 0 0 0 0 0 100 -30 240.5"_s;
    // "张" matches only 张三 as part of a name.
    QTest::newRow("part of a name") << u"张"_s << all << QStringList{u"张三"_s}
                                    << u"150.5 0 20 0 0 0 0 0 0 0 0 0 100 -30 240.5"_s;
    // Only counter 2 counts, leaving 50.5 in January; rewards are not filtered by type, so the
    // total is 50.5 + 100 - 30 = 120.5, and 王五, with no entries, drops out.
    QTest::newRow("one work type") << all << u"包装"_s << QStringList{u"张三"_s, u"李四"_s}
                                   << u"50.5 0 0 0 0 0 0 0 0 0 0 0 100 -30 120.5"_s;
}

// Every cell of the grouped statement against a plain sum of the same rows.
void TestMonthlyRegister::cellsEqualHandSums()
{
    QFETCH(QString, worker);
    QFETCH(QString, workType);
    QFETCH(QStringList, workers);
    QFETCH(QString, zhangSan);

    Query query(m_db->shareDM().ADOConnection1);
    OpenMonthlyRegister(query, {2026, worker, workType});
    const QMap<QString, QStringList> rows = rowsOf(query);
    // The number of distinct names must match, so no unexpected worker appears.
    QCOMPARE(QStringList(rows.keys()).size(), workers.size());
    for (const QString& name : workers) {
        QVERIFY2(rows.contains(name), qPrintable(name));
        const QStringList cells = rows.value(name);
        QCOMPARE(cells.size(), 15);
        const QString typeClause = workType == AllChoice ? QString() : u" and CounterName=?"_s;
        double total = 0;
        for (int month = 1; month <= 12; ++month) {
            // Each month runs from its first to its last day, e.g. 2026-02-01 to 2026-02-28; a
            // month with no entries compares as 0.
            const QDate first(2026, month, 1);
            QVariantList params{name, first, first.addMonths(1).addDays(-1)};
            if (workType != AllChoice)
                params << workType;
            const double hand = m_db->scalar(u"select total(RecordSum) from RecordTable,[Counter] where "
                                             u"RecordCounter=CounterIndex "
                                             u"and RecordUser=? and RecordRecordDate between ? and ?"_s +
                                                 typeClause,
                                             params)
                                    .toDouble();
            QCOMPARE(cells.at(month - 1).toDouble(), hand);
            total += hand;
        }
        // The sign text is spliced into the SQL so that zero amounts fall in neither sum; the
        // dates are fixed to 2026 and no work type applies.
        const auto rewardSum = [&](const QString& sign) {
            return m_db
                ->scalar(u"select total(jchengSum) from jcheng where jchengUser=? and jchengSum%1 and "
                         u"jchengDate between '2026-01-01' and '2026-12-31'"_s.arg(sign),
                         {name})
                .toDouble();
        };
        QCOMPARE(cells.at(12).toDouble(), rewardSum(u">0"_s));
        QCOMPARE(cells.at(13).toDouble(), rewardSum(u"<0"_s));
        // Punishments are negative, so the total is months plus both sums.
        QCOMPARE(cells.at(14).toDouble(), total + rewardSum(u">0"_s) + rewardSum(u"<0"_s));
    }
    // The exact text for 張三 also checks how each cell prints.
    QCOMPARE(rows.value(u"张三"_s).join(u' '), zhangSan);
}

void TestMonthlyRegister::chosenInTheWindowWithFooters()
{
    TMonthlyRegisterfrm window;
    QVERIFY(Clerk::showActive(&window));
    // The year starts at Clock's today, 2026, with all three workers listed.
    QCOMPARE(window.spnYear->value(), 2026);
    QCOMPARE(window.ADOQueryRegister->recordCount(), 3);
    // Count, then January to December, rewards, punishments, total: money with its fixed decimals.
    QCOMPARE(window.DBGridRegister->footerTexts(),
             (QStringList{u"3"_s, u"150.500"_s, u"0.000"_s, u"20.000"_s, u"0.000"_s, u"0.000"_s, u"0.000"_s,
                          u"0.000"_s, u"0.000"_s, u"0.000"_s, u"0.000"_s, u"0.000"_s, u"30.375"_s,
                          u"140.000"_s, u"-30.000"_s, u"310.875"_s}));

    // Select-all then typing replaces the combo text with the work type.
    Clerk::click(window.cbxWorkName);
    Clerk::press(Qt::Key_A, Qt::ControlModifier);
    Clerk::type(u"包装"_s);
    Clerk::click(window.btnQuery);
    QCOMPARE(window.ADOQueryRegister->recordCount(), 2);
    // Under 包装 only 李四's counter 2 entry, 30.25, stays in December.
    QCOMPARE(window.DBGridRegister->footerTexts().at(12), u"30.250"_s);

    // Another year: the entries of 2025 alone, and the punishment of its last day.
    Clerk::click(window.spnYear);
    Clerk::press(Qt::Key_A, Qt::ControlModifier);
    Clerk::type(u"2025"_s);
    Clerk::click(window.cbxWorkName);
    Clerk::press(Qt::Key_A, Qt::ControlModifier);
    Clerk::type(AllChoice);
    Clerk::click(window.btnQuery);
    // 2025 leaves only 张三's 999 entry; 王五's 2026 reward is outside the year, and the total 979 is
    // 999 - 20.
    QCOMPARE(window.ADOQueryRegister->recordCount(), 1);
    QCOMPARE(window.DBGridRegister->footerTexts().at(12), u"999.000"_s);
    QCOMPARE(window.DBGridRegister->footerTexts().last(), u"979.000"_s);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
}

void TestMonthlyRegister::printsAndExportsTheListedRows()
{
    // Copies the MonthlyRegister.frf layout into an frf folder under the database folder before
    // printing.
    QDir(m_db->folder()).mkpath(u"frf"_s);
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u"/MonthlyRegister.frf"_s,
                        m_db->folder() + u"frf/MonthlyRegister.frf"_s));
    QString printed;
    // The preview handler collects the text of every prepared page instead of showing a preview.
    ReportComponent::setPreviewHandler([&](const ReportComponent& report) {
        for (int i = 0; i < report.preparedPages().pageCount(); ++i)
            printed += report.preparedPages().page(i).text();
    });
    QTemporaryDir out;
    // The opener pretends an application opened the workbook, so nothing is launched.
    SpreadsheetExport::setOpener([](const QString&) { return true; });

    TMonthlyRegisterfrm window;
    QVERIFY(Clerk::showActive(&window));
    Clerk::click(window.btnPrint);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    // The printout must contain the title, the December column, the reward-only worker, January's
    // sum, the grand total and the count line.
    for (const QString& piece :
         {u"月度计件工资汇总"_s, u"12月"_s, u"王五"_s, u"150.5"_s, u"310.875"_s, u"共 3 人"_s})
        QVERIFY2(printed.contains(piece), qPrintable(piece + u" missing from:\n"_s + printed));

    FileDialog::setNextFileName(out.filePath(u"汇总.xlsx"_s));
    Clerk::click(window.btnExport);
    const QStringList written = QDir(out.path()).entryList({u"*.xlsx"_s});
    QCOMPARE(written.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(QDir(out.path()).filePath(written.first()));
    // Row 3 holds the titles, from the name in A through twelve months, rewards and punishments to
    // the total in P; 张三's data starts on row 4.
    QCOMPARE(sheet.value(u"B3"_s), u"s:1月"_s);
    QCOMPARE(sheet.value(u"P3"_s), u"s:合计"_s);
    QCOMPARE(sheet.value(u"A4"_s), u"s:张三"_s);
    QCOMPARE(sheet.value(u"B4"_s), u"n:150.5"_s);
    QCOMPARE(sheet.value(u"P4"_s), u"n:240.5"_s);
}

QTEST_MAIN(TestMonthlyRegister)
#include "tst_MonthlyRegister.moc"
