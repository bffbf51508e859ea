/*
 * A dataset over one SQL statement, with a current row, a Browse, Edit or Insert state, an edit
 * buffer, and signals that let a view follow each change. open reads all rows into m_rows, or
 * leaves paging to a RowWindow after setWindowed. When setTableSql named a table, the TableRows in
 * m_writes reads row keys along and writes edits, inserts and deletions by them. Editing runs edit
 * or append/insert, then setValue, then post or cancel; moving off a row posts it first. With
 * cached updates, post and remove only mark rows, and applyUpdates writes them before
 * commitUpdates or cancelUpdates re-reads.
 */
#include "Query.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "RowWindow.h"
#include "SqlValues.h"
#include "TableDefinitions.h"
#include "TableRows.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

const QString Query::ChangedMeanwhile =
    u"保存记录失败：这条记录刚被其他工作站或窗口修改过，您的修改没有保存。"
    u"请重新打开它，看过新的内容后再修改。"_s;

namespace {

// Name of the extra key column that selectWithKeys puts first in a table's read; open reads it as
// the row id and hides it from the fields.
const QString RowIdField = u"__rowid__"_s;

QString describe(const QSqlQuery& statement)
{
    return DescribeDatabaseError(statement.lastError());
}

} // namespace

Query::Query(Connection& connection, QObject* parent) : QObject(parent), m_connection(connection) {}

Query::~Query() = default;

// Stored only; the window is used from the next open on.
void Query::setWindowed(const QString& keyColumn, int pageRows, KeyReading keyReading)
{
    m_windowKey = keyColumn;
    m_pageRows = pageRows;
    m_keyReading = keyReading;
}

std::optional<double> Query::windowTotal(const QString& field) const
{
    // A value only for a windowed list whose RowWindow totalled the field; otherwise nullopt.
    return m_window ? m_window->total(field) : std::nullopt;
}

double Query::total(const QString& field) const
{
    // Walking a paged list's rows would read every page again; its totals came with its keys.
    if (const std::optional<double> fromDatabase = windowTotal(field))
        return *fromDatabase;
    // Example: a column holding 2, null and 3.5 sums to 5.5, because invalid cells are skipped. An
    // unknown field or a closed dataset gives 0.
    const int column = isActive() ? fieldIndex(field) : -1;
    double sum = 0;
    for (int row = 0; column >= 0 && row < recordCount(); ++row) {
        const QVariant cell = value(row, column);
        if (cell.isValid())
            sum += cell.toDouble();
    }
    return sum;
}

bool Query::openWindow()
{
    std::unique_ptr<RowWindow> window;
    try {
        QVariantList params;
        for (const QVariant& param : std::as_const(m_params))
            params << ToSqlValue(param);
        // "rowid", in any letter case, means the table's own row key, and the dialect supplies its
        // name for the table.
        const bool byRow = m_windowKey.compare(u"rowid"_s, Qt::CaseInsensitive) == 0;
        // Rows are numbered only in a table the dataset was opened with; anything else is read whole.
        if (byRow && m_table.isEmpty())
            return false;
        if (!m_table.isEmpty())
            m_writes.emplace(m_connection, m_table, m_sql);
        const QString key = byRow ? m_connection.dialect().rowKey(m_table) : m_windowKey;
        window =
            RowWindow::open(m_connection, m_sql, params, key, m_totalledFields, m_pageRows, m_keyReading);
    } catch (const QirvoError& error) {
        m_lastError = error.message();
        throw;
    }
    // When RowWindow::open gives no window, open falls back to reading the whole list.
    if (!window)
        return false;
    emit aboutToReset();
    m_fields = window->fields();
    m_window = std::move(window);
    // An empty result leaves no current row and eof set; otherwise the first row is current.
    m_current = m_window->size() == 0 ? -1 : 0;
    m_eof = m_window->size() == 0;
    setState(State::Browse);
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

// Forgets the table, so a plain statement is read-only until setTableSql names one again.
void Query::setSql(const QString& sql, const QVariantList& params)
{
    close();
    m_sql = sql;
    m_params = params;
    m_table.clear();
}

void Query::setTableSql(const QString& table, const QString& sql, const QVariantList& params)
{
    setSql(sql, params);
    // Set after setSql, because setSql clears it.
    m_table = table;
}

void Query::open()
{
    close();
    m_lastError.clear();
    if (!m_windowKey.isEmpty() && openWindow())
        return;

    const SqlDialect& dialect = m_connection.dialect();
    QString statementText = m_sql;
    if (!m_table.isEmpty()) {
        try {
            // Throws before any statement runs when the table cannot be written through, and keeps
            // the message for requireActive.
            m_writes.emplace(m_connection, m_table, m_sql);
        } catch (const QirvoError& refusal) {
            m_lastError = refusal.message();
            throw;
        }
        statementText = m_writes->selectWithKeys(RowIdField);
    }

    QSqlQuery statement(m_connection.database());
    // Forward-only, since the rows are copied out in a single pass.
    statement.setForwardOnly(true);
    if (!statement.prepare(dialect.translate(statementText)) ||
        (BindAll(statement, m_params), !statement.exec())) {
        m_lastError = describe(statement);
        ThrowDatabaseError(u"数据库查询失败"_s, statement.lastError());
    }

    const QSqlRecord record = statement.record();
    // With a table, the row key comes first as column 0 and is not one of the fields.
    const int firstField = m_writes ? 1 : 0;
    QStringList fields;
    QList<int> shown;
    for (int i = firstField; i < record.count(); ++i) {
        // The server's row number of a table without a key is no field of the table.
        if (record.fieldName(i) == ServerRowColumn)
            continue;
        fields << record.fieldName(i);
        shown << i;
    }
    QVector<Row> rows;
    while (statement.next()) {
        Row row;
        row.values.reserve(fields.size());
        if (firstField == 1)
            row.rowId = statement.value(0).toLongLong();
        for (int i : std::as_const(shown))
            row.values.append(FromSqlValue(statement.value(i)));
        // A copy of the values as read, kept as what a later update expects the database still to
        // hold.
        row.loaded = row.values;
        rows.append(std::move(row));
    }
    // A failure while stepping through the rows throws too, so a partly read list never passes as
    // complete.
    if (statement.lastError().isValid()) {
        m_lastError = describe(statement);
        ThrowDatabaseError(u"数据库查询失败"_s, statement.lastError());
    }

    // The view is warned before the rows are replaced and told afterwards, along with the new
    // current row.
    emit aboutToReset();
    m_fields = fields;
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit reset();
    emit currentRowChanged(m_current);
}

int Query::execute()
{
    // The dataset is closed first, so it holds no rows after execute.
    close();
    m_lastError.clear();
    try {
        refuseUnstorableTexts(m_params);
    } catch (const QirvoError& refusal) {
        m_lastError = refusal.message();
        throw;
    }
    QSqlQuery& statement = m_connection.execKept(m_connection.dialect().translate(m_sql), m_params);
    if (statement.lastError().isValid()) {
        m_lastError = describe(statement);
        ThrowDatabaseError(u"数据库操作失败"_s, statement.lastError());
    }
    // The count is read before finish releases the kept statement.
    const int changed = statement.numRowsAffected();
    statement.finish();
    return changed;
}

void Query::refuseUnstorableTexts(const QVariantList& values)
{
    for (const QVariant& value : values) {
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
        if (text.size() > LongestText)
            throw QirvoError(u"输入的文字太长：有一项共 %1 个字，每一项最多只能保存 %2 个字，没有保存。"
                             u"请删减后再保存。"_s.arg(text.size())
                                 .arg(LongestText));
        // Other_Control includes tab and line feed, so text with line breaks is refused as well.
        for (const QChar character : text)
            if (character.category() == QChar::Other_Control)
                throw QirvoError(u"输入的文字中有看不见的控制字符（可能是从别处粘贴来的），没有保存。"
                                 u"请删除这些字符后再保存。"_s);
    }
}

void Query::close()
{
    // Deletions queued for cached updates are dropped even when the dataset is already closed.
    m_deletedRowIds.clear();
    if (m_state == State::Inactive)
        return;
    emit aboutToReset();
    m_writes.reset();
    m_fields.clear();
    m_rows.clear();
    m_window.reset();
    m_current = -1;
    m_eof = true;
    m_buffer.clear();
    m_modifiedColumns.clear();
    m_defaultColumns.clear();
    setState(State::Inactive);
    emit reset();
}

void Query::requireActive() const
{
    if (m_state == State::Inactive) {
        // The cause comes first: it is what the clerk can act on.
        if (!m_lastError.isEmpty())
            throw QirvoError(u"%1\n（数据没有读出来，无法对已关闭的数据集执行此操作。）"_s.arg(m_lastError));
        throw QirvoError(u"无法对已关闭的数据集执行此操作。"_s);
    }
}

// Editing and adding need the rows held whole; a windowed list only shows and removes them.
void Query::requireWhole() const
{
    if (m_window)
        throw QirvoError(u"该列表只能查看和删除记录，不能在这里修改。"_s);
}

void Query::requireUpdatable() const
{
    requireActive();
    if (m_table.isEmpty())
        throw QirvoError(u"该数据集是只读的，不能修改。"_s);
}

int Query::recordCount() const
{
    requireActive();
    return m_window ? m_window->size() : int(m_rows.size());
}

bool Query::eof() const
{
    requireActive();
    return m_eof;
}

int Query::currentRow() const
{
    requireActive();
    return m_current;
}

void Query::setCurrentRow(int row)
{
    requireActive();
    // Out-of-range rows are ignored. The current row is ignored too, unless eof is set, in which
    // case choosing it clears eof.
    if (row < 0 || row >= recordCount() || (row == m_current && !m_eof))
        return;
    if (m_state != State::Browse) {
        // Leaving an untouched new row drops it, and when it sat above the target the target moves
        // up one. Example: a blank row inserted at 2, then a move to 5, lands on what is now row
        // 4.
        const bool dropsRowAbove = m_state == State::Insert && m_modifiedColumns.isEmpty() && m_current < row;
        checkBrowseMode();
        if (dropsRowAbove)
            --row;
    }
    m_current = row;
    m_eof = false;
    emit currentRowChanged(m_current);
}

void Query::first()
{
    requireActive();
    if (recordCount() == 0)
        return;
    setCurrentRow(0);
}

void Query::next()
{
    requireActive();
    // The current row is posted or dropped before moving; at the last row only eof is set and the
    // current row stays.
    checkBrowseMode();
    if (m_current + 1 < recordCount())
        setCurrentRow(m_current + 1);
    else
        m_eof = true;
}

void Query::last()
{
    requireActive();
    if (recordCount() == 0)
        return;
    setCurrentRow(recordCount() - 1);
}

int Query::fieldIndex(const QString& field) const
{
    // Case-insensitive, and the first match wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::column(const QString& field) const
{
    requireActive();
    const int index = fieldIndex(field);
    if (index < 0)
        throw QirvoError(u"数据集中没有字段“%1”。"_s.arg(field));
    return index;
}

QVariant Query::value(const QString& field) const
{
    const int index = column(field);
    // Outside Browse the buffer answers, so typed values show before they are posted.
    if (m_state != State::Browse)
        return m_buffer.value(index);
    if (m_current < 0)
        return {};
    return m_window ? m_window->values(m_current).value(index) : m_rows[m_current].values.value(index);
}

QVariant Query::value(int row, int column) const
{
    if (m_window)
        return row >= 0 && row < m_window->size() ? m_window->values(row).value(column) : QVariant();
    if (row < 0 || row >= m_rows.size())
        return {};
    // For the row being edited the buffer answers, as in value(field).
    if (row == m_current && m_state != State::Browse)
        return m_buffer.value(column);
    return m_rows[row].values.value(column);
}

void Query::edit()
{
    requireUpdatable();
    requireWhole();
    if (m_state != State::Browse)
        return;
    if (m_current < 0)
        throw QirvoError(u"数据集中没有记录，无法编辑。"_s);
    // A hook that throws here refuses the edit and leaves the state at Browse.
    if (m_beforeEdit)
        m_beforeEdit(*this);
    m_buffer = m_rows[m_current].values;
    m_modifiedColumns.clear();
    m_defaultColumns.clear();
    setState(State::Edit);
}

void Query::append()
{
    startInsert(true);
}

void Query::insert()
{
    startInsert(false);
}

void Query::startInsert(bool atEnd)
{
    requireUpdatable();
    requireWhole();
    // The row being edited is posted or dropped before the position is taken, because dropping it
    // shifts the rows. Example: with three rows and row 1 current, insert puts the new row at 1
    // and append puts it at 3.
    checkBrowseMode();
    const int position = atEnd || m_current < 0 ? int(m_rows.size()) : m_current;
    emit aboutToInsertRow(position);
    m_rows.insert(position, Row{-1, QVector<QVariant>(m_fields.size()), Pending::None, {}, {}});
    m_buffer = QVector<QVariant>(m_fields.size());
    m_modifiedColumns.clear();
    m_defaultColumns.clear();
    m_current = position;
    m_eof = false;
    setState(State::Insert);
    if (m_onNewRecord) {
        // Defaults set here are written with the row but do not count as typed changes.
        m_settingDefaults = true;
        // The flag is cleared even when the hook throws, so later setValue calls count as typed.
        try {
            m_onNewRecord(*this);
        } catch (...) {
            m_settingDefaults = false;
            throw;
        }
        m_settingDefaults = false;
    }
    emit rowInserted(position);
    emit currentRowChanged(position);
}

void Query::setValue(const QString& field, const QVariant& value)
{
    const int index = column(field);
    // Setting a value on a browsed row starts an edit, which throws for a read-only or windowed
    // list.
    if (m_state == State::Browse)
        edit();
    m_writes->column(m_fields[index]);
    // A null value is kept as an invalid QVariant, the buffer's form of an empty cell.
    m_buffer[index] = value.isNull() ? QVariant() : value;
    (m_settingDefaults ? m_defaultColumns : m_modifiedColumns).insert(index);
    emit rowChanged(m_current);
}

void Query::post()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    // Views push whatever is still in their editors before the buffer is written.
    emit updateRecordRequested();
    if (m_beforePost)
        m_beforePost(*this);
    Row& row = m_rows[m_current];
    if (m_state == State::Insert) {
        // A new row writes its defaults as well as its typed columns. An edited row writes only
        // the typed ones, and nothing at all when none were typed.
        const QSet<int> columns = m_modifiedColumns + m_defaultColumns;
        if (m_cachedUpdates) {
            row.values = m_buffer;
            row.pending = Pending::Inserted;
            row.changedColumns = columns;
        } else {
            // Written at once and read back under the row id that insertRow returns.
            row = fetchRow(insertRow(m_buffer, columns));
        }
    } else if (!m_modifiedColumns.isEmpty()) {
        if (m_cachedUpdates) {
            row.values = m_buffer;
            if (row.pending == Pending::None)
                row.pending = Pending::Modified;
            // Changed columns gather across several posts until applyUpdates writes them; a row
            // still marked Inserted stays Inserted.
            row.changedColumns += m_modifiedColumns;
        } else {
            updateRow(row, m_buffer, m_modifiedColumns);
            row = fetchRow(row.rowId);
        }
    }
    m_buffer.clear();
    m_modifiedColumns.clear();
    m_defaultColumns.clear();
    setState(State::Browse);
    emit rowChanged(m_current);
}

// The changed columns are written only where they still hold what was read: a value another
// workstation changed meanwhile is never written over blindly.
void Query::updateRow(const Row& row, const QVector<QVariant>& values, const QSet<int>& columns) const
{
    QList<TableRows::Change> changes;
    // A row with no loaded values, such as a cached insert, gives no expected value.
    for (int index : columns)
        changes << TableRows::Change{m_fields[index], values[index],
                                     index < row.loaded.size() ? std::optional(row.loaded[index])
                                                               : std::nullopt};
    m_writes->update(row.rowId, changes);
}

qint64 Query::insertRow(const QVector<QVariant>& values, const QSet<int>& columns) const
{
    QList<TableRows::Change> inserted;
    // A new row has nothing read to compare against, so every change carries no expected value.
    for (int index : columns)
        inserted << TableRows::Change{m_fields[index], values[index], std::nullopt};
    return m_writes->insert(inserted);
}

// Reads a written row back, so that keys and defaults the database assigned show at once.
Query::Row Query::fetchRow(qint64 rowId) const
{
    // A fresh row: nothing pending, no changed columns, and loaded equal to the values read.
    Row row{rowId, m_writes->fetch(rowId, int(m_fields.size())), Pending::None, {}, {}};
    row.loaded = row.values;
    return row;
}

void Query::cancel()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    const State was = m_state;
    m_buffer.clear();
    m_modifiedColumns.clear();
    m_defaultColumns.clear();
    setState(State::Browse);
    // A cancelled new row is taken out of the list; an edited row keeps its stored values and is
    // only repainted.
    if (was == State::Insert) {
        dropCurrentRow();
    } else {
        emit rowChanged(m_current);
    }
}

void Query::remove()
{
    requireUpdatable();
    // Removing a new row is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_current < 0)
        throw QirvoError(u"数据集中没有记录，无法删除。"_s);
    // A windowed list deletes by the row's key at once, whether or not updates are cached.
    if (m_window) {
        m_writes->remove(m_window->key(m_current));
        dropCurrentRow();
        return;
    }
    const Row& row = m_rows[m_current];
    // In cached mode a row that was never written is simply dropped, and any other row is queued
    // for applyUpdates.
    if (!m_cachedUpdates)
        m_writes->remove(row.rowId);
    else if (row.pending != Pending::Inserted)
        m_deletedRowIds << row.rowId;
    m_buffer.clear();
    m_modifiedColumns.clear();
    setState(State::Browse);
    dropCurrentRow();
}

void Query::setCachedUpdates(bool cached)
{
    m_cachedUpdates = cached;
}

bool Query::hasPendingUpdates() const
{
    if (!m_deletedRowIds.isEmpty())
        return true;
    for (const Row& row : m_rows)
        if (row.pending != Pending::None)
            return true;
    return false;
}

void Query::applyUpdates()
{
    requireActive();
    // The row being edited is posted first, so its changes are among those written.
    post();
    // Deletions go first, then inserts and updates in list order. Rows keep their marks until
    // commitUpdates or cancelUpdates reads them again.
    for (qint64 rowId : std::as_const(m_deletedRowIds))
        m_writes->remove(rowId);
    for (const Row& row : std::as_const(m_rows)) {
        if (row.pending == Pending::Inserted)
            insertRow(row.values, row.changedColumns);
        else if (row.pending == Pending::Modified)
            updateRow(row, row.values, row.changedColumns);
    }
}

void Query::commitUpdates()
{
    m_deletedRowIds.clear();
    // Reading again replaces every pending mark with what the database now holds.
    open();
}

void Query::cancelUpdates()
{
    m_deletedRowIds.clear();
    // A closed dataset has no rows to reset.
    if (isActive())
        open();
}

// Leaving a row posts its changes; a new row nothing was typed into is dropped instead.
void Query::checkBrowseMode()
{
    if (m_state != State::Browse)
        emit updateRecordRequested();
    // A new row holding only defaults counts as untouched and is dropped.
    if (m_state == State::Insert && m_modifiedColumns.isEmpty())
        cancel();
    else if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Query::dropCurrentRow()
{
    const int removed = m_current;
    emit aboutToRemoveRow(removed);
    if (m_window)
        m_window->removeAt(removed);
    else
        m_rows.remove(removed);
    // Example: removing row 4 of five leaves row 3 current; removing the only row leaves -1 and
    // sets eof.
    m_current = std::min(removed, recordCount() - 1);
    m_eof = recordCount() == 0;
    emit rowRemoved(removed);
    emit currentRowChanged(m_current);
}

void Query::setState(State state)
{
    // stateChanged fires only when the state really changes.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
