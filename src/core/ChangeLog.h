#pragma once

#include <QSqlDatabase>
#include <QString>

class Connection;
class SqlDialect;

// Lines of the change log for actions that are not one row's change: payroll generation,
// closing and reopening a period, password changes, backup and restore. The rows' own changes
// are logged by the database (ChangeLogSchema).
class ChangeLog
{
public:
    // Call inside the action's transaction, so the action and its line are kept together. Throws
    // QirvoError.
    static void writeAction(const QString& action, const QString& details);
    // The same on another connection, for a database not yet the program's own (a restored file).
    static void writeAction(const QSqlDatabase& database, const SqlDialect& dialect, const QString& account,
                            const QString& action, const QString& details);

    // Inside a transaction, for writes that log one line for the whole (closing, restore of a
    // file): rows written while quiet are not logged one by one. Quiet ends with a rollback;
    // before a commit, set it back to false. The file's only: on a server no account may keep
    // its writes out of the log. Throws QirvoError.
    static void setQuiet(Connection& connection, bool quiet);
    // Inside a transaction: logs the payroll generation's line, then keeps the payroll rows it
    // writes out of the log until setQuiet(false). Throws QirvoError.
    static void logPayrollQuietly(Connection& connection, const QString& action, const QString& details);
};
