#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "ConnectionSetup.h"
#include "ServerAddress.h"
#include "SqlDialect.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

// While it lives, a read of the file waits only a little for another program's lock: a list page
// read while the list is drawn, or the start-up's first look, never freezes the window behind a
// long write; the clerk is told instead. Nothing happens on a server.
class ShortLockWait
{
public:
    static constexpr int Milliseconds = 2000;
    explicit ShortLockWait(const QSqlDatabase& database);
    ~ShortLockWait();
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    sqlite3* m_file;
};

// The one database connection of the program. It takes the connection string the rest of the
// program composes and opens the SQLite file named by its data source, or, once given a server
// address, the Qirvo database on that PostgreSQL server; the setup, which outlives it, readies
// each connection for the schema.
class Connection
{
public:
    explicit Connection(const ConnectionSetup& setup);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // How long a write waits for another program's hold on the file before it is refused: long
    // enough that eight workstations saving at once all get through one after another. Tests that
    // hold the file on purpose shorten it before opening.
    static int fileLockWait() { return s_fileLockWaitMs; }
    static void setFileLockWait(int milliseconds) { s_fileLockWaitMs = milliseconds; }

    void setConnectionString(const QString& connectionString);
    // From now on open() connects to this server database instead of the file.
    void setServer(const ServerAddress& address);
    const std::optional<ServerAddress>& server() const { return m_server; }
    const SqlDialect& dialect() const { return m_dialect; }
    // The file's path or the server and database, as the main window shows them.
    QString shownStore() const;
    const QString& connectionString() const { return m_connectionString; }
    QString databasePath() const;

    // Throws QirvoError when the file or server database cannot be used; it is then left as it was.
    void open();
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;

    // After a failed action: when the server connection broke, makes a new one, so the next
    // action works without a restart. Nothing happens while it holds.
    void reconnectIfLost();

    // Inside a transaction: waits until no other workstation holds the same claim, and holds it
    // until the transaction ends, so that a check and the write it allows are one step for all.
    // The server has named locks; the file has one write lock for every claim. Throws QirvoError.
    void claim(const QString& name);

    // On a server: from now on connected as the login account, the server checking its password;
    // false, still connected as before, when the server refused it. Throws QirvoError when the
    // server cannot be reached. On the file the program checks the password itself (LoginCheck).
    bool logIn(const QString& account, const QString& password);

    // The login account the change log names, kept for every later (re)connection. Throws QirvoError.
    void setAccount(const QString& account);
    const QString& account() const { return m_account; }
    // Starts the setup's session anew, as after an upgrade that brought what it needs. Throws QirvoError.
    void prepareSession();

    // Column names of a table, as the table declares them.
    const QStringList& tableColumns(const QString& table);

    // Executes the statement with the values, prepared once for the life of the connection and
    // reused: a save then costs its execution, not a compilation of the statement and its
    // triggers every time. The query returned is the kept one, valid until the next call: it is
    // read at once, and a select's reader ends with finish(). On failure it holds the error, and
    // the statement is no longer kept.
    QSqlQuery& execKept(const QString& sql, const QVariantList& params);

private:
    void openFile();
    void openServer();
    void checkNotLocked();

    static inline int s_fileLockWaitMs = 30000;

    const ConnectionSetup& m_setup;
    QString m_name;
    QString m_connectionString;
    QString m_account;
    std::optional<ServerAddress> m_server;
    SqlDialect m_dialect;
    QHash<QString, QStringList> m_tableColumns;
    // Most recently used first; the oldest go beyond KeptStatements.
    std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_statements;
    std::unique_ptr<QSqlQuery> m_failedStatement;
};
