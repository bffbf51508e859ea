#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A login account and its one right, to see and use the management tab.
struct Account
{
    QString name;
    bool manages = false;
};

// The login accounts: rows of table Power on the file; on a server, roles of the database's two
// groups (ServerRights), which the server lists to anyone before login, and nothing more.
class Accounts
{
public:
    // In the order the login list shows them; an account named twice is listed once, its first row
    // deciding its right. Throws QirvoError when they cannot be read.
    static QList<Account> all();
    // Their names alone, as the account lists show them.
    static QStringList names();
    // An unknown account, or a null right, may not manage.
    static bool mayManage(const QString& name);
    // Whether the store can show an account's password: the file keeps them in its rows;
    // a server keeps only what checks them.
    static bool passwordsReadable();
};
