/*
 * Plans the pages of a report and builds each one on request. The constructor fixes the page size,
 * the line height, the band area between header and footer, the column positions, and three part
 * lists: parts before the rows, parts repeated for each row, and parts after the rows. prepare
 * checks that one row fits on a page and that every field exists, then plan walks all bands once
 * and records only the unit where each page begins. page(index) turns the units between two starts
 * into ReportItems and adds the header and footer. Units are numbered implicitly, so unit() and
 * unitCount() must count in the same order as plan.
 */
#include "ReportLayout.h"

#include "QirvoError.h"
#include "Query.h"

using namespace Qt::StringLiterals;

QString ReportPage::text() const
{
    QStringList texts;
    for (const ReportItem& item : items)
        texts << item.text;
    // One line per item, in the order the items were added.
    return texts.join(u'\n');
}

namespace {

// Millimetres in one point: 72 points and 25.4 mm to the inch.
constexpr double MmPerPt = 25.4 / 72;

} // namespace

std::optional<ReportLayout> ReportLayout::prepare(const ReportTemplate& report, Query& query,
                                                  const QDateTime& printedAt, const Progress& progress,
                                                  const QString& scope)
{
    // Opened before the layout is built, because its constructor reads recordCount.
    if (!query.isActive())
        query.open();
    ReportLayout layout(report, query, printedAt);
    layout.m_scope = scope;
    // A page whose header and footer leave no room for one row would print pages of headers alone.
    if (layout.m_bottom - layout.m_top < layout.heightOfRow())
        throw QirvoError(u"报表模板 %1 有误：页眉（%2 行）和页脚（%3 行）占满了整页，没有地方打印记录。"
                         u"请减少页眉、页脚的行数或减小字号。"_s.arg(report.name)
                             .arg(report.header.size())
                             .arg(report.footer.size()));
    // Field errors are re-thrown with the template's name added, so the message says which
    // template is at fault.
    try {
        layout.bindFields();
    } catch (const QirvoError& error) {
        throw QirvoError(u"报表模板 %1 有误：%2"_s.arg(report.name, error.message()));
    }
    // A cancelled plan returns nothing, and the query is not moved to its last row.
    if (!layout.plan(progress))
        return std::nullopt;
    // An empty result has no last row to move to.
    if (layout.m_rows > 0)
        query.last();
    return layout;
}

// A line is 1.8 times the font size: at 9 pt, 9 × 25.4 / 72 × 1.8 ≈ 5.72 mm. Portrait pages are
// 210 × 297 mm, landscape 297 × 210.
ReportLayout::ReportLayout(const ReportTemplate& report, Query& query, const QDateTime& printedAt)
    : m_report(report), m_query(&query), m_printedAt(printedAt), m_rows(query.recordCount()),
      m_size(report.landscape ? QSizeF(297, 210) : QSizeF(210, 297)), m_lineMm(report.fontPt * MmPerPt * 1.8)
{
    // Two header rows at 5.72 mm give 15 + 11.43 + 2.86 ≈ 29.3 mm; the half-line gap is added only
    // when there is a header.
    m_top = MarginMm + m_lineMm * rowsOf(report.header) + (report.header.isEmpty() ? 0 : m_lineMm * 0.5);
    // The footer's rows are taken off the bottom, and addFixedLines later draws the footer from
    // exactly this height.
    m_bottom = m_size.height() - MarginMm - m_lineMm * rowsOf(report.footer);
    // Runs after m_size is set, since contentWidth depends on it.
    layOutColumns();

    const bool hasColumns = !report.columns.isEmpty();
    if (!report.title.isEmpty())
        m_before << Part{PartKind::Title};
    addLineParts(m_before, LineSet::TitleLines);
    // Without strips the column titles come once, before the rows, and plan repeats them on later
    // pages. With strips each row carries its own titles and ends in a cut line, so every record
    // prints as a separate slip.
    if (hasColumns && !report.strips)
        m_before << Part{PartKind::ColumnTitles};
    if (report.strips)
        m_perRow << Part{PartKind::ColumnTitles};
    if (hasColumns)
        m_perRow << Part{PartKind::Cells};
    addLineParts(m_perRow, LineSet::Record);
    if (report.strips)
        m_perRow << Part{PartKind::CutLine};
    // Summary cells sit under the columns, so they exist only when there are columns.
    if (hasColumns && !report.summaryCells.isEmpty())
        m_after << Part{PartKind::SummaryCells};
    addLineParts(m_after, LineSet::Summary);
}

void ReportLayout::bindFields()
{
    for (const ReportTemplate::Column& column : m_report.columns) {
        const int index = m_query->fieldIndex(column.field);
        if (index < 0)
            throw QirvoError(u"数据集中没有字段“%1”"_s.arg(column.field));
        // Kept in column order; addPart reads the index of column i at position i.
        m_fieldIndex << index;
    }
    for (const QString& text : m_report.expressionTexts())
        ReportExpression::checkFields(text, *m_query);
}

const QList<ReportTemplate::Line>& ReportLayout::linesOf(LineSet lineSet) const
{
    switch (lineSet) {
    case LineSet::TitleLines:
        return m_report.titleLines;
    case LineSet::Record:
        return m_report.record;
    case LineSet::Summary:
        // Summary is returned after the switch, so every path returns a reference.
        break;
    }
    return m_report.summary;
}

void ReportLayout::addLineParts(QList<Part>& parts, LineSet lineSet) const
{
    const QList<ReportTemplate::Line>& lines = linesOf(lineSet);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Consecutive sharesRow lines merge into the previous part: lines A, B (shares), C give
        // parts {0, 2} and {2, 1}, each one line tall. The first line always opens a part, so
        // parts.last() belongs to this set.
        if (i == 0 || !lines[i].sharesRow)
            parts << Part{PartKind::Lines, lineSet, i, 1};
        else
            ++parts.last().lineCount;
    }
}

// Where each page starts: a band that does not fit below the last one begins a new page, and a
// row's cells carry the column titles over with them.
bool ReportLayout::plan(const Progress& progress)
{
    // The first page always starts at unit 0, so even an empty report has one page.
    m_pageStarts = {PageStart{0, false}};
    qint64 unit = 0;
    double y = m_top;
    const auto place = [&](const Part& part) {
        if (part.kind != PartKind::Title && y + roomFor(part) > m_bottom) {
            const bool repeats = part.kind == PartKind::Cells;
            m_pageStarts << PageStart{unit, repeats};
            y = m_top + (repeats ? m_lineMm : 0);
        }
        y += heightOf(part);
        ++unit;
    };
    for (const Part& part : std::as_const(m_before))
        place(part);
    const double rowHeight = heightOfRow();
    for (int row = 0; row < m_rows; ++row) {
        // A strip goes to a page whole.
        if (m_report.strips && y > m_top && y + rowHeight > m_bottom) {
            m_pageStarts << PageStart{unit, false};
            y = m_top;
        }
        for (const Part& part : std::as_const(m_perRow))
            place(part);
        // Reports rows done from 1 to m_rows; a false answer abandons the plan, and prepare then
        // returns nothing.
        if (progress && !progress(row + 1, m_rows))
            return false;
    }
    for (const Part& part : std::as_const(m_after))
        place(part);
    return true;
}

qint64 ReportLayout::unitCount() const
{
    // Two parts before, 100 rows of two parts, and one part after give 203 units.
    return m_before.size() + qint64(m_rows) * m_perRow.size() + m_after.size();
}

ReportLayout::Unit ReportLayout::unit(qint64 index) const
{
    // Parts before the rows read the first row, or -1 when there are no rows; parts after the rows
    // read the last row, which is also -1 when the result is empty.
    if (index < m_before.size())
        return {m_before[index], m_rows > 0 ? 0 : -1};
    index -= m_before.size();
    const qint64 rowUnits = qint64(m_rows) * m_perRow.size();
    // With an empty per-row list rowUnits is 0, so the modulo and division are never reached.
    // Example: two parts before, two per row, index 5 leaves 3, giving per-row part 1 of row 1.
    if (index < rowUnits)
        return {m_perRow[index % m_perRow.size()], int(index / m_perRow.size())};
    return {m_after[index - rowUnits], m_rows - 1};
}

// The column titles ask for room for one row under them, so they never end a page alone.
double ReportLayout::roomFor(const Part& part) const
{
    return part.kind == PartKind::ColumnTitles ? m_lineMm * 2 : heightOf(part);
}

double ReportLayout::heightOf(const Part& part) const
{
    // The title is two lines tall, matching the rect addPart gives it; every other part is one
    // line.
    return part.kind == PartKind::Title ? m_lineMm * 2 : m_lineMm;
}

double ReportLayout::heightOfRow() const
{
    double height = 0;
    for (const Part& part : m_perRow)
        height += heightOf(part);
    return height;
}

void ReportLayout::layOutColumns()
{
    double total = 0;
    for (const ReportTemplate::Column& column : m_report.columns)
        total += column.widthMm;
    // Columns wider than the content are shrunk together, while narrower ones are centred. Example
    // with 180 mm of content: 100 + 140 = 240 mm scales by 0.75 to 75 and 105 mm from x = 15; a
    // total of 120 mm starts at 15 + 30 = 45.
    const double scale = total > contentWidth() ? contentWidth() / total : 1.0;
    double x = MarginMm + (contentWidth() - total * scale) / 2;
    for (const ReportTemplate::Column& column : m_report.columns) {
        m_columnX << x;
        m_columnWidth << column.widthMm * scale;
        x += column.widthMm * scale;
    }
}

ReportPage ReportLayout::page(int index) const
{
    ReportPage page{m_size, {}};
    // Page numbers are 1-based. index must be below pageCount, and the row is set for each unit in
    // turn.
    ReportExpression::Context context{
        m_query, -1, index + 1, pageCount(), m_printedAt.date(), m_printedAt.time(), m_scope};
    const PageStart& start = m_pageStarts[index];
    // The last page runs to the final unit.
    const qint64 end = index + 1 < pageCount() ? m_pageStarts[index + 1].unit : unitCount();
    double y = m_top;
    if (start.repeatsColumnTitles) {
        // The repeated titles fill the line that plan reserved above the first unit.
        addColumnTitles(page, y);
        y += m_lineMm;
    }
    for (qint64 i = start.unit; i < end; ++i) {
        const Unit band = unit(i);
        context.row = band.row;
        addPart(page, band, y, context);
        y += heightOf(band.part);
    }
    // The header and footer read the last row, or -1 when there are no rows.
    context.row = m_rows - 1;
    addFixedLines(page, m_report.header, MarginMm, context);
    addFixedLines(page, m_report.footer, m_bottom, context);
    return page;
}

void ReportLayout::addPart(ReportPage& page, const Unit& unit, double y,
                           ReportExpression::Context& context) const
{
    const auto add = [&page](const QRectF& rect, const QString& text, Qt::Alignment align, double fontPt,
                             bool bold, bool boxed) {
        page.items.append(ReportItem{rect, text, align, fontPt, bold, boxed});
    };
    const double fontPt = m_report.fontPt;
    switch (unit.part.kind) {
    case PartKind::Title:
        add(QRectF(MarginMm, y, contentWidth(), m_lineMm * 2),
            ReportExpression::evaluate(m_report.title, context), Qt::AlignCenter, fontPt * 1.8, true, false);
        break;
    case PartKind::Lines: {
        const QList<ReportTemplate::Line>& lines = linesOf(unit.part.lineSet);
        for (qsizetype i = unit.part.firstLine; i < unit.part.firstLine + unit.part.lineCount; ++i)
            add(QRectF(MarginMm, y, contentWidth(), m_lineMm),
                ReportExpression::evaluate(lines[i].text, context), lines[i].align | Qt::AlignVCenter, fontPt,
                false, false);
        break;
    }
    case PartKind::ColumnTitles:
        addColumnTitles(page, y);
        break;
    case PartKind::CutLine: {
        ReportItem cut{QRectF(MarginMm, y, contentWidth(), m_lineMm), QString()};
        cut.cutLine = true;
        page.items.append(cut);
        break;
    }
    case PartKind::Cells:
        for (int i = 0; i < m_report.columns.size(); ++i) {
            const ReportTemplate::Column& column = m_report.columns[i];
            // Each row is read from the query when its page is built, and cells are only
            // formatted, not evaluated, so brackets in a value print as they are.
            const QVariant value = m_query->value(unit.row, m_fieldIndex.value(i));
            add(QRectF(m_columnX[i], y, m_columnWidth[i], m_lineMm),
                ReportExpression::formatValue(value, column.format), column.align | Qt::AlignVCenter, fontPt,
                false, true);
        }
        break;
    case PartKind::SummaryCells:
        for (int i = 0; i < m_report.columns.size(); ++i) {
            // Keyed by the lowercased field name; a column with no entry gets an empty text and so
            // an empty box.
            const QString text = m_report.summaryCells.value(m_report.columns[i].field.toLower());
            add(QRectF(m_columnX[i], y, m_columnWidth[i], m_lineMm),
                ReportExpression::evaluate(text, context), m_report.columns[i].align | Qt::AlignVCenter,
                fontPt, true, true);
        }
        break;
    }
}

void ReportLayout::addColumnTitles(ReportPage& page, double y) const
{
    for (int i = 0; i < m_report.columns.size(); ++i)
        page.items.append(ReportItem{QRectF(m_columnX[i], y, m_columnWidth[i], m_lineMm),
                                     m_report.columns[i].title, Qt::AlignCenter, m_report.fontPt, true,
                                     true});
}

// Lines at a fixed place of every page: the page header and footer.
void ReportLayout::addFixedLines(ReportPage& page, const QList<ReportTemplate::Line>& lines, double top,
                                 const ReportExpression::Context& context) const
{
    // Starts one line above top, so the first line lands at top. A sharesRow line gets the same
    // rect as the line before it, and only their alignments keep them apart.
    double y = top - m_lineMm;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 || !lines[i].sharesRow)
            y += m_lineMm;
        page.items.append(ReportItem{QRectF(MarginMm, y, contentWidth(), m_lineMm),
                                     ReportExpression::evaluate(lines[i].text, context),
                                     lines[i].align | Qt::AlignVCenter, m_report.fontPt, false, false});
    }
}

int ReportLayout::rowsOf(const QList<ReportTemplate::Line>& lines)
{
    int rows = 0;
    for (int i = 0; i < lines.size(); ++i)
        rows += i == 0 || !lines[i].sharesRow ? 1 : 0;
    return rows;
}
