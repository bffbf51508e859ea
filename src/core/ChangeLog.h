#pragma once

#include <QSqlDatabase>
#include <QString>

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
};
