/*
 * Prepares every connection of the program through one shared StoreSession. connected brings a
 * server's schema to the newest version, or registers the program's SQL functions on a file's
 * SQLite handle. startSession then records the account the change log writes on each line.
 */
#include "StoreSession.h"

#include "AccountSchema.h"
#include "ChangeLogSchema.h"
#include "Connection.h"
#include "DatabaseErrors.h"
#include "FileFunctions.h"
#include "QirvoError.h"
#include "ServerSchema.h"
#include "SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

const StoreSession& StoreSession::instance()
{
    static const StoreSession session;
    return session;
}

void StoreSession::run(const Connection& connection, const QString& sql, const QVariantList& values)
{
    QSqlQuery statement(connection.database());
    statement.prepare(sql);
    for (const QVariant& value : values)
        statement.addBindValue(value);
    if (!statement.exec())
        throw QirvoError(u"无法准备操作日志：%1"_s.arg(DescribeDatabaseError(statement.lastError())));
}

void StoreSession::connected(Connection& connection) const
{
    if (connection.server())
        ServerSchema::checkAndUpgrade(connection.database(), connection.server()->shown());
    else
        registerSqlFunctions(SqliteHandleOf(connection.database()));
}

void StoreSession::startSession(Connection& connection) const
{
    if (connection.server()) {
        // false makes the setting last for the whole session, not only for the current
        // transaction.
        run(connection, u"select set_config('qirvo.account', ?, false)"_s, {connection.account()});
        return;
    }
    // A file of an earlier version gets its log with the upgrade, and this again after it.
    QSqlQuery hasLog(connection.database());
    if (!hasLog.exec(u"select count(*) from sqlite_master where type='table' and name='ChangeLog'"_s) ||
        !hasLog.next())
        throw QirvoError(u"无法准备操作日志：%1"_s.arg(DescribeDatabaseError(hasLog.lastError())));
    // A file without ChangeLog gets no session statements here. Quiet=0 lets the session's changes
    // reach the log.
    if (hasLog.value(0).toInt() > 0) {
        for (const QString& statement : ChangeLogSchema::fileSession() + AccountSchema::fileSession())
            run(connection, statement);
        run(connection, u"update qirvo_session set Account=?, Quiet=0"_s, {connection.account()});
    }
}
