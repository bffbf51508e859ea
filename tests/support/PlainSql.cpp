/*
 * Runs one statement through an external command-line client: psql for the server and sqlite3 with
 * -bail for the file. Both paths end in finished(), which decides success and copies the client's
 * standard error into error on failure.
 */
#include "PlainSql.h"

#include "ServerAddress.h"
#include "SqlDialect.h"
#include "TestDatabase.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Success needs a finish within 30 seconds, a normal exit and code 0. A client that never started
// or timed out also fails, and error may then be empty.
bool finished(QProcess& client, QString* error)
{
    const bool ran = client.waitForFinished(30000);
    const bool succeeded = ran && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    if (!succeeded && error)
        *error = QString::fromUtf8(client.readAllStandardError());
    return succeeded;
}

QStringList psqlArguments(const QString& address, const QString& sql)
{
    // -X skips the user's psqlrc and -q quiets the output. ON_ERROR_STOP makes a failing statement
    // end psql with a nonzero code, which is how finished() sees the failure. The statement is
    // first translated into the server dialect.
    return {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s,
            u"-d"_s, address, u"-c"_s, SqlDialect(SqlDialect::Store::Server).translate(sql)};
}

} // namespace

bool RunPlainSqlAs(TestDatabase& database, const QString& account, const QString& password,
                   const QString& sql, QString* error)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGPASSWORD"_s, password);
    // Only the typed password: not the test server's owner's from the password file.
    environment.insert(u"PGPASSFILE"_s, u"/dev/null"_s);
    client.setProcessEnvironment(environment);
    // The account replaces whoever the address named, with an empty password in the URL, so the
    // password reaches psql only through PGPASSWORD.
    const QString address = ServerAddress::parse(database.address()).signedInAs(account, QString()).url();
    client.start(u"psql"_s, psqlArguments(address, sql));
    return finished(client, error);
}

bool RunPlainSql(TestDatabase& database, const QString& sql, QString* error)
{
    QProcess client;
    // Which client runs, and with what address, follows the store the database was created on.
    if (database.onServer())
        client.start(u"psql"_s, psqlArguments(database.address(), sql));
    else
        client.start(u"sqlite3"_s, {u"-bail"_s, database.path(), sql});
    return finished(client, error);
}
