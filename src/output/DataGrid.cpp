/*
 * Wraps a Query in a QueryTableModel shown by a GridTableView with a GridDelegate, plus a footer
 * of aggregates that starts hidden. It keeps the view's current row and the query's current row in
 * step both ways. followQueryRow moves the view when the query moves, and moveQueryTo and
 * followViewRow move the query when the view moves; m_following stops either side from feeding
 * back into the other. Key presses on the view go through eventFilter to handleKey, which offers
 * them first to keyDown listeners. Moving focus to another control of the same window finishes
 * editing and drops an untouched new row.
 */
#include "DataGrid.h"

#include "FooterAggregates.h"
#include "GridFooter.h"
#include "GridTableView.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Room on each side of a cell's text, beside the style's own frame.
constexpr int CellMargin = 6;

bool isWithin(const QWidget* widget, const QWidget* container)
{
    // A null widget is never within. The container itself counts as within.
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

DataGrid::DataGrid(Kind kind, Query& query, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    m_model = new QueryTableModel(query, this);
    m_model->setEditable(kind == Kind::Edit);

    m_view = new GridTableView(kind == Kind::List, this);
    // The view asks before it moves to a row. The mover returns the row the query actually
    // reached, or -1 when the query is inactive.
    m_view->setRowMover([this](int row) { return moveQueryTo(row); });
    m_view->setObjectName(u"view"_s);
    m_view->setModel(m_model);
    m_delegate = new GridDelegate(*m_model, this);
    m_view->setItemDelegate(m_delegate);
    m_view->setTabKeyNavigation(true);
    m_view->setWordWrap(false);
    m_view->setShowGrid(true);
    m_view->setCornerButtonEnabled(false);
    if (kind == Kind::List) {
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        // List grids select whole single rows and never open editors.
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        // A click only makes a cell current, so that Delete and Ctrl+Delete reach the grid; typing,
        // F2 or a double click open the cell's editor.
        m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    }

    QFont titleFont;
    titleFont.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s});
    titleFont.setPointSize(9);
    m_view->horizontalHeader()->setFont(titleFont);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
    // Fixed row heights and a fixed indicator column keep long lists quick to lay out.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 8 pixels.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setFixedWidth(18);
    m_view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    m_footer = new GridFooter(*m_view, this);
    m_footer->setObjectName(u"footer"_s);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    m_view->installEventFilter(this);
    connect(m_model, &QueryTableModel::contentChanged, this, &DataGrid::refreshFooter);
    connect(&query, &Query::currentRowChanged, this, &DataGrid::followQueryRow);
    // When the query asks for its record to be updated, the text in an open cell editor is handed
    // over first.
    connect(&query, &Query::updateRecordRequested, this, &DataGrid::finishEditing);
    // The failure is queued, so the message box opens after the model's read has returned.
    connect(m_model, &QueryTableModel::readFailed, this, &DataGrid::showReadFailure, Qt::QueuedConnection);
    // The clerk moving in the list tries the rows again.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_model, &QueryTableModel::retryReads);
    connect(m_view, &QAbstractItemView::pressed, m_model, &QueryTableModel::retryReads);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    followViewRow(current.row());
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit dblClick();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move to another control of this window leaves the grid; a box or dialog does not,
        // and a grid being hidden with its tab is left by the form that switches the tab.
        if (isWithin(old, this) && now && !isWithin(now, this) && now->window() == window() && isVisible())
            leave();
    });
    // Brings the view to the query's current row at the start. An inactive query passes -1, which
    // leaves the view as it is.
    followQueryRow(query.isActive() ? query.currentRow() : -1);
}

void DataGrid::showReadFailure(const QString& cause)
{
    ShowFailure(this, u"列表中的记录暂时无法读取，已读取的记录不受影响：\n%1"_s.arg(cause));
}

Query& DataGrid::query() const
{
    return m_model->query();
}

QTableView* DataGrid::view() const
{
    return m_view;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    QStringList totalled;
    for (const GridColumn& column : columns)
        if (column.footer == GridColumn::Footer::Sum)
            totalled << column.fieldName;
    // Sum columns are passed to the query by field name.
    query().setTotalledFields(totalled);
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        // A column gets the larger of its set width and its widest sample text plus margins. For
        // example, a sample of 50 pixels gives 62, so a set width of 40 becomes 62.
        const int whole = columns[i].widest.isEmpty()
                              ? 0
                              : m_view->fontMetrics().horizontalAdvance(columns[i].widest) + 2 * CellMargin;
        m_view->setColumnWidth(i, std::max(columns[i].width, whole));
        m_view->setColumnHidden(i, !columns[i].visible);
    }
}

const QList<GridColumn>& DataGrid::columns() const
{
    return m_model->columns();
}

void DataGrid::setPickList(int column, const QStringList& pickList)
{
    m_model->setPickList(column, pickList);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // The model's columns are copied, changed and set back, so the model and the view agree on
    // visibility.
    QList<GridColumn> columns = m_model->columns();
    columns[column].visible = visible;
    m_model->setColumns(columns);
    m_view->setColumnHidden(column, !visible);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    refreshFooter();
}

QStringList DataGrid::footerTexts() const
{
    return m_footer->texts();
}

void DataGrid::setCellParams(GridDelegate::CellParams cellParams)
{
    m_delegate->setCellParams(std::move(cellParams));
    m_view->viewport()->update();
}

void DataGrid::refreshFooter()
{
    // A hidden footer computes nothing. setFooterVisible(true) refreshes it when it appears.
    if (m_footer->isHidden())
        return;
    m_footer->setValues(m_model->columns(), FooterAggregates::compute(query(), m_model->columns()));
}

void DataGrid::followQueryRow(int row)
{
    if (m_following)
        return;
    m_following = true;
    // Rows outside the model are ignored. The current column is kept, or column 0 when there is
    // none. Only List grids select the whole row; Edit grids just move the current cell.
    if (row >= 0 && row < m_model->rowCount()) {
        const int column = std::max(0, m_view->currentIndex().column());
        const auto rows = m_kind == Kind::List ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
        m_view->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                                  QItemSelectionModel::ClearAndSelect | rows);
    }
    m_following = false;
}

int DataGrid::moveQueryTo(int row)
{
    // Failures while finishing the edit or moving go through runHandler instead of escaping to the
    // view.
    runHandler(this, [&] {
        // The text still in a cell editor belongs to the row being left.
        finishEditing();
        query().setCurrentRow(row);
    });
    // The caller compares this result with the row it asked for.
    return query().isActive() ? query().currentRow() : -1;
}

// Keys and clicks ask before they move; this follows the other ways the view's row changes.
void DataGrid::followViewRow(int row)
{
    if (m_following)
        return;
    // When the query could not reach the row, the view is moved back to the query's row on a later
    // pass.
    if (moveQueryTo(row) == row)
        return;
    // The view is still in the middle of its own move; put it back once that is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (query().isActive())
                followQueryRow(query().currentRow());
        },
        Qt::QueuedConnection);
}

void DataGrid::finishEditing()
{
    m_view->finishEditing();
}

void DataGrid::leave()
{
    runHandler(this, [this] {
        finishEditing();
        Query& rows = query();
        // A new row with nothing typed in it is dropped when focus leaves. A modified new row is
        // kept.
        if (rows.isActive() && rows.state() == Query::State::Insert && !rows.isModified())
            rows.cancel();
        emit exited();
    });
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the view are handled. Returning true stops the view from seeing the key.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        bool handled = false;
        runHandler(this, [&] { handled = handleKey(static_cast<QKeyEvent*>(event)); });
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

bool DataGrid::handleKey(QKeyEvent* event)
{
    // The event starts ignored, so a keyDown listener claims a key by accepting it. After that it
    // is set back to accepted.
    event->ignore();
    emit keyDown(event);
    if (event->isAccepted())
        return true;
    event->accept();

    Query& rows = query();
    if (!rows.isActive())
        return false;
    // Ctrl+Delete asks before removing and needs an updatable query with rows. The key counts as
    // handled even when the deletion is declined.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        if (rows.isUpdatable() && rows.recordCount() > 0 &&
            MessageBox::askOkCancel(this, u"Delete record?"_s)) {
            finishEditing();
            rows.remove();
        }
        return true;
    }
    // The remaining keys apply only to Edit grids and only without modifiers.
    if (m_kind != Kind::Edit || event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
        // Down appends a row only from the last row or from an empty list. For example, with 3
        // rows and current row 2 it appends, but from row 1 the view moves normally. An untouched
        // new row is never followed by another.
        if (rows.currentRow() != rows.recordCount() - 1 && rows.recordCount() > 0)
            return false;
        finishEditing();
        if (!(rows.state() == Query::State::Insert && !rows.isModified()))
            rows.append();
        return true;
    case Qt::Key_Insert:
        finishEditing();
        rows.insert();
        return true;
    case Qt::Key_Escape:
        // In browse state Escape passes on, for example to close a dialog. Otherwise it cancels
        // the edit or insert.
        if (rows.state() == Query::State::Browse)
            return false;
        rows.cancel();
        return true;
    default:
        return false;
    }
}
