/*
 * Builds SQLite triggers that abort deletes and updates of Power rows with a marker message from
 * ServerRights: one named row that may manage is kept, and so is the logged-in account's row.
 */
#include "AccountSchema.h"

#include "ServerRights.h"

using namespace Qt::StringLiterals;

namespace AccountSchema {

namespace {

// raise(abort) undoes the statement and reports the marker as its error text; the marker is placed
// inside single quotes as it stands.
QString refuse(const QString& marker)
{
    return u"begin select raise(abort, '%1'); end"_s.arg(marker);
}

// Another named account that may manage, besides the row of old.
const QString AnotherManager =
    u"exists (select 1 from Power as p where p.rowid <> old.rowid and ifnull(p.PowerSet, 0) <> 0 "
    u"and ifnull(p.PowerName, '') <> '')"_s;

} // namespace

QStringList fileVersion5()
{
    return {u"create trigger if not exists PowerKeepsManagerOnDelete before delete on Power when "
            u"ifnull(old.PowerSet, 0) <> 0 and "
            u"not %1 %2"_s.arg(AnotherManager, refuse(ServerRights::LastAdministratorMarker)),
            u"create trigger if not exists PowerKeepsManagerOnUpdate before update on Power when "
            u"ifnull(old.PowerSet, 0) <> 0 and "
            u"(ifnull(new.PowerSet, 0) = 0 or ifnull(new.PowerName, '') = '') and not %1 %2"_s.arg(
                AnotherManager, refuse(ServerRights::LastAdministratorMarker))};
}

QStringList fileSession()
{
    // A temp trigger belongs to this connection only, and it reads qirvo_session, so that table
    // must exist in the connection whenever a Power row is deleted.
    return {u"create temp trigger if not exists qirvo_own_account before delete on main.Power when "
            u"old.PowerName = "
            u"(select Account from qirvo_session) %1"_s.arg(refuse(ServerRights::OwnAccountMarker))};
}

} // namespace AccountSchema
