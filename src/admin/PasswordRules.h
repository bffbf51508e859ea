#pragma once

#include <QString>

// The modification password that guards stored entries, closing and reopening. The file keeps it
// as text in table Parameter; a server keeps only a salted slow hash and checks it itself.
class PasswordRules
{
public:
    static bool modifyPasswordIsSet();
    // Exact: letter case and blanks count. With no password stored, only an empty entry matches.
    static bool modifyPasswordMatches(const QString& typed);
    // What the management tab shows of it: the password on the file, nothing on a server.
    static QString shownModifyPassword();
    // Throws QirvoError, saying why, when the password could not be written.
    static void setModifyPassword(const QString& password);
};
