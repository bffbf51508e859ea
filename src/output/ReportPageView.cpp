/*
 * Previews a ReportLayout's pages stacked vertically, with Gap pixels between and around them. The
 * scroll range comes from the page count and the zoomed page height. paintEvent works out from the
 * scroll position which pages meet the viewport and builds only those. A failure to build a page
 * is kept in m_readFailure, written on the sheets and reported once in a queued box, and any
 * vertical scroll clears it so the next paint tries again.
 */
#include "ReportPageView.h"

#include "HandlerGuard.h"
#include "QirvoError.h"
#include "ReportLayout.h"
#include "ReportPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int Gap = 12;

} // namespace

ReportPageView::ReportPageView(const ReportLayout& pages, QWidget* parent)
    : QAbstractScrollArea(parent), m_pages(pages)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    // Moving to other pages is what retries a failed read.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPageView::retryReads);
    updateScrollBars();
}

QSizeF ReportPageView::pageSizeMm() const
{
    return m_pages.pageSizeMm();
}

double ReportPageView::pixelsPerMm() const
{
    // At 96 dpi and zoom 1 this is about 3.78 pixels per mm.
    return logicalDpiX() / 25.4 * m_zoom;
}

int ReportPageView::pageHeight() const
{
    return int(pageSizeMm().height() * pixelsPerMm());
}

void ReportPageView::zoomIn()
{
    setZoom(m_zoom * 1.25);
}

void ReportPageView::zoomOut()
{
    setZoom(m_zoom / 1.25);
}

void ReportPageView::fitToWidth()
{
    // At 96 dpi a 210 mm page is about 794 pixels, so an 818-pixel viewport gives (818 − 24) / 794
    // ≈ 1.0.
    setZoom((viewport()->width() - 2 * Gap) / (pageSizeMm().width() * logicalDpiX() / 25.4));
}

void ReportPageView::fitPage()
{
    const double perMm = logicalDpiX() / 25.4;
    // The smaller of the width and height zooms, so the whole page fits.
    setZoom(std::min((viewport()->width() - 2 * Gap) / (pageSizeMm().width() * perMm),
                     (viewport()->height() - 2 * Gap) / (pageSizeMm().height() * perMm)));
}

void ReportPageView::setZoom(double zoom)
{
    // Keeps the page in view where it was.
    const double at = double(verticalScrollBar()->value()) / std::max(1, pageHeight() + Gap);
    // Zoom stays between 0.1 and 8, whatever fitToWidth computes for a tiny or huge window.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateScrollBars();
    verticalScrollBar()->setValue(int(at * (pageHeight() + Gap)));
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const int width = int(pageSizeMm().width() * pixelsPerMm()) + 2 * Gap;
    // Computed in 64 bits because many pages at high zoom exceed int; the range is then capped at
    // INT_MAX.
    const qint64 height = qint64(m_pages.pageCount()) * (pageHeight() + Gap) + Gap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(
        0, int(std::min<qint64>(INT_MAX, std::max<qint64>(0, height - viewport()->height()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The pages first show as wide as the window, as a clerk reads them.
void ReportPageView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Only the first show fits the width; later shows keep the zoom the clerk chose.
    if (m_fitted)
        return;
    m_fitted = true;
    fitToWidth();
}

// A page is laid out from its rows as it comes into view; rows that cannot be read (a broken server
// connection, a file held locked) leave the sheet with the cause on it, told once in a box after
// the drawing, and are read again when the clerk moves on.
void ReportPageView::paintSheet(QPainter& painter, int page, const QSize& sheet)
{
    // While a failure is held, no page is built, so a broken connection is not queried again on
    // every paint.
    if (!m_readFailure.isEmpty()) {
        painter.drawText(QRect(QPoint(0, 0), sheet).adjusted(20, 20, -20, -20), Qt::TextWordWrap,
                         m_readFailure);
        return;
    }
    try {
        ReportPainter::paintPage(painter, m_pages.page(page), pixelsPerMm());
    } catch (const QirvoError& failure) {
        m_readFailure = u"这一页暂时无法读取：\n"_s + failure.message();
        // Queued so the box opens after this paint event has finished, not inside it; the cause is
        // captured by value.
        QMetaObject::invokeMethod(
            this, [this, cause = m_readFailure] { ShowFailure(this, cause); }, Qt::QueuedConnection);
        // Repaints so every visible sheet shows the message.
        viewport()->update();
    }
}

void ReportPageView::retryReads()
{
    if (m_readFailure.isEmpty())
        return;
    m_readFailure.clear();
    viewport()->update();
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int step = pageHeight() + Gap;
    const int top = verticalScrollBar()->value();
    // Example: step 1146, top 2500, viewport 700 give first (2500 − 12) / 1146 = 2 and last
    // min(count − 1, 3200 / 1146) = 2.
    const int first = std::max(0, (top - Gap) / std::max(1, step));
    const int last = std::min(m_pages.pageCount() - 1, (top + viewport()->height()) / std::max(1, step));
    const int pageWidth = int(pageSizeMm().width() * pixelsPerMm());
    // A page narrower than the viewport is centred; a wider one starts at Gap and follows the
    // horizontal scroll bar.
    const int left = std::max(Gap, (viewport()->width() - pageWidth) / 2) - horizontalScrollBar()->value();
    for (int i = first; i <= last; ++i) {
        const QRect sheet(left, Gap + i * step - top, pageWidth, pageHeight());
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // Translated so paintPage draws from the sheet's corner, and clipped so overflowing text
        // stays on its sheet.
        painter.translate(sheet.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), sheet.size()));
        paintSheet(painter, i, sheet.size());
        painter.restore();
    }
    // With no pages this records first 0 and last -1, and nothing is drawn.
    m_drawn = {first, last};
}
