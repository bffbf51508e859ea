/*
 * Shows the piece-work amounts of the searched entries as two bar charts, one tab by month and one
 * tab by work type, and prints or saves whichever tab is in front. FormShow reads both sets of
 * bars through AmountByMonth and AmountByWorkType with FilterText and keeps them in MonthBars and
 * WorkTypeBars. It then hands each set to showBars, which builds a fresh chart and swaps it into
 * its view. Printing and saving both go through shownChart, so they act on the chart of the
 * current tab as last drawn. FilterText must be set before the window is shown for the charts to
 * cover the search.
 */
#include "ChartUnit.h"

#include "FileDialog.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "MessageBox.h"
#include "QirvoError.h"
#include "SearchFilter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QChartView* chartView(const QString& name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QScrollArea* scrolled(QChartView* view)
{
    // The scroll area is made a child of the view's parent, the dialog, and setWidget then moves
    // the view into it. Because it is resizable, the view fills the page until showBars' minimum
    // size exceeds the page, and from then on the page scrolls.
    auto* scroll = new QScrollArea(view->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    return scroll;
}

// Bars with their amounts written at their ends; horizontal bars give long work-type names room.
void showBars(QChartView* view, const QString& title, const ChartBars& bars, bool horizontal)
{
    // Builds a new chart on every call and sizes the view to its bars. For example, 20 work types
    // need a height of 90 + 26 × 20 = 610 pixels, so the page scrolls. With up to 10 bars the
    // 360-pixel floor holds, and 24 months ask for a width of 120 + 24 × 24 = 696 pixels.
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont font = FormFont();
    font.setPixelSize(16);
    font.setBold(true);
    chart->setTitleFont(font);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    // Horizontal bars are drawn from the bottom up; reversed, the first reads at the top.
    QStringList labels = bars.labels;
    QList<double> values = bars.amounts;
    if (horizontal) {
        std::reverse(labels.begin(), labels.end());
        std::reverse(values.begin(), values.end());
    }
    auto* set = new QBarSet(u"计件金额"_s);
    set->setColor(QColor(0x2e, 0x75, 0xb6));
    set->setLabelColor(Qt::black);
    for (double amount : values)
        *set << amount;
    // The same set goes into either kind of series; only the axis sides and the label angles
    // differ between the two charts.
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(u"@value"_s);
    // With 12 significant digits an amount shows as the database rounded it, e.g. 1234.567, rather
    // than as 1234.57 under Qt's default precision of 6.
    series->setLabelsPrecision(12);
    // Upright, the amounts of neighbouring months would run into each other.
    if (!horizontal)
        series->setLabelsAngle(-90);
    chart->addSeries(series);

    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsFont(FormFont());
    // Past a year, months side by side no longer fit under their bars; upright they do.
    if (!horizontal && labels.size() > 12)
        categories->setLabelsAngle(-90);
    categories->setTruncateLabels(false);
    auto* amounts = new QValueAxis;
    // On an empty chart both ends are taken as 0, since the min and max iterators would then point
    // past the end.
    const auto [least, most] = std::minmax_element(bars.amounts.begin(), bars.amounts.end());
    const double smallest = bars.amounts.isEmpty() ? 0 : *least;
    const double largest = bars.amounts.isEmpty() ? 0 : *most;
    // Room beyond the longest bar for its label.
    amounts->setRange(std::min(0.0, smallest * 1.3), largest > 0 ? largest * 1.3 : 1.0);
    amounts->applyNiceNumbers();
    // Axis ticks are whole yuan, while the bar labels keep their decimals.
    amounts->setLabelFormat(u"%.0f"_s);
    amounts->setTitleText(u"金额（元）"_s);
    // Horizontal charts swap the axes: work types run down the left and amounts along the bottom.
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(amounts, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(amounts);

    // setChart gives the new chart to the view but only releases the old one, so the old one is
    // deleted here; otherwise every FormShow would leave the previous chart behind.
    QChart* previous = view->chart();
    view->setChart(chart);
    delete previous;
    // Each bar keeps room for its label; beyond the window, its page scrolls.
    if (horizontal)
        view->setMinimumHeight(std::max(360, 90 + 26 * int(bars.labels.size())));
    else
        view->setMinimumWidth(120 + 24 * int(bars.labels.size()));
}

} // namespace

TChartfrm::TChartfrm(QWidget* parent) : LoadingDialog(parent)
{
    setObjectName(u"Chartfrm"_s);
    setWindowTitle(u"计件金额图表"_s);
    setFont(FormFont());
    resize(900, 620);

    pagCharts = new QTabWidget(this);
    pagCharts->setObjectName(u"pagCharts"_s);
    // Both views get the dialog as parent so that scrolled can place each view's scroll area under
    // the dialog as well.
    chvMonths = chartView(u"chvMonths"_s, this);
    chvWorkTypes = chartView(u"chvWorkTypes"_s, this);
    pagCharts->addTab(scrolled(chvMonths), u"按月份"_s);
    pagCharts->addTab(scrolled(chvWorkTypes), u"按工种"_s);

    btnPrint = GlyphButton(u"打印"_s, u"btnPrint"_s, QStyle::SP_FileDialogDetailedView, this);
    btnSave = GlyphButton(u"保存图片"_s, u"btnSave"_s, QStyle::SP_DialogSaveButton, this);
    btnClose = GlyphButton(u"关闭"_s, u"btnClose"_s, QStyle::SP_DialogCloseButton, this);
    lblScope = new QLabel(u"图表范围："_s + EveryEntry, this);
    lblScope->setObjectName(u"lblScope"_s);
    lblScope->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblScope, 1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagCharts, 1);
    layout->addLayout(buttons);

    connect(btnPrint, &QPushButton::clicked, this, guarded(this, &TChartfrm::btnPrintClick));
    connect(btnSave, &QPushButton::clicked, this, guarded(this, &TChartfrm::btnSaveClick));
    // Close simply accepts; the charts hold nothing to save.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TChartfrm::FormShow()
{
    // Both sums are read again each time FormShow runs, so new entries or a changed FilterText
    // show on the next showing.
    MonthBars = AmountByMonth(FilterText);
    WorkTypeBars = AmountByWorkType(FilterText);
    showBars(chvMonths, u"各月计件金额"_s, MonthBars, false);
    showBars(chvWorkTypes, u"各工种计件金额"_s, WorkTypeBars, true);
}

QChartView* TChartfrm::shownChart() const
{
    // Tab 0 is the month page, added first in the constructor; any other index means the work-type
    // page.
    return pagCharts->currentIndex() == 0 ? chvMonths : chvWorkTypes;
}

void TChartfrm::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw QirvoError(u"无法开始打印，请检查打印机。"_s);
    // Drawn anew at the printer's resolution, scaled to the page.
    shownChart()->render(&painter, QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()));
    painter.end();
}

void TChartfrm::btnSaveClick()
{
    // The pictures folder is only the proposed place; the user may pick any path.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The file is proposed under the chart's own title.
    const QString title = shownChart()->chart()->title();
    QString path = FileDialog::getSaveFileName(this, u"保存图片"_s, folder + u'/' + title + u".png"_s,
                                               u"PNG 图片 (*.png)"_s);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets .png, so 各月计件金额 becomes 各月计件金额.png. A name with another
    // suffix keeps it, though the content is still written as PNG.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".png"_s;
    // grab captures the view as it is drawn on screen, at the screen's size and resolution, unlike
    // printing, which redraws the chart at the printer's resolution.
    if (!shownChart()->grab().save(path, "PNG"))
        throw QirvoError(u"图片保存失败：%1"_s.arg(path));
    MessageBox::information(this, u"已保存：%1"_s.arg(path));
}
