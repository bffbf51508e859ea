#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSqlError;

// What a failed database step means for the clerk.
// ClosedPeriod: the database refused a change inside a closed pay period.
enum class DatabaseFailure {
    Busy,
    ReadOnly,
    Full,
    Damaged,
    Io,
    Lost,
    ClosedPeriod,
    WorkerHasWork,
    WorkTypeInUse,
    // An account rule of the database refused it (the last administrator, one's own account...).
    AccountRule,
    // The server's rights do not let the account do it.
    NotPermitted,
    Other
};

DatabaseFailure ClassifyDatabaseError(const QSqlError& error);

// The failure in the clerk's words, what happened and what to do, with the database's own text on a
// second line for support.
QString DescribeDatabaseError(const QSqlError& error);

// Throws the failure of an action: "failedAction：" and its description, or, for a damaged file,
// DamagedDatabaseError with the message that says how to put a backup in its place.
[[noreturn]] void ThrowDatabaseError(const QString& failedAction, const QSqlError& error);

// What the words of a failure take from the store the program has open, given by whoever holds
// its connection: the closed periods a refusal names, newest first, and the database file a
// damaged-file message names (empty on a server). Without it, the words stand without them.
struct FailureContext
{
    std::function<QStringList()> closedPeriods;
    std::function<QString()> databaseFile;
};
void SetFailureContext(FailureContext context);
