/*
 * Writes change-log lines for whole actions and switches per-row logging off around bulk writes.
 * On a server each step calls a server function (qirvo_log_action, qirvo_log_payroll_quietly) or
 * sets qirvo.quiet. On the file it inserts into ChangeLog itself and sets Quiet in the temporary
 * qirvo_session row, which the triggers from ChangeLogSchema read.
 */
#include "ChangeLog.h"

#include "ChangeLogSchema.h"
#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "StoreSession.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

void ChangeLog::writeAction(const QString& action, const QString& details)
{
    const Connection& connection = ShareDM->ADOConnection1;
    // The program's own connection supplies the database, the dialect and the logged-in account.
    writeAction(connection.database(), connection.dialect(), connection.account(), action, details);
}

void ChangeLog::writeAction(const QSqlDatabase& database, const SqlDialect& dialect, const QString& account,
                            const QString& action, const QString& details)
{
    QSqlQuery line(database);
    if (dialect.isServer()) {
        // No account writes the log itself; the server's function names the session's account.
        line.prepare(u"select qirvo_log_action(?, ?)"_s);
        line.addBindValue(action);
        line.addBindValue(details);
        if (!line.exec())
            throw QirvoError(u"无法写入操作日志：%1"_s.arg(DescribeDatabaseError(line.lastError())));
        return;
    }
    // This branch runs only on the file, so logTime gets false and the strftime expression goes
    // into the insert.
    line.prepare(dialect.translate(
        u"insert into ChangeLog (LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, LogOld, LogNew) "
        u"values (%1, ?, ?, ?, '', '', '', ?)"_s.arg(ChangeLogSchema::logTime(dialect.isServer()))));
    // The action fills both LogKind and LogAction, the details go to LogNew, and LogTable, LogKey
    // and LogOld stay empty.
    for (const QString& value : {account, action, action, details})
        line.addBindValue(value);
    if (!line.exec())
        throw QirvoError(u"无法写入操作日志：%1"_s.arg(DescribeDatabaseError(line.lastError())));
}

void ChangeLog::setQuiet(Connection& connection, bool quiet)
{
    if (connection.server()) {
        if (quiet)
            throw QirvoError(u"服务器上的修改都要记入操作日志。"_s);
        // With is_local true the setting lasts only until the transaction ends; the server
        // triggers skip rows only when it is '1', so '' means logged.
        StoreSession::run(connection, u"select set_config('qirvo.quiet', '', true)"_s);
        return;
    }
    // Every file trigger's when clause requires Quiet = 0, so 1 silences them for this
    // connection's session.
    StoreSession::run(connection, u"update qirvo_session set Quiet=?"_s, {quiet ? 1 : 0});
}

void ChangeLog::logPayrollQuietly(Connection& connection, const QString& action, const QString& details)
{
    if (connection.server()) {
        StoreSession::run(connection, u"select qirvo_log_payroll_quietly(?, ?)"_s, {action, details});
        return;
    }
    // The line goes in while logging is still on; only the payroll rows written after
    // setQuiet(true) are kept out of the log.
    writeAction(connection.database(), connection.dialect(), connection.account(), action, details);
    setQuiet(connection, true);
}
