#pragma once

#include <QString>
#include <QStringList>

// Rights the server itself holds, from schema version 5 on. Every account is a database role of
// its own, a member of the database's administrators' or clerks' group role; the server checks
// its password. The groups may write the working tables only; the change log, the closed periods
// and the paid payrolls are written by functions that run as the schema's owner, check the
// caller's group and, for closing and reopening, the modification password, which is kept only as
// a salted slow hash no account can read.
namespace ServerRights {

// What the functions raise, for DatabaseErrors to put in a clerk's words.
inline const QString NotAdministratorMarker = QStringLiteral("QIRVO-NOT-ADMINISTRATOR");
inline const QString WrongModifyPasswordMarker = QStringLiteral("QIRVO-WRONG-MODIFY-PASSWORD");
inline const QString OwnAccountMarker = QStringLiteral("QIRVO-OWN-ACCOUNT");
inline const QString LastAdministratorMarker = QStringLiteral("QIRVO-LAST-ADMINISTRATOR");
inline const QString AccountExistsMarker = QStringLiteral("QIRVO-ACCOUNT-EXISTS");
inline const QString NoSuchAccountMarker = QStringLiteral("QIRVO-NO-SUCH-ACCOUNT");
inline const QString NameTakenMarker = QStringLiteral("QIRVO-NAME-TAKEN");
inline const QString NothingClosedMarker = QStringLiteral("QIRVO-NOTHING-CLOSED");

// The upgrade to version 5: the groups, the accounts of table Power as roles with their
// passwords (Power keeps no password afterwards), the grants and the functions.
QStringList version5();

} // namespace ServerRights
