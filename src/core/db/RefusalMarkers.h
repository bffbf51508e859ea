#pragma once

#include <QString>

// What the database's own rules raise when they refuse a change (the schema's triggers and the
// server's functions), for DatabaseErrors to put in the clerk's words.
namespace RefusalMarkers {
inline const QString ClosedPeriodMarker = QStringLiteral("QIRVO-CLOSED-PERIOD");
// A worker with work no closed period paid, or a work type with entries, is not deleted.
inline const QString WorkerHasWorkMarker = QStringLiteral("QIRVO-WORKER-HAS-WORK");
inline const QString WorkTypeInUseMarker = QStringLiteral("QIRVO-WORKTYPE-IN-USE");
inline const QString NotAdministratorMarker = QStringLiteral("QIRVO-NOT-ADMINISTRATOR");
inline const QString WrongModifyPasswordMarker = QStringLiteral("QIRVO-WRONG-MODIFY-PASSWORD");
inline const QString OwnAccountMarker = QStringLiteral("QIRVO-OWN-ACCOUNT");
inline const QString LastAdministratorMarker = QStringLiteral("QIRVO-LAST-ADMINISTRATOR");
inline const QString AccountExistsMarker = QStringLiteral("QIRVO-ACCOUNT-EXISTS");
inline const QString NoSuchAccountMarker = QStringLiteral("QIRVO-NO-SUCH-ACCOUNT");
inline const QString NameTakenMarker = QStringLiteral("QIRVO-NAME-TAKEN");
inline const QString NothingClosedMarker = QStringLiteral("QIRVO-NOTHING-CLOSED");
} // namespace RefusalMarkers
