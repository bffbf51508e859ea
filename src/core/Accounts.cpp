#include "Accounts.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "ServerRights.h"
#include "ShareDM.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QSqlQuery read(const QString& sql, const QVariantList& params = {})
{
    const Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        ThrowDatabaseError(u"无法读取登录用户"_s, query.lastError());
    return query;
}

} // namespace

QList<Account> Accounts::all()
{
    QList<Account> found;
    if (ShareDM->ADOConnection1.server()) {
        QSqlQuery rows = read(u"select name, manages from qirvo_accounts()"_s);
        while (rows.next())
            found << Account{rows.value(0).toString(), rows.value(1).toBool()};
        return found;
    }
    // Names compare as the column does, ignoring letter case; the bare columns come from the row
    // of the smallest rowid, the first of the name.
    QSqlQuery rows =
        read(u"select PowerName, PowerSet, min(rowid) from Power where ifnull(PowerName, '') <> '' "
             u"group by PowerName order by min(rowid)"_s);
    while (rows.next())
        found << Account{rows.value(0).toString(), rows.value(1).toBool()};
    return found;
}

QStringList Accounts::names()
{
    QStringList names;
    for (const Account& account : all())
        names << account.name;
    return names;
}

bool Accounts::mayManage(const QString& name)
{
    const bool onServer = ShareDM->ADOConnection1.server().has_value();
    QSqlQuery right =
        read(onServer ? u"select qirvo_manages(?)"_s
                      : u"select PowerSet from Power where PowerName = ? order by rowid limit 1"_s,
             {name});
    return right.next() && right.value(0).toBool();
}

bool Accounts::passwordsReadable()
{
    return !ShareDM->ADOConnection1.server();
}

namespace AccountSchema {

namespace {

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
    return {u"create temp trigger if not exists qirvo_own_account before delete on main.Power when "
            u"old.PowerName = "
            u"(select Account from qirvo_session) %1"_s.arg(refuse(ServerRights::OwnAccountMarker))};
}

} // namespace AccountSchema
