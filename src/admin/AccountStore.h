#pragma once

#include <QString>

// Adds, removes and changes login accounts; administrators only, which the server checks itself.
// The file keeps them as rows of Power; a server as roles (ServerRights). Every change is logged,
// never a password. The database refuses to delete the account in use or to leave no account that
// may manage. All throw QirvoError saying why nothing was changed.
class AccountStore
{
public:
    static void add(const QString& name, const QString& password, bool manages);
    static void remove(const QString& name);
    // On a server an empty password keeps the one the account has: it cannot be shown, so the
    // field starts empty. The file stores what is typed, as it shows it.
    static void change(const QString& name, bool manages, const QString& password);
    // The password the management tab shows: the stored one on the file, nothing on a server.
    static QString shownPassword(const QString& name);
};
