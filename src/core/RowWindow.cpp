#include "RowWindow.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "SqlFunctions.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Pages kept at once: a screen of rows and some either side of it.
constexpr int KeptPages = 8;
const QString KeyField = u"__key__"_s;

const QRegularExpression& plainSelect()
{
    static const QRegularExpression pattern(
        uR"(^\s*select\s+(.+?)\s+from\s+(.+?)(?:\s+where\s+(.+?))?(\s+order\s+by\s+[^()]+)?\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QString KeysMark = u"@keys@"_s;

// Whether the statement's own level (not a subquery's) groups or folds rows, which keys cannot page.
bool groupsRows(QString sql)
{
    static const QRegularExpression innermost(uR"(\([^()]*\))"_s);
    static const QRegularExpression grouping(
        uR"(\b(sum|max|min|count|avg|total|group_concat)\s*$|\bdistinct\b|\bgroup\s+by\b|\bunion\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // What stood in brackets becomes a bare "()", so an aggregate shows as its name before it.
    for (qsizetype before = -1; before != sql.size();) {
        before = sql.size();
        sql.replace(innermost, u" \x01 "_s);
    }
    for (const QString& piece : sql.split(u'\x01'))
        if (grouping.match(piece.trimmed()).hasMatch())
            return true;
    return false;
}

// The parts of a condition joined by a top-level "and", outside brackets and quotes; nothing when
// it has a top-level "or", whose parts cannot be taken apart.
std::optional<QStringList> conjuncts(const QString& condition)
{
    static const QRegularExpression word(uR"(\G\s+(and|or)\s+)"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (depth != 0 || !c.isSpace())
            continue;
        const QRegularExpressionMatch joiner = word.match(condition, i);
        if (!joiner.hasMatch())
            continue;
        if (joiner.captured(1).compare(u"or"_s, Qt::CaseInsensitive) == 0)
            return std::nullopt;
        parts << condition.mid(start, i - start);
        i = joiner.capturedEnd() - 1;
        start = joiner.capturedEnd();
    }
    parts << condition.mid(start);
    return parts;
}

// Of a condition, the columns it sets equal: the join of tables listed with commas. What else it
// says only chose the rows. Nothing when it cannot be taken apart.
std::optional<QString> joinConditions(const QString& condition)
{
    static const QRegularExpression columnsEqual(uR"(^\s*[\w.\[\]"]+\s*=\s*[\w.\[\]"]+\s*$)"_s);
    static const QRegularExpression literal(uR"(^\s*[\d.]+\s*$|=\s*[\d.]+\s*$|^\s*(true|false)\b)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const std::optional<QStringList> parts = conjuncts(condition);
    if (!parts)
        return std::nullopt;
    QStringList joins;
    for (const QString& part : *parts)
        if (columnsEqual.match(part).hasMatch() && !literal.match(part).hasMatch())
            joins << part.trimmed();
    return joins.join(u" and "_s);
}

// The columns of an order that runs one way, by which a run of keys goes on after the last one.
struct OrderColumns
{
    QStringList names;
    bool descending = false;
};

std::optional<OrderColumns> orderColumns(const QString& order)
{
    static const QRegularExpression orderBy(uR"(^\s*order\s+by\s+(.+?)\s*$)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(uR"(^\s*([\w.\[\]"]+)(?:\s+(asc|desc))?\s*$)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch clause = orderBy.match(order);
    if (!clause.hasMatch())
        return std::nullopt;
    OrderColumns columns;
    const QStringList parts = clause.captured(1).split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRegularExpressionMatch part = column.match(parts[i]);
        if (!part.hasMatch())
            return std::nullopt;
        const bool descending = part.captured(2).compare(u"desc"_s, Qt::CaseInsensitive) == 0;
        if (i > 0 && descending != columns.descending)
            return std::nullopt;
        columns.descending = descending;
        columns.names << part.captured(1);
    }
    return columns;
}

// Keys written as decimal numbers between commas.
void appendKeys(QVector<qint64>& keys, QStringView text)
{
    keys.reserve(keys.size() + text.count(u',') + 1);
    qint64 key = 0;
    bool negative = false;
    bool inKey = false;
    for (const QChar c : text) {
        if (c == u',') {
            keys.append(negative ? -key : key);
            key = 0;
            negative = false;
            inKey = false;
        } else if (c == u'-') {
            negative = true;
        } else {
            key = key * 10 + (c.unicode() - u'0');
            inKey = true;
        }
    }
    if (inKey)
        keys.append(negative ? -key : key);
}

QSqlQuery run(const QSqlDatabase& database, const QString& sql, const QVariantList& params)
{
    QSqlQuery statement(database);
    statement.setForwardOnly(true);
    bool ok = statement.prepare(sql);
    if (ok) {
        for (const QVariant& param : params)
            statement.addBindValue(param);
        ok = statement.exec();
    }
    if (!ok)
        ThrowDatabaseError(u"数据库查询失败"_s, statement.lastError());
    return statement;
}

QVariant fromSql(const QVariant& value)
{
    return value.isNull() ? QVariant() : value;
}

// The key pass steps the library directly: a million rows through QVariant cost more than reading them.
class KeyPass
{
public:
    KeyPass(const QSqlDatabase& database, const QString& sql, const QVariantList& params)
    {
        m_db = SqliteHandleOf(database);
        if (!m_db)
            throw QirvoError(u"数据库驱动不是 SQLite，无法继续。"_s);
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& value = params[i];
            int bound = SQLITE_OK;
            if (!value.isValid() || value.isNull()) {
                bound = sqlite3_bind_null(m_statement, i + 1);
            } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
                bound = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
            } else if (value.typeId() == QMetaType::Double) {
                bound = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
            } else {
                const QByteArray text = value.toString().toUtf8();
                bound = sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()),
                                          SQLITE_TRANSIENT);
            }
            if (bound != SQLITE_OK)
                fail();
        }
    }
    ~KeyPass() { sqlite3_finalize(m_statement); }
    KeyPass(const KeyPass&) = delete;
    KeyPass& operator=(const KeyPass&) = delete;

    bool next()
    {
        const int step = sqlite3_step(m_statement);
        if (step == SQLITE_ROW)
            return true;
        if (step != SQLITE_DONE)
            fail();
        return false;
    }
    qint64 key() const { return sqlite3_column_int64(m_statement, 0); }
    // Empty values count as nothing.
    double number(int column) const
    {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL
                   ? 0.0
                   : sqlite3_column_double(m_statement, column);
    }

private:
    [[noreturn]] void fail() const
    {
        const int code = sqlite3_extended_errcode(m_db);
        ThrowDatabaseError(u"数据库查询失败"_s, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)),
                                                          QSqlError::StatementError, QString::number(code)));
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

std::unique_ptr<RowWindow> RowWindow::open(const QSqlDatabase& database, const SqlDialect& dialect,
                                           const QString& sql, const QVariantList& params,
                                           const QString& keyColumn, const QStringList& totalledFields,
                                           int pageRows, KeyReading keyReading)
{
    const QRegularExpressionMatch parts = plainSelect().match(sql);
    if (!parts.hasMatch() || groupsRows(sql))
        return nullptr;
    const QString selectList = parts.captured(1);
    const QString tables = parts.captured(2);
    const QString condition = parts.captured(3);
    const QString order = parts.captured(4);
    const QString where = condition.isEmpty() ? QString() : u" where (%1)"_s.arg(condition);

    std::unique_ptr<RowWindow> window(new RowWindow);
    window->m_database = database;
    window->m_pageRows = std::max(1, pageRows);
    // The keys come from the condition, so a page is read by its keys and the tables' join alone:
    // the rest of the condition (for a worker's search, a walk over the roster's names) runs once,
    // not again for every page.
    const std::optional<QString> joins =
        (selectList + tables).contains(u'?') ? std::nullopt : joinConditions(condition);
    if (joins) {
        window->m_fetchSql = dialect.translate(u"select %1 as %2, %3 from %4 where %5%1 in (%6)"_s.arg(
            keyColumn, KeyField, selectList, tables, joins->isEmpty() ? QString() : *joins + u" and "_s,
            KeysMark));
    } else {
        window->m_params = params;
        window->m_fetchSql = dialect.translate(u"select %1 as %2, %3 from %4%5%6 %1 in (%7)"_s.arg(
            keyColumn, KeyField, selectList, tables, where, condition.isEmpty() ? u" where"_s : u" and"_s,
            KeysMark));
    }

    // The keys in the result's order, and the totals of the same rows.
    QVector<double> sums(totalledFields.size(), 0.0);
    // Unless told, the server's rows come in any order.
    const QString keyOrder = order.isEmpty() && dialect.isServer() ? u" order by "_s + keyColumn : order;
    // One row over all the rows: the given column, then the totalled fields' sums, kept.
    const auto summed = [&](const QString& first) {
        QStringList columns{first};
        for (const QString& field : totalledFields)
            columns << u"sum(%1)"_s.arg(field);
        QSqlQuery row = run(
            database, dialect.translate(u"select %1 from %2%3"_s.arg(columns.join(u", "_s), tables, where)),
            params);
        if (row.next())
            for (int i = 0; i < sums.size(); ++i)
                sums[i] = row.value(i + 1).toDouble();
        return row;
    };
    if (keyReading == KeyReading::AsNeeded) {
        // The count and sums at once; the keys from the top as the rows are reached.
        if (const QSqlQuery counted = summed(u"count(*)"_s); counted.isValid())
            window->m_size = counted.value(0).toInt();
        window->m_keyParams = params;
        window->m_keysRead = false;
        // A run goes on after the last key read, by the order's own columns, so lines added at the
        // top meanwhile (the log grows while it is read) neither repeat nor hide a row. An order
        // that cannot be continued so is read by place.
        const std::optional<OrderColumns> ordered = orderColumns(keyOrder);
        // The key among the order's columns makes their values name one row.
        if (ordered && ordered->names.contains(keyColumn, Qt::CaseInsensitive)) {
            const QString after =
                u"(%1) %2 (%3)"_s.arg(ordered->names.join(u", "_s), ordered->descending ? u"<"_s : u">"_s,
                                      QStringList(ordered->names.size(), u"?"_s).join(u", "_s));
            const QString selected = keyColumn + u", "_s + ordered->names.join(u", "_s);
            window->m_keysSql =
                dialect.translate(u"select %1 from %2%3%4"_s.arg(selected, tables, where, keyOrder));
            window->m_keysAfterSql = dialect.translate(u"select %1 from %2%3%4%5"_s.arg(
                selected, tables, where.isEmpty() ? u" where "_s : where + u" and "_s, after, keyOrder));
        } else {
            window->m_keysSql =
                dialect.translate(u"select %1 from %2%3%4"_s.arg(keyColumn, tables, where, keyOrder));
        }
    } else if (dialect.isServer()) {
        // One row from the server: the keys in order as one text, and the sums. A row a key
        // through the driver costs several times what the server itself spends on them.
        if (const QSqlQuery keys =
                summed(u"array_to_string(array_agg(%1%2), ',')"_s.arg(keyColumn, keyOrder));
            keys.isValid())
            appendKeys(window->m_keys, keys.value(0).toString());
    } else {
        // The file's keys are read through SQLite itself, the sums in the same pass: a million of
        // them in a fraction of the time. The file gives rows in the order they were added.
        QStringList keyPass{keyColumn};
        for (const QString& field : totalledFields)
            keyPass << field;
        KeyPass keys(
            database,
            dialect.translate(u"select %1 from %2%3%4"_s.arg(keyPass.join(u", "_s), tables, where, order)),
            params);
        while (keys.next()) {
            window->m_keys.append(keys.key());
            for (int i = 0; i < sums.size(); ++i)
                sums[i] += keys.number(i + 1);
        }
    }
    if (keyReading == KeyReading::AllAtOnce)
        window->m_size = int(window->m_keys.size());
    for (int i = 0; i < sums.size(); ++i)
        window->m_totals.insert(totalledFields[i].toLower(), sums[i]);

    // The first run of keys at once: the list stands as it was when opened, whatever comes meanwhile.
    if (keyReading == KeyReading::AsNeeded)
        window->readKeysTo(0);

    // The fields as the full statement names them, from a fetch of no row.
    const QSqlRecord record =
        run(database, QString(window->m_fetchSql).replace(KeysMark, u"null"_s), window->m_params).record();
    for (int i = 1; i < record.count(); ++i)
        window->m_fields << record.fieldName(i);
    return window;
}

qint64 RowWindow::key(int row) const
{
    readKeysTo(row);
    // A row gone since the count has no key.
    return m_keys.value(row, 0);
}

void RowWindow::readKeysTo(int row) const
{
    // Runs that double, so reaching the last of a million rows reads about twice their keys; the
    // first is a few screens.
    while (!m_keysRead && row >= m_keys.size()) {
        const int length = std::max<int>(4 * m_pageRows, int(m_keys.size()));
        const QString limit = u" limit %1"_s.arg(length);
        QSqlQuery keys =
            m_keysAfterSql.isEmpty()
                ? run(m_database, m_keysSql + limit + u" offset %1"_s.arg(m_keys.size()), m_keyParams)
            : m_lastOrderValues.isEmpty()
                ? run(m_database, m_keysSql + limit, m_keyParams)
                : run(m_database, m_keysAfterSql + limit, m_keyParams + m_lastOrderValues);
        const int orderValues = m_keysAfterSql.isEmpty() ? 0 : keys.record().count() - 1;
        int read = 0;
        while (keys.next()) {
            m_keys.append(keys.value(0).toLongLong());
            ++read;
            if (orderValues > 0 && read == length) {
                m_lastOrderValues.clear();
                for (int i = 1; i <= orderValues; ++i)
                    m_lastOrderValues << keys.value(i);
            }
        }
        m_keysRead = read < length;
    }
}

const QVector<QVariant>& RowWindow::values(int row) const
{
    const int page = row / m_pageRows;
    if (!m_pages.contains(page))
        fetchPage(page);
    m_recentPages.removeOne(page);
    m_recentPages.prepend(page);
    return m_pages[page][row % m_pageRows];
}

void RowWindow::fetchPage(int page) const
{
    // Pages are read while the list is drawn.
    const ShortLockWait briefly(m_database);
    const int first = page * m_pageRows;
    const int count = std::min(m_pageRows, size() - first);
    readKeysTo(first + count - 1);
    // Rows gone since the count keep empty values.
    const int keyed = std::clamp(int(m_keys.size()) - first, 0, count);
    QStringList marks{u"null"_s};
    QVariantList params = m_params;
    QHash<qint64, int> places;
    for (int i = 0; i < keyed; ++i) {
        marks << u"?"_s;
        params << m_keys[first + i];
        places.insert(m_keys[first + i], i);
    }
    QSqlQuery rows = run(m_database, QString(m_fetchSql).replace(KeysMark, marks.join(u',')), params);
    QVector<QVector<QVariant>> values(count, QVector<QVariant>(m_fields.size()));
    while (rows.next()) {
        const auto place = places.constFind(rows.value(0).toLongLong());
        if (place == places.constEnd())
            continue;
        QVector<QVariant>& row = values[*place];
        for (int i = 0; i < m_fields.size(); ++i)
            row[i] = fromSql(rows.value(i + 1));
    }
    if (rows.lastError().isValid())
        ThrowDatabaseError(u"数据库查询失败"_s, rows.lastError());
    while (m_recentPages.size() >= KeptPages)
        m_pages.remove(m_recentPages.takeLast());
    m_pages.insert(page, std::move(values));
}

void RowWindow::removeAt(int row)
{
    const QVector<QVariant> removed = values(row);
    for (int field = 0; field < m_fields.size(); ++field) {
        const auto total = m_totals.find(m_fields[field].toLower());
        if (total != m_totals.end() && removed.value(field).isValid())
            *total -= removed.value(field).toDouble();
    }
    if (row < m_keys.size())
        m_keys.remove(row);
    --m_size;
    // The rows after it moved up: every page from here on is read again when asked for.
    m_pages.clear();
    m_recentPages.clear();
}

std::optional<double> RowWindow::total(const QString& field) const
{
    const auto found = m_totals.constFind(field.toLower());
    if (found == m_totals.constEnd())
        return std::nullopt;
    return *found;
}
