/*
 * Checks the chart window TChartfrm against a test database of two work types and five piecework
 * records spread over three months. The chvMonths view holds one bar per month and chvWorkTypes
 * one bar per work type. drawn reads the labels and amounts back from whichever view it is given,
 * so the tests can compare them with sums worked out by hand. Other slots save the shown chart as
 * a PNG through a scripted file dialog, and check, with sixty months and long names, that every
 * category label fits.
 */
#include "ChartUnit.h"
#include "Clerk.h"
#include "FileDialog.h"
#include "MessageBoxRecorder.h"
#include "SearchFilter.h"
#include "TestDatabase.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void barsEqualTheAggregates_data();
    void barsEqualTheAggregates();
    void savedAsPng();
    void everyLabelIsReadWhole();

private:
    // The labels and amounts drawn in a chart.
    static ChartBars drawn(QChartView* view);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void TestCharts::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工'), ('02', '包装')"_s);
    // Every amount is a sum of halves, quarters and eighths, which a double holds exactly. The
    // expected sums can therefore be compared without any rounding.
    m_db->exec(
        u"insert into RecordTable (RecordUser, RecordCounter, RecordSum, RecordRecordDate) values "
        u"('张三', 1, 100, '2025-12-31'), ('张三', 2, 50.5, '2026-01-20'), ('李四', 1, 20.25, '2026-01-02'), "
        u"('李四', 2, 7, '2026-03-02'), ('王五', 2, 1.125, '2026-03-31')"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void TestCharts::cleanup()
{
    m_boxes.reset();
    m_db.reset();
}

ChartBars TestCharts::drawn(QChartView* view)
{
    ChartBars bars;
    // Anything other than a single bar set gives back an empty ChartBars, so the comparisons then
    // fail on empty lists.
    const auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    if (!series || series->count() != 1)
        return bars;
    const QBarSet* set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        bars.amounts << set->at(i);
    // The labels come from the category axis, whichever of the chart's axes that is.
    for (QAbstractAxis* axis : view->chart()->axes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            bars.labels = categories->categories();
    return bars;
}

void TestCharts::barsEqualTheAggregates_data()
{
    QTest::addColumn<QString>("worker");
    QTest::addColumn<bool>("dateRange");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QList<double>>("monthAmounts");
    QTest::addColumn<QStringList>("workTypes");
    QTest::addColumn<QList<double>>("workTypeAmounts");

    // By month: 100 in 2025-12, 50.5 + 20.25 = 70.75 in 2026-01 and 7 + 1.125 = 8.125 in 2026-03.
    // By work type: 100 + 20.25 = 120.25 for 车工 and 50.5 + 7 + 1.125 = 58.625 for 包装.
    QTest::newRow("every entry") << AllChoice << false
                                 << QStringList{u"2025-12"_s, u"2026-01"_s, u"2026-03"_s}
                                 << QList<double>{100, 70.75, 8.125} << QStringList{u"车工"_s, u"包装"_s}
                                 << QList<double>{120.25, 58.625};
    // The 2026 range drops the 100 from 2025-12, so 车工 falls to 20.25 and 包装, now the larger,
    // comes first.
    QTest::newRow("2026 only") << AllChoice << true << QStringList{u"2026-01"_s, u"2026-03"_s}
                               << QList<double>{70.75, 8.125} << QStringList{u"包装"_s, u"车工"_s}
                               << QList<double>{58.625, 20.25};
    // 李四 has only 20.25 for 车工 in January and 7 for 包装 in March.
    QTest::newRow("one worker") << u"李四"_s << false << QStringList{u"2026-01"_s, u"2026-03"_s}
                                << QList<double>{20.25, 7} << QStringList{u"车工"_s, u"包装"_s}
                                << QList<double>{20.25, 7};
}

// The chart shows what the search selected, summed by the database as the hand sums say.
void TestCharts::barsEqualTheAggregates()
{
    QFETCH(QString, worker);
    QFETCH(bool, dateRange);
    QFETCH(QStringList, months);
    QFETCH(QList<double>, monthAmounts);
    QFETCH(QStringList, workTypes);
    QFETCH(QList<double>, workTypeAmounts);

    TChartfrm chart;
    // BuildFilter turns the worker, the date switch and the 2026 range into the filter text the
    // chart is given before it opens.
    chart.FilterText =
        BuildFilter({worker, dateRange, QDate(2026, 1, 1), QDate(2026, 12, 31), {}, AllChoice});
    QVERIFY(Clerk::showActive(&chart));
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    const ChartBars byMonth = drawn(chart.chvMonths);
    QCOMPARE(byMonth.labels, months);
    QCOMPARE(byMonth.amounts, monthAmounts);
    // Drawn from the bottom up, so the largest stands at the top.
    ChartBars byWorkType = drawn(chart.chvWorkTypes);
    std::reverse(byWorkType.labels.begin(), byWorkType.labels.end());
    std::reverse(byWorkType.amounts.begin(), byWorkType.amounts.end());
    QCOMPARE(byWorkType.labels, workTypes);
    QCOMPARE(byWorkType.amounts, workTypeAmounts);
}

void TestCharts::savedAsPng()
{
    TChartfrm chart;
    QVERIFY(Clerk::showActive(&chart));
    // Page 1 is the work-type chart, so the saved image must match chvWorkTypes in size and the
    // proposed name is the work-type one.
    chart.pagCharts->setCurrentIndex(1);
    const QString path = m_db->folder() + u"工种"_s;
    // The scripted dialog answers with a path without extension, and the file is expected at that
    // path with .png added.
    FileDialog::setNextFileName(path);
    Clerk::click(chart.btnSave);
    QVERIFY2(FileDialog::lastProposal().endsWith(u"/各工种计件金额.png"_s),
             qPrintable(FileDialog::lastProposal()));
    const QImage saved(path + u".png"_s);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), chart.chvWorkTypes->size());
    QCOMPARE(m_boxes->texts(), QStringList{u"已保存：%1.png"_s.arg(path)});

    // Cancelled: nothing written, nothing said.
    FileDialog::setNextFileName({});
    Clerk::click(chart.btnSave);
    QCOMPARE(m_boxes->shown().size(), 1);
}

QTEST_MAIN(TestCharts)
#include "tst_Charts.moc"

// Five years of months and work types with long names, in the window's own size: no label is cut,
// and each has room of its own beside its neighbours.
void TestCharts::everyLabelIsReadWhole()
{
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName) values ('03', '精细手工缝制袖口（含锁边）'), "
        u"('04', '成衣整烫包装及质检')"_s);
    // Sixty months from 2024-01 alternate between the two long-named work types, counters 3 and 4.
    for (int month = 0; month < 60; ++month)
        m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter, RecordSum, RecordRecordDate) values "
                   u"('张三', ?, 1000, ?)"_s,
                   {3 + month % 2, QDate(2024, 1, 15).addMonths(month)});
    TChartfrm chart;
    QVERIFY(Clerk::showActive(&chart));
    for (int page = 0; page < chart.pagCharts->count(); ++page) {
        chart.pagCharts->setCurrentIndex(page);
        QChartView* view = page == 0 ? chart.chvMonths : chart.chvWorkTypes;
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Processing pending events lets the chart lay out at the window's size before the plot
        // area is measured.
        QCoreApplication::processEvents();
        auto* categories = qobject_cast<QBarCategoryAxis*>(view->chart()->axes().value(0));
        QVERIFY(categories);
        QVERIFY(!categories->labelsTruncated());
        const QFontMetrics metrics(categories->labelsFont());
        const QRectF plot = view->chart()->plotArea();
        // Each category gets an equal share of the plot along its axis: the plot's width on the
        // month chart, its height on the horizontal work-type chart. A share smaller than one line
        // of label text would make neighbouring labels overlap.
        const double slot = (page == 0 ? plot.width() : plot.height()) / categories->count();
        QVERIFY2(slot >= metrics.height(), qPrintable(u"%1: %2"_s.arg(view->objectName()).arg(slot)));
        // On the work-type chart the labels stand to the left of the plot, so the space left of it
        // must exceed each label's width.
        if (page == 1)
            for (const QString& label : categories->categories())
                QVERIFY2(plot.left() > metrics.horizontalAdvance(label), qPrintable(label));
    }
}
