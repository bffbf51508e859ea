/*
 * Decides a login attempt. On a server the connection logs in as the account, so the server checks
 * the password. On the file the typed text is compared with the PowerKey of the first Power row
 * with that name. AccountMayManage passes straight to Accounts::mayManage.
 */
#include "LoginCheck.h"

#include "Accounts.h"
#include "Connection.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

using namespace Qt::StringLiterals;

LoginOutcome CheckLogin(const QString& account, const QString& password)
{
    Connection& connection = ShareDM->ADOConnection1;
    if (connection.server()) {
        // The server knows the passwords; it tells only whether this one opens the account.
        if (account.isEmpty())
            return LoginOutcome::NoSuchAccount;
        return connection.logIn(account, password) ? LoginOutcome::Accepted : LoginOutcome::WrongPassword;
    }
    Query& power = ShareDM->ADOQueryTemp2;
    OpenQuery(power, u"Select * from Power where PowerName=?"_s, {account});
    if (power.recordCount() == 0)
        return LoginOutcome::NoSuchAccount;
    // first() makes the earliest row returned decide when a name occurs more than once.
    power.first();
    const QString stored = VariantToText(power.value(u"PowerKey"_s));
    return stored == password ? LoginOutcome::Accepted : LoginOutcome::WrongPassword;
}

bool AccountMayManage(const QString& account)
{
    return Accounts::mayManage(account);
}
