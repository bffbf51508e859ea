/*
 * Draws one footer row under a table view, one cell per header section, with the texts and colours
 * given by setValues. Cell positions come from the view's header and scroll offset at paint time.
 * The footer repaints whenever a section is resized or moved or the view scrolls sideways, so each
 * cell stays under its column.
 */
#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
constexpr int TextMargin = 4;
}

GridFooter::GridFooter(QTableView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    QFont footerFont;
    footerFont.setFamilies({u"MS Sans Serif"_s, u"Noto Sans CJK SC"_s, u"DejaVu Sans"_s});
    footerFont.setPointSize(8);
    setFont(footerFont);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    connect(m_view.horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(m_view.horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(m_view.horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void GridFooter::setValues(const QList<GridColumn>& columns, const QStringList& texts)
{
    m_colours.clear();
    for (const GridColumn& column : columns)
        m_colours << column.footerColour;
    m_texts = texts;
    // A total is never cut: a column too narrow for its footer grows to hold it.
    QHeaderView* header = m_view.horizontalHeader();
    // Only columns present both in the texts and in the header are checked: a text 60 pixels wide
    // needs 68, so a section of 50 is widened to 68.
    for (int column = 0; column < m_texts.size() && column < header->count(); ++column) {
        const int needed = fontMetrics().horizontalAdvance(m_texts[column]) + 2 * TextMargin;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
    update();
}

QSize GridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QHeaderView* header = m_view.horizontalHeader();
    // Section positions are relative to the table's viewport, so the frame and the row-indicator
    // header at its left are added to place each cell under its column.
    const int offset = m_view.frameWidth() + m_view.verticalHeader()->width();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    for (int column = 0; column < m_texts.size(); ++column) {
        // A hidden column gets neither a border nor a text, and the cells after it close up as its
        // section does.
        if (header->isSectionHidden(column))
            continue;
        const QRect cell(offset + header->sectionViewportPosition(column), 1, header->sectionSize(column),
                         height() - 1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        if (m_texts[column].isEmpty())
            continue;
        painter.setPen(m_colours.value(column, Qt::black));
        painter.drawText(cell, Qt::AlignCenter, m_texts[column]);
    }
}
