#pragma once

#include "RefusalMarkers.h"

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
using RefusalMarkers::AccountExistsMarker;
using RefusalMarkers::LastAdministratorMarker;
using RefusalMarkers::NameTakenMarker;
using RefusalMarkers::NoSuchAccountMarker;
using RefusalMarkers::NotAdministratorMarker;
using RefusalMarkers::NothingClosedMarker;
using RefusalMarkers::OwnAccountMarker;
using RefusalMarkers::WrongModifyPasswordMarker;

// The upgrade to version 5: the groups, the accounts of table Power as roles with their
// passwords (Power keeps no password afterwards), the grants and the functions.
QStringList version5();
// Version 6: who belongs to which group is read through the catalogue's own indexes, so the log line
// of each row written costs microseconds, not a scan of every role.
QStringList version6();

} // namespace ServerRights
