/*
 * Writes single rows of one table for a dataset opened by a plain select of that table. The
 * constructor splits the dataset's statement into its column list and its trailing where or order
 * by text, and refuses any other shape. selectWithKeys rebuilds that statement with the dialect's
 * row key read first; update, insert, remove and fetch then address each row by that key. Every
 * write is a prepared statement that throws QirvoError with the database's message when it fails,
 * and update also requires each column the dataset read to still hold the value it read.
 */
#include "TableRows.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "Query.h"
#include "SqlValues.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The parts of a select from one table: its columns, the table, and what follows (where, order by).
const QRegularExpression& singleTableSelect()
{
    // Group 1 is the column list, ended by the first "from" because it is lazy; group 2 is a bare
    // or bracketed table name; group 3 is nothing, or a where or order by clause. Example: "select
    // a, b from [User] where x=1" gives "a, b", "[User]" and " where x=1". A join or a second
    // table after the name matches nothing.
    static const QRegularExpression pattern(
        uR"(^\s*select\s+(?!distinct\b)(.+?)\s+from\s+(\[[^\]]+\]|\w+)(\s*|\s+(?:where|order\s+by)\b.*)$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression& groupedSelect()
{
    // Aggregates or grouping make a result row stand for no single table row, so the constructor
    // refuses them even when the shape matches.
    static const QRegularExpression pattern(uR"(\b(sum|max|min|count|avg)\s*\(|\bgroup\s+by\b)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& orderedSelect()
{
    static const QRegularExpression pattern(uR"(\border\s+by\b)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString unbracketed(const QString& name)
{
    // Example: "[User]" gives "User"; a name with only one bracket stays as given.
    return name.startsWith(u'[') && name.endsWith(u']') ? name.mid(1, name.size() - 2) : name;
}

QString describe(const QSqlQuery& statement)
{
    return DescribeDatabaseError(statement.lastError());
}

} // namespace

TableRows::TableRows(Connection& connection, const QString& table, const QString& sql)
    : m_connection(connection), m_table(unbracketed(table))
{
    // The table named in the statement must be the dataset's own table, compared without brackets
    // and ignoring case.
    const QRegularExpressionMatch match = singleTableSelect().match(sql);
    if (!match.hasMatch() || groupedSelect().match(sql).hasMatch() ||
        unbracketed(match.captured(2)).compare(m_table, Qt::CaseInsensitive) != 0)
        throw QirvoError(u"数据集的语句不是对表 %1 的简单查询，不能修改它的行。"_s.arg(m_table));
    m_selectList = match.captured(1);
    m_rest = match.captured(3);
}

QString TableRows::selectWithKeys(const QString& keyField) const
{
    const SqlDialect& dialect = m_connection.dialect();
    // Example: on the server with an empty rest, the result ends in " order by " and the row key,
    // so rows come back in key order.
    QString rest = m_rest;
    // The file gives a table's rows in the order they were added; the server, unless told, in any order.
    if (dialect.isServer() && !orderedSelect().match(rest).hasMatch())
        rest += u" order by "_s + dialect.rowKey(m_table);
    // The key is column 0 under the name keyField, so the dataset's own columns start at column 1.
    return u"select %1 as %2, %3 from %4%5"_s.arg(dialect.rowKey(m_table), keyField, m_selectList,
                                                  dialect.table(m_table), rest);
}

QString TableRows::column(const QString& field) const
{
    // The match ignores case and returns the spelling that tableColumns gives.
    for (const QString& name : std::as_const(m_connection.tableColumns(m_table)))
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return name;
    throw QirvoError(u"字段“%1”不是表 %2 的列，不能修改。"_s.arg(field, m_table));
}

void TableRows::update(qint64 key, const QList<Change>& changes) const
{
    const SqlDialect& dialect = m_connection.dialect();
    QStringList assignments;
    QStringList unchanged;
    QVariantList bound;
    QVariantList readBefore;
    for (const Change& change : changes) {
        const QString name = dialect.column(column(change.field));
        assignments << u"%1=?"_s.arg(name);
        bound << ToSqlValue(change.value);
        if (change.read) {
            unchanged << dialect.nullSafeEquals(name);
            readBefore << ToSqlValue(*change.read);
        }
    }
    const QString table = dialect.table(m_table);
    const QString keyColumn = dialect.rowKey(m_table);
    Query::refuseUnstorableTexts(bound);
    QSqlQuery statement(m_connection.database());
    // Placeholders run in this order: the assigned values, then the key, then those of the
    // read-value tests. The BindAll and addBindValue calls below must follow the same order.
    statement.prepare(u"update %1 set %2 where %3=?%4"_s.arg(
        table, assignments.join(u','), keyColumn,
        unchanged.isEmpty() ? QString() : u" and "_s + unchanged.join(u" and "_s)));
    BindAll(statement, bound);
    statement.addBindValue(key);
    BindAll(statement, readBefore);
    if (!statement.exec())
        throw QirvoError(u"保存记录失败：%1"_s.arg(describe(statement)));
    // Exactly one row means the write took. Zero means either the key is gone or a read column
    // changed meanwhile, and the count below tells which.
    if (statement.numRowsAffected() == 1)
        return;
    QSqlQuery stillThere(m_connection.database());
    stillThere.prepare(u"select count(*) from %1 where %2=?"_s.arg(table, keyColumn));
    stillThere.addBindValue(key);
    // A row still there means its read values no longer match. A failed count query also ends in
    // the "no longer in the database" error.
    if (stillThere.exec() && stillThere.next() && stillThere.value(0).toInt() == 1)
        throw QirvoError(Query::ChangedMeanwhile);
    throw QirvoError(u"保存记录失败：该记录已不在数据库中。"_s);
}

qint64 TableRows::insert(const QList<Change>& values) const
{
    const SqlDialect& dialect = m_connection.dialect();
    QStringList names;
    QStringList placeholders;
    QVariantList bound;
    for (const Change& value : values) {
        names << dialect.column(column(value.field));
        placeholders << u"?"_s;
        bound << ToSqlValue(value.value);
    }
    const QString table = dialect.table(m_table);
    // With no values, the new row takes every column's default.
    QString sql = names.isEmpty() ? u"insert into %1 default values"_s.arg(table)
                                  : u"insert into %1 (%2) values (%3)"_s.arg(table, names.join(u','),
                                                                             placeholders.join(u','));
    // The server tells the new row's key only when asked for it.
    if (dialect.isServer())
        sql += u" returning "_s + dialect.rowKey(m_table);
    Query::refuseUnstorableTexts(bound);
    QSqlQuery statement(m_connection.database());
    statement.prepare(sql);
    BindAll(statement, bound);
    if (!statement.exec())
        throw QirvoError(u"保存记录失败：%1"_s.arg(describe(statement)));
    // The server hands the key back as a result row of returning, or -1 if none came; the file
    // gives it as the last insert id.
    if (dialect.isServer())
        return statement.next() ? statement.value(0).toLongLong() : -1;
    return statement.lastInsertId().toLongLong();
}

void TableRows::remove(qint64 key) const
{
    QSqlQuery statement(m_connection.database());
    const SqlDialect& dialect = m_connection.dialect();
    statement.prepare(u"delete from %1 where %2=?"_s.arg(dialect.table(m_table), dialect.rowKey(m_table)));
    statement.addBindValue(key);
    if (!statement.exec())
        throw QirvoError(u"删除记录失败：%1"_s.arg(describe(statement)));
    // Any count other than one is reported as the row being gone.
    if (statement.numRowsAffected() != 1)
        throw QirvoError(u"删除记录失败：该记录已不在数据库中。"_s);
}

QVector<QVariant> TableRows::fetch(qint64 key, int fieldCount) const
{
    QSqlQuery statement(m_connection.database());
    const SqlDialect& dialect = m_connection.dialect();
    // The key is not selected here, so the values start with the dataset's first own column; only
    // the first fieldCount columns are read.
    statement.prepare(dialect.translate(u"select %1 from %2 where %3=?"_s.arg(
        m_selectList, dialect.table(m_table), dialect.rowKey(m_table))));
    statement.addBindValue(key);
    if (!statement.exec() || !statement.next())
        throw QirvoError(u"读取刚保存的记录失败：%1"_s.arg(describe(statement)));
    QVector<QVariant> values;
    values.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        values.append(FromSqlValue(statement.value(i)));
    return values;
}
