#pragma once

#include "RefusalMarkers.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the database itself does for closed pay periods and the change log, so that no path of the
// program can change paid work or leave a change without its log line: triggers on both stores.
// A change inside a closed period fails with ClosedPeriodMarker; every add, change and delete of
// the logged tables writes its line in the same statement. The account and a flag that keeps bulk
// writes (payroll generation, restore) out of the log come from the connection's session: a
// temporary table on the file, session settings on the server.
namespace ChangeLogSchema {

using RefusalMarkers::ClosedPeriodMarker;
// A worker with work no closed period paid, or a work type with entries, is not deleted.
using RefusalMarkers::WorkerHasWorkMarker;
using RefusalMarkers::WorkTypeInUseMarker;

struct LoggedTable
{
    QString table;
    // What a clerk reads in the log's kind column.
    QString kind;
    // The column that names a row in the log.
    QString keyColumn;
};
const QList<LoggedTable>& loggedTables();

// The time of a line, "yyyy-MM-dd HH:mm:ss", as the database tells it: one clock for every line,
// whichever workstation writes it.
QString logTime(bool server);

// Part of the schema, version 3.
QStringList fileGuards();
QStringList serverGuards();
QStringList serverLogTriggers();
// "A closed period overlaps the range" and "a closed period covers the day", of expressions of
// the statement around it, in words both stores read (unquoted names fold to the server's).
QString closedOverlaps(const QString& start, const QString& end);
QString closedCovers(const QString& day);

// Version 4: payroll rows and their paid copies held by the closing too, entries that follow a
// worker's new name, and no worker or work type deleted from under its work.
QStringList fileVersion4();
QStringList serverVersion4();
// Version 5 on the server: the log functions as the accounts' roles need them (ServerRights).
QStringList serverLogFunctionsOfAccounts();
// The log keeps the fields of a row under the columns' own names ("RecordUser=张三"); a clerk reads
// them under the titles the lists give them ("员工姓名=张三"). qirvo_titled(text) does so in a
// statement: a function of the program's on the file, of the schema's on the server.
QString titledFields(const QString& fields);
QString serverTitledFunction();

// Each connection of the program to a file makes these for itself; they are gone with it.
QStringList fileSession();

} // namespace ChangeLogSchema
