/*
 * Reads the login accounts and their manage right from the store the program's connection points
 * at. On a server it uses the functions qirvo_accounts and qirvo_manages; on the file it reads
 * table Power. Every statement goes through read(), which prepares it, binds the values in order
 * and reports a failure through ThrowDatabaseError.
 */
#include "Accounts.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "ShareDM.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QSqlQuery read(const QString& sql, const QVariantList& params = {})
{
    const Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery query(connection.database());
    // Forward-only, since every caller walks the rows once from the start.
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : params)
        query.addBindValue(value);
    // A failed statement goes through ThrowDatabaseError with the message about reading login
    // users, not back as an empty result.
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
        // Column 0 is the name and column 1 the manage right; a null right converts to false.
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
    // On the file, "order by rowid limit 1" lets the earliest row of a name decide, the same row
    // that all() picks with min(rowid). For example, rows (5, Ann, 0) and (9, Ann, 1) give Ann no
    // right.
    QSqlQuery right =
        read(onServer ? u"select qirvo_manages(?)"_s
                      : u"select PowerSet from Power where PowerName = ? order by rowid limit 1"_s,
             {name});
    // An unknown name returns no row, and a null or zero value converts to false; either way the
    // account may not manage.
    return right.next() && right.value(0).toBool();
}

bool Accounts::passwordsReadable()
{
    return !ShareDM->ADOConnection1.server();
}
