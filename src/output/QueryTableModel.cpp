/*
 * Presents a Query as a Qt table model: rows are the query's records, and each grid column is tied
 * to a field index by findFields. The query's reset, insert, remove and change signals become the
 * matching model notifications, each followed by contentChanged. Reads made while drawing go
 * through readForDrawing, which turns a QirvoError into an empty cell and one queued readFailed.
 * Edits arrive through refusal() and setCellText, which makes the edited row current before
 * setting the field.
 */
#include "QueryTableModel.h"

#include "QirvoError.h"
#include "Query.h"
#include "Rounding.h"
#include "ShareDMUnit.h"

#include <QDate>

using namespace Qt::StringLiterals;

QueryTableModel::QueryTableModel(Query& query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    connect(&m_query, &Query::aboutToReset, this, [this] {
        // Clearing the flag on reset lets a reopened query be read again rather than staying blank
        // after an earlier failure.
        m_readFailed = false;
        beginResetModel();
    });
    connect(&m_query, &Query::reset, this, [this] {
        // Fields are looked up again, as a reopened query may have other fields or other
        // positions.
        findFields();
        endResetModel();
        emit contentChanged();
    });
    connect(&m_query, &Query::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&m_query, &Query::rowInserted, this, [this] {
        endInsertRows();
        emit contentChanged();
    });
    connect(&m_query, &Query::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&m_query, &Query::rowRemoved, this, [this] {
        endRemoveRows();
        emit contentChanged();
    });
    connect(&m_query, &Query::rowChanged, this, [this](int row) {
        // A change to a row outside the model's range is ignored, as no index exists for it.
        if (row < 0 || row >= rowCount())
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        // The vertical header is refreshed too, since the row indicator depends on the query's
        // state.
        emit headerDataChanged(Qt::Vertical, row, row);
        emit contentChanged();
    });
    connect(&m_query, &Query::stateChanged, this, &QueryTableModel::markCurrentRow);
    connect(&m_query, &Query::currentRowChanged, this, &QueryTableModel::markCurrentRow);
}

// Redraws the indicator of the row that was current and of the one that is, so no stale marker stays.
void QueryTableModel::markCurrentRow()
{
    const int rows = rowCount();
    if (m_markedRow >= 0 && m_markedRow < rows)
        emit headerDataChanged(Qt::Vertical, m_markedRow, m_markedRow);
    // Moving from row 3 to row 5 repaints header 3 and then header 5; an inactive query leaves no
    // row marked.
    m_markedRow = m_query.isActive() ? m_query.currentRow() : -1;
    if (m_markedRow >= 0 && m_markedRow < rows)
        emit headerDataChanged(Qt::Vertical, m_markedRow, m_markedRow);
}

void QueryTableModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    findFields();
    endResetModel();
    emit contentChanged();
}

void QueryTableModel::setPickList(int column, const QStringList& pickList)
{
    m_columns[column].pickList = pickList;
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query.isActive() ? 0 : m_query.recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int QueryTableModel::fieldOf(int column) const
{
    // -1 means the column has no field, and data() then returns an empty value for it.
    return m_fieldOfColumn.value(column, -1);
}

void QueryTableModel::findFields()
{
    m_fieldOfColumn.clear();
    for (const GridColumn& column : std::as_const(m_columns))
        m_fieldOfColumn << (m_query.isActive() ? m_query.fieldIndex(column.fieldName) : -1);
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    QVariant value;
    readForDrawing([&] { value = m_query.value(index.row(), field); });
    // Money shows its column's decimals; a value being edited stays as stored.
    const int decimals = m_columns.value(index.column()).decimals;
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    // Only displayed numbers are fixed: with 3 decimals a stored 2.5 shows as 2.500, while the
    // edit role gives the editor the unformatted VariantToText form.
    if (role == Qt::DisplayRole && decimals >= 0 && !value.isNull() && numeric)
        return fixedDecimals(number, decimals);
    return VariantToText(value);
}

bool QueryTableModel::readForDrawing(const std::function<void()>& read) const
{
    // After one failure every later read returns false at once without calling read, so a broken
    // source is not tried again for each cell.
    if (m_readFailed)
        return false;
    try {
        read();
        return true;
    } catch (const QirvoError& failure) {
        m_readFailed = true;
        // Told after the drawing, never inside it.
        QMetaObject::invokeMethod(
            const_cast<QueryTableModel*>(this), [this, cause = failure.message()] { emit readFailed(cause); },
            Qt::QueuedConnection);
        return false;
    }
}

void QueryTableModel::retryReads()
{
    if (!m_readFailed)
        return;
    m_readFailed = false;
    // Every cell is marked changed, so the view draws, and so reads, them all again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return m_columns.value(section).title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // Only the current row's vertical header shows anything; every other row's header is blank.
    if (role != Qt::DisplayRole || !m_query.isActive() || section != m_query.currentRow())
        return {};
    // The row indicator: the current row, and whether it is being edited or added.
    switch (m_query.state()) {
    case Query::State::Insert:
        return u"*"_s;
    case Query::State::Edit:
        return u"I"_s;
    default:
        return u"▶"_s;
    }
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // A cell is editable only after setEditable(true), and only while the query reports itself
    // updatable.
    if (m_editable && index.isValid() && m_query.isUpdatable())
        result |= Qt::ItemIsEditable;
    return result;
}

QString QueryTableModel::refusal(int column, const QString& text) const
{
    const GridColumn& shown = m_columns.at(column);
    // An empty text is always accepted; setCellText turns it into null.
    if (text.isEmpty())
        return {};
    if (shown.value == GridColumn::Value::Number && !IsFloat(text))
        return u"“%1”必须填写数字，“%2”不是数字，请重新录入。"_s.arg(shown.title, text);
    if (shown.value == GridColumn::Value::Date && !QDate::fromString(text, Qt::ISODate).isValid())
        return u"“%1”必须填写日期，格式如 2026-01-31，“%2”不是日期，请重新录入。"_s.arg(shown.title, text);
    return {};
}

void QueryTableModel::setCellText(const QModelIndex& index, const QString& text)
{
    // An unchanged text stops here, so merely leaving an untouched cell neither moves the query's
    // current row nor sets a value.
    if (!index.isValid() || !m_editable ||
        VariantToText(m_query.value(index.row(), fieldOf(index.column()))) == text)
        return;
    const GridColumn& column = m_columns.at(index.column());
    QVariant value;
    if (!text.isEmpty()) {
        switch (column.value) {
        case GridColumn::Value::Number:
            value = *ReadNumber(text);
            break;
        case GridColumn::Value::Date:
            value = QDate::fromString(text, Qt::ISODate);
            break;
        case GridColumn::Value::Text:
            value = text;
            break;
        }
    }
    // The query's setValue acts on its current row, so the edited row is made current first.
    if (index.row() != m_query.currentRow())
        m_query.setCurrentRow(index.row());
    m_query.setValue(column.fieldName, value);
}
