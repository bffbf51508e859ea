#pragma once

#include <QString>

class TestDatabase;

// A statement run as someone with the database but not the program would run it: through the
// store's own command-line client (sqlite3 on the file, psql on the server), in the file's words
// (bracketed names), put in the server's as the program puts them. True when the client succeeded;
// otherwise error holds what it said.
bool RunPlainSql(TestDatabase& database, const QString& sql, QString* error = nullptr);

// The same on the server, connected as a login account with its password, as a clerk with psql
// on his own workstation would be.
bool RunPlainSqlAs(TestDatabase& database, const QString& account, const QString& password,
                   const QString& sql, QString* error = nullptr);
