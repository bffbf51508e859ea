#include "RowWindow.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "SqlValues.h"
#include "SqliteHandle.h"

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

// The condition without the parts that always hold ("0=0", which lists put first so that every
// choice can begin with "and"): SQLite counts a table's rows without visiting them only when
// nothing is asked of them.
QString withoutTruths(const QString& condition)
{
    static const QRegularExpression truth(uR"(^\s*(\d+)\s*=\s*\1\s*$)"_s);
    const std::optional<QStringList> parts = conjuncts(condition);
    if (!parts)
        return condition;
    QStringList kept;
    for (const QString& part : *parts)
        if (!truth.match(part).hasMatch())
            kept << part.trimmed();
    return kept.join(u" and "_s);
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

// Whether the order names the column among its own, so that it names one row.
bool orderNames(const QString& order, const QString& column)
{
    return QRegularExpression(uR"([\s,.\["]%1([\s,\]"]|$))"_s.arg(QRegularExpression::escape(column)),
                              QRegularExpression::CaseInsensitiveOption)
        .match(order)
        .hasMatch();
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

// A statement the connection keeps prepared, run and finished once read: unfinished, it would
// hold the file's read lock.
class KeptRows
{
public:
    KeptRows(Connection& connection, const QString& sql, const QVariantList& params)
        : m_rows(connection.execKept(sql, params))
    {
        if (!m_rows.isActive())
            ThrowDatabaseError(u"数据库查询失败"_s, m_rows.lastError());
    }
    ~KeptRows() { m_rows.finish(); }
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

    QSqlQuery* operator->() const { return &m_rows; }

private:
    QSqlQuery& m_rows;
};

// The file's passes step the library directly: a million keys through QVariant cost more than
// reading them, and a page's values are made once, not once by the driver and again here.
class FilePass
{
public:
    FilePass(const QSqlDatabase& database, const QString& sql, const QVariantList& params)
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
    ~FilePass() { sqlite3_finalize(m_statement); }
    FilePass(const FilePass&) = delete;
    FilePass& operator=(const FilePass&) = delete;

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
    // The value as the Qt driver gives it, an empty one for NULL.
    QVariant value(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return {};
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
        default:
            return QString(static_cast<const QChar*>(sqlite3_column_text16(m_statement, column)),
                           sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
        }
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

std::unique_ptr<RowWindow> RowWindow::open(Connection& connection, const QString& sql,
                                           const QVariantList& params, const QString& keyColumn,
                                           const QStringList& totalledFields, int pageRows,
                                           KeyReading keyReading)
{
    const QRegularExpressionMatch parts = plainSelect().match(sql);
    if (!parts.hasMatch() || groupsRows(sql))
        return nullptr;
    const QString selectList = parts.captured(1);
    const QString tables = parts.captured(2);
    const QString condition = withoutTruths(parts.captured(3));
    const QString order = parts.captured(4);
    const QString where = condition.isEmpty() ? QString() : u" where (%1)"_s.arg(condition);

    const QSqlDatabase& database = connection.database();
    const SqlDialect& dialect = connection.dialect();
    std::unique_ptr<RowWindow> window(new RowWindow);
    window->m_connection = &connection;
    window->m_pageRows = std::max(1, pageRows);
    // A page's keys go in one statement whatever the page, kept prepared by the connection: the
    // server takes them as one array, the file as a page's worth of places, the unused ones empty.
    const QString keyMarks = dialect.isServer()
                                 ? u"= any(?)"_s
                                 : u"in (%1)"_s.arg(QStringList(window->m_pageRows, u"?"_s).join(u','));
    // The keys come from the condition, so a page is read by its keys and the tables' join alone:
    // the rest of the condition (for a worker's search, a walk over the roster's names) runs once,
    // not again for every page.
    const std::optional<QString> joins =
        (selectList + tables).contains(u'?') ? std::nullopt : joinConditions(condition);
    if (joins) {
        window->m_fetchSql = dialect.translate(u"select %1 as %2, %3 from %4 where %5%1 %6"_s.arg(
            keyColumn, KeyField, selectList, tables, joins->isEmpty() ? QString() : *joins + u" and "_s,
            keyMarks));
    } else {
        window->m_params = params;
        window->m_fetchSql = dialect.translate(u"select %1 as %2, %3 from %4%5%6 %1 %7"_s.arg(
            keyColumn, KeyField, selectList, tables, where, condition.isEmpty() ? u" where"_s : u" and"_s,
            keyMarks));
    }

    // The keys in the result's order, and the totals of the same rows.
    QVector<double> sums(totalledFields.size(), 0.0);
    // Unless told, the server's rows come in any order; rows alike in the order come by their key,
    // so that every statement reading the keys reads them in one order.
    const QString keyOrder =
        order.isEmpty()
            ? (dialect.isServer() ? u" order by "_s + keyColumn : QString())
            : (orderNames(order, keyColumn)
                   ? order
                   : order + u", "_s + keyColumn +
                         (order.trimmed().endsWith(u"desc"_s, Qt::CaseInsensitive) ? u" desc"_s : QString()));
    // The count and sums from the server, which computes them in parallel: for a list read as
    // needed, and for a long list on the server, whose keys it would send in order one at a time.
    // Newer rows have greater keys: a list that stands as it was opened reads no key past the
    // greatest when it opened.
    const auto count = [&](bool upToNewest) {
        QStringList columns{u"count(*)"_s, upToNewest ? u"max(%1)"_s.arg(keyColumn) : u"null"_s};
        for (const QString& field : totalledFields)
            columns << u"sum(%1)"_s.arg(field);
        const KeptRows counted(
            connection, dialect.translate(u"select %1 from %2%3"_s.arg(columns.join(u", "_s), tables, where)),
            params);
        window->m_keyParams = params;
        if (!counted->next())
            return;
        window->m_size = counted->value(0).toInt();
        if (upToNewest)
            window->m_keyParams << counted->value(1);
        for (int i = 0; i < sums.size(); ++i)
            sums[i] = counted->value(i + 2).toDouble();
    };
    if (keyReading == KeyReading::AllAtOnce) {
        // The first screens' keys with their totals; a list no longer is whole with them. A longer
        // one is counted, and the rest of its keys read in one go when a row past them is reached:
        // as one text from the server, whose rows come sorted from below (where an index may hold
        // them in order; an ordered subquery is kept whole, so the aggregate reads them as sorted).
        const int firstRun = 4 * window->m_pageRows;
        const QString keysAndTotals = QStringList(QStringList{keyColumn} + totalledFields).join(u", "_s);
        const QString firstSql =
            dialect.translate(u"select %1 from %2%3%4"_s.arg(keysAndTotals, tables, where, keyOrder));
        // In an order that names one row, every later read puts a row where the first run did: it
        // brings the first screens' values too, and a list no longer needs no other statement.
        const bool withValues = !keyOrder.isEmpty() && !selectList.contains(u'?');
        const KeptRows first(connection,
                             (withValues ? dialect.translate(u"select %1, %2 from %3%4%5"_s.arg(
                                               keysAndTotals, selectList, tables, where, keyOrder))
                                         : firstSql) +
                                 u" limit %1"_s.arg(firstRun + 1),
                             params);
        const int valuesFrom = 1 + int(totalledFields.size());
        const int columns = withValues ? first->record().count() : 0;
        QVector<QVector<QVariant>> values;
        while (first->next() && window->m_keys.size() < firstRun) {
            window->m_keys.append(first->value(0).toLongLong());
            for (int i = 0; i < sums.size(); ++i)
                sums[i] += first->value(i + 1).toDouble();
            if (withValues) {
                QVector<QVariant> row(columns - valuesFrom);
                for (int i = 0; i < row.size(); ++i)
                    row[i] = FromSqlValue(first->value(valuesFrom + i));
                values << row;
            }
        }
        if (withValues)
            window->keepPages(std::move(values));
        window->m_size = int(window->m_keys.size());
        if (first->isValid()) {
            sums.fill(0.0);
            count(true);
            window->m_keysRead = false;
            const QString upToNewest =
                (where.isEmpty() ? u" where "_s : where + u" and "_s) + keyColumn + u" <= ?"_s;
            // A jump to the end reads the last keys by the order turned round, where it can be.
            if (const std::optional<OrderColumns> ordered = orderColumns(keyOrder)) {
                QStringList turned;
                for (const QString& name : ordered->names)
                    turned << name + (ordered->descending ? u" asc"_s : u" desc"_s);
                window->m_tailKeysSql =
                    dialect.translate(u"select %1 from %2%3 order by %4 limit ? offset ?"_s.arg(
                        keyColumn, tables, upToNewest, turned.join(u", "_s)));
            }
            // The file reads them by the first run's own statement, lest another plan give
            // another order, and passes over newer keys itself.
            window->m_allKeysSql =
                dialect.isServer()
                    ? dialect.translate(
                          u"select string_agg(cast(%1 as text), ',') from (select %2 as %1 from %3%4%5) as ordered"_s
                              .arg(KeyField, keyColumn, tables, upToNewest, keyOrder))
                    : firstSql;
        }
    } else {
        count(false);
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
    }
    for (int i = 0; i < sums.size(); ++i)
        window->m_totals.insert(totalledFields[i].toLower(), sums[i]);

    // The first run of keys at once: the list stands as it was when opened, whatever comes meanwhile.
    if (keyReading == KeyReading::AsNeeded)
        window->readKeysTo(0);

    // The fields as the full statement names them, from a fetch of no row.
    const QSqlRecord record = KeptRows(connection, window->m_fetchSql, window->fetchParams({}))->record();
    for (int i = 1; i < record.count(); ++i)
        window->m_fields << record.fieldName(i);
    return window;
}

qint64 RowWindow::key(int row) const
{
    readKeysTo(row);
    return keyAt(row);
}

qint64 RowWindow::keyAt(int row) const
{
    if (row < m_keys.size())
        return m_keys[row];
    const int fromEnd = m_size - 1 - row;
    // A row gone since the count has no key.
    return fromEnd >= 0 && fromEnd < m_tailKeys.size() ? m_tailKeys[fromEnd] : 0;
}

bool RowWindow::keyKnown(int row) const
{
    return row < m_keys.size() || m_size - 1 - row < m_tailKeys.size();
}

void RowWindow::readKeysTo(int row) const
{
    // Runs that double, so reaching the last of a million rows reads about twice their keys; the
    // first is a few screens.
    while (!m_keysRead && !keyKnown(row)) {
        if (!m_allKeysSql.isEmpty()) {
            // Near the end of a long list, by runs from there; elsewhere every key at once.
            const int fromEnd = m_size - 1 - row;
            if (!m_tailKeysSql.isEmpty() && fromEnd < m_size / 4 &&
                fromEnd < 2 * std::max<int>(4 * m_pageRows, int(m_tailKeys.size()))) {
                readTailKeys(fromEnd);
                continue;
            }
            readAllKeys();
            break;
        }
        const int length = std::max<int>(4 * m_pageRows, int(m_keys.size()));
        const bool byPlace = m_keysAfterSql.isEmpty();
        const bool fromTop = byPlace || m_lastOrderValues.isEmpty();
        const KeptRows keys(*m_connection,
                            (fromTop ? m_keysSql : m_keysAfterSql) + u" limit ?"_s +
                                (byPlace ? u" offset ?"_s : QString()),
                            (fromTop ? m_keyParams : m_keyParams + m_lastOrderValues) + QVariantList{length} +
                                (byPlace ? QVariantList{m_keys.size()} : QVariantList()));
        const int orderValues = byPlace ? 0 : keys->record().count() - 1;
        int read = 0;
        while (keys->next()) {
            m_keys.append(keys->value(0).toLongLong());
            ++read;
            if (orderValues > 0 && read == length) {
                m_lastOrderValues.clear();
                for (int i = 1; i <= orderValues; ++i)
                    m_lastOrderValues << keys->value(i);
            }
        }
        m_keysRead = read < length;
    }
}

void RowWindow::readAllKeys() const
{
    QVector<qint64> keys;
    if (m_connection->dialect().isServer()) {
        // As one text: a row a key through the driver costs several times what the server spends.
        const KeptRows all(*m_connection, m_allKeysSql, m_keyParams);
        if (all->next())
            appendKeys(keys, all->value(0).toString());
    } else {
        // Through SQLite itself: a million keys through QVariant cost more than reading them.
        const QVariantList params = m_keyParams.mid(0, m_keyParams.size() - 1);
        const qint64 newest = m_keyParams.last().toLongLong();
        FilePass all(m_connection->database(), m_allKeysSql, params);
        while (all.next())
            if (all.key() <= newest)
                keys.append(all.key());
    }
    // Rows may have gone since the first run: every page is read again by the keys now read.
    m_keys = std::move(keys);
    m_tailKeys.clear();
    m_keysRead = true;
    m_pages.clear();
    m_recentPages.clear();
}

void RowWindow::readTailKeys(int fromEnd) const
{
    const int length =
        std::max<int>({4 * m_pageRows, int(m_tailKeys.size()), fromEnd + 1 - int(m_tailKeys.size())});
    const KeptRows keys(*m_connection, m_tailKeysSql, m_keyParams + QVariantList{length, m_tailKeys.size()});
    int read = 0;
    while (keys->next()) {
        m_tailKeys.append(keys->value(0).toLongLong());
        ++read;
    }
    // Fewer than asked for: rows have gone since the count; every key is read instead.
    if (read < length)
        readAllKeys();
}

void RowWindow::keepPages(QVector<QVector<QVariant>> rows)
{
    for (qsizetype first = 0, page = 0; first < rows.size() && page < KeptPages;
         first += m_pageRows, ++page) {
        m_pages.insert(int(page), rows.mid(first, m_pageRows));
        m_recentPages.append(int(page));
    }
}

const QVector<QVariant>& RowWindow::values(int row) const
{
    const int page = row / m_pageRows;
    // A screen's cells mostly ask for the page asked for last.
    if (m_recentPages.isEmpty() || m_recentPages.first() != page) {
        if (!m_pages.contains(page))
            fetchPage(page);
        m_recentPages.removeOne(page);
        m_recentPages.prepend(page);
    }
    return m_pages[page][row % m_pageRows];
}

QVariantList RowWindow::fetchParams(const QVector<qint64>& keys) const
{
    QVariantList params = m_params;
    if (m_connection->dialect().isServer()) {
        QStringList texts;
        for (const qint64 key : keys)
            texts << QString::number(key);
        params << u"{%1}"_s.arg(texts.join(u','));
    } else {
        for (const qint64 key : keys)
            params << key;
        for (qsizetype unused = keys.size(); unused < m_pageRows; ++unused)
            params << QVariant();
    }
    return params;
}

void RowWindow::fetchPage(int page) const
{
    // Pages are read while the list is drawn.
    const ShortLockWait briefly(m_connection->database());
    const int first = page * m_pageRows;
    const int count = std::min(m_pageRows, size() - first);
    // Both ends: keys read from the top reach the last row, those read from the end the first.
    readKeysTo(first);
    readKeysTo(first + count - 1);
    // Rows gone since the count have no key and keep empty values.
    QVector<qint64> keys;
    QHash<qint64, int> places;
    for (int i = 0; i < count; ++i)
        if (const qint64 key = keyAt(first + i); keyKnown(first + i)) {
            keys << key;
            places.insert(key, i);
        }
    QVector<QVector<QVariant>> values(count, QVector<QVariant>(m_fields.size()));
    const auto rowOf = [&](qint64 key) {
        const auto place = places.constFind(key);
        return place == places.constEnd() ? nullptr : &values[*place];
    };
    if (m_connection->dialect().isServer()) {
        const KeptRows rows(*m_connection, m_fetchSql, fetchParams(keys));
        while (rows->next())
            if (QVector<QVariant>* row = rowOf(rows->value(0).toLongLong()))
                for (int i = 0; i < m_fields.size(); ++i)
                    (*row)[i] = FromSqlValue(rows->value(i + 1));
        if (rows->lastError().isValid())
            ThrowDatabaseError(u"数据库查询失败"_s, rows->lastError());
    } else {
        // Prepared for the page alone: a statement kept past it would keep the file from closing.
        FilePass rows(m_connection->database(), m_fetchSql, fetchParams(keys));
        while (rows.next())
            if (QVector<QVariant>* row = rowOf(rows.key()))
                for (int i = 0; i < m_fields.size(); ++i)
                    (*row)[i] = rows.value(i + 1);
    }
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
    else if (const int fromEnd = m_size - 1 - row; fromEnd < m_tailKeys.size())
        m_tailKeys.remove(fromEnd);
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
