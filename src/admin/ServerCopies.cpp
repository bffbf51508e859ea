#include "ServerCopies.h"

#include "Connection.h"
#include "DatabaseCopies.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "Schema.h"
#include "ScratchConnection.h"
#include "ShareDMUnit.h"
#include "SqlDialect.h"
#include "TableDefinitions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const SqlDialect File;
const SqlDialect Server(SqlDialect::Store::Server);

// The table's columns, in the words of a store.
QString columnList(const TableDefinition& table, const SqlDialect& store)
{
    QStringList names;
    for (const ColumnDefinition& column : table.columns)
        names << store.column(column.name);
    return names.join(u',');
}

void run(QSqlQuery& query, const QString& sql, const QString& failure)
{
    if (!query.exec(sql))
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(query.lastError())));
}

// The table's rows in key order, its columns as the definition lists them.
QSqlQuery rowsInKeyOrder(const TableDefinition& table, const QSqlDatabase& database, const SqlDialect& store,
                         const QString& failure)
{
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    run(rows,
        u"select %1 from %2 order by %3"_s.arg(columnList(table, store), store.table(table.name),
                                               store.rowKey(table.name)),
        failure);
    return rows;
}

// Every row of the table from one store into the other, in key order, days as days.
void copyRows(const TableDefinition& table, const QSqlDatabase& from, const SqlDialect& fromStore,
              const QSqlDatabase& to, const SqlDialect& toStore, const QString& failure)
{
    QSqlQuery rows = rowsInKeyOrder(table, from, fromStore, failure);
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks << u"?"_s;
    QSqlQuery insert(to);
    if (!insert.prepare(u"insert into %1 (%2) values (%3)"_s.arg(
            toStore.table(table.name), columnList(table, toStore), marks.join(u','))))
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(insert.lastError())));
    while (rows.next()) {
        for (int i = 0; i < table.columns.size(); ++i) {
            QVariant value = rows.value(i);
            if (table.columns[i].kind == ColumnKind::Date) {
                // The file holds days as text; an empty one is no day.
                const QDate day = value.typeId() == QMetaType::QDate
                                      ? value.toDate()
                                      : QDate::fromString(value.toString(), Qt::ISODate);
                value = day.isValid() ? QVariant(day.toString(Qt::ISODate)) : QVariant();
            }
            insert.addBindValue(value.isNull() ? QVariant() : value);
        }
        if (!insert.exec())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(insert.lastError())));
    }
}

// The server's accounts are roles, whose passwords nobody can read: the copy carries the names and
// rights only.
void copyAccounts(const QSqlDatabase& server, const QSqlDatabase& file, const QString& failure)
{
    QSqlQuery accounts(server);
    run(accounts, u"select name, manages from qirvo_accounts()"_s, failure);
    QSqlQuery insert(file);
    insert.prepare(u"insert into Power (PowerName, PowerKey, PowerSet) values (?, null, ?)"_s);
    while (accounts.next()) {
        insert.addBindValue(accounts.value(0).toString());
        insert.addBindValue(accounts.value(1).toBool() ? 1 : 0);
        if (!insert.exec())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(insert.lastError())));
    }
}

// Rows travel to the server's restore function as JSON, a few thousand at a time.
constexpr int RowsPerCall = 2000;

void restoreRows(const TableDefinition& table, const QSqlDatabase& file, QSqlQuery& call,
                 const QString& failure)
{
    QSqlQuery rows = rowsInKeyOrder(table, file, File, failure);
    QJsonArray batch;
    const auto send = [&] {
        call.addBindValue(table.name.toLower());
        call.addBindValue(QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)));
        if (!call.exec())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(call.lastError())));
        batch = QJsonArray();
    };
    while (rows.next()) {
        QJsonObject row;
        for (int i = 0; i < table.columns.size(); ++i) {
            const QVariant value = rows.value(i);
            QJsonValue field = QJsonValue::fromVariant(value);
            if (table.columns[i].kind == ColumnKind::Date) {
                // The file holds days as text; an empty one is no day.
                const QDate day = QDate::fromString(value.toString().left(10), Qt::ISODate);
                field = day.isValid() ? QJsonValue(day.toString(Qt::ISODate)) : QJsonValue();
            } else if (value.isNull()) {
                field = QJsonValue();
            }
            row.insert(table.columns[i].name.toLower(), field);
        }
        batch.append(row);
        if (batch.size() == RowsPerCall)
            send();
    }
    if (!batch.isEmpty())
        send();
}

} // namespace

void ServerCopies::backup(Connection& server, const QString& target)
{
    const QString failure = u"备份服务器上的数据失败"_s;
    const QFileInfo info(target);
    const QString partial = info.absolutePath() + u'/' + DatabaseCopies::PartialPrefix + info.fileName() +
                            u'.' + QUuid::createUuid().toString(QUuid::Id128);
    const auto removePartial = qScopeGuard([&] { QFile::remove(partial); });
    Schema::createDatabase(partial);
    {
        const ScratchConnection file(partial);
        QSqlDatabase copy = file.database();
        QSqlQuery clear(copy);
        copy.transaction();
        run(clear, u"select ifnull(max(rowid), 0) from Power"_s, failure);
        clear.next();
        const qint64 delivered = clear.value(0).toLongLong();
        clear.finish();
        QSqlDatabase live = server.database();
        if (!live.transaction())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(live.lastError())));
        const auto endRead = qScopeGuard([&] { live.rollback(); });
        QSqlQuery snapshot(live);
        // Every table as of one moment, whatever the other workstations write meanwhile.
        run(snapshot, u"set transaction isolation level repeatable read, read only"_s, failure);
        for (const TableDefinition& table : QirvoTables())
            if (table.name != u"Power")
                copyRows(table, live, Server, copy, File, failure);
        copyAccounts(live, copy, failure);
        // The new file's delivered accounts give way to the server's own, once those are in: the
        // file keeps an account that may manage throughout.
        clear.prepare(u"delete from Power where rowid <= ?"_s);
        clear.addBindValue(delivered);
        if (!clear.exec())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(clear.lastError())));
        if (!copy.commit())
            throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(copy.lastError())));
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        throw QirvoError(u"%1：无法写入文件 %2（失败号为：%3）"_s.arg(failure, target).arg(errno));
}

void ServerCopies::restore(Connection& server, const QString& backup, const QString& safetyCopy)
{
    const QString failure = u"恢复服务器上的数据失败，服务器上的数据没有任何改动"_s;
    ServerCopies::backup(server, safetyCopy);
    // A backup of an earlier version is restored from a copy brought to the newest version.
    QTemporaryDir upgraded;
    const QString newest = upgraded.filePath(DatabaseFileName);
    if (!upgraded.isValid() || !QFile::copy(backup, newest))
        throw QirvoError(u"%1：无法复制备份文件 %2"_s.arg(failure, QDir::toNativeSeparators(backup)));
    QFile(newest).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DatabaseCopies::upgradeCopy(newest, backup);
    const ScratchConnection file(newest);
    QSqlDatabase live = server.database();
    if (!live.transaction())
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(live.lastError())));
    auto undo = qScopeGuard([&] { live.rollback(); });
    // The server's functions empty the tables, take the rows and log one line: no account writes
    // the log or the closed periods itself. The roles stay as they are, so Power does not come.
    QSqlQuery statement(live);
    run(statement, u"select qirvo_restore_begin()"_s, failure);
    QSqlQuery call(live);
    if (!call.prepare(u"select qirvo_restore_rows(?, ?)"_s))
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(call.lastError())));
    for (const TableDefinition& table : QirvoTables())
        if (table.name != u"Power")
            restoreRows(table, file.database(), call, failure);
    QSqlQuery end(live);
    end.prepare(u"select qirvo_restore_end(?)"_s);
    end.addBindValue(QDir::toNativeSeparators(backup));
    if (!end.exec())
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(end.lastError())));
    if (!live.commit())
        throw QirvoError(u"%1：%2"_s.arg(failure, DescribeDatabaseError(live.lastError())));
    undo.dismiss();
}
