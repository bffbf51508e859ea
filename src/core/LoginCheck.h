#pragma once

#include <QString>

enum class LoginOutcome { NoSuchAccount, WrongPassword, Accepted };

// On the file, compares the typed password with the account's stored one, exactly: letter case and
// blanks count, the first row of that name decides. On a server, connects as the account with it
// (Connection::logIn). Throws QirvoError when the accounts or the server cannot be reached.
LoginOutcome CheckLogin(const QString& account, const QString& password);

// Whether the account may see the management tab; an unknown account or a null right may not.
bool AccountMayManage(const QString& account);
