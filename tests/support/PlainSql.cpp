#include "PlainSql.h"

#include "SqlDialect.h"
#include "TestDatabase.h"

#include <QProcess>

using namespace Qt::StringLiterals;

bool RunPlainSql(TestDatabase& database, const QString& sql, QString* error)
{
    QProcess client;
    if (database.onServer())
        client.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, database.address(),
                                 u"-c"_s, SqlDialect(SqlDialect::Store::Server).translate(sql)});
    else
        client.start(u"sqlite3"_s, {u"-bail"_s, database.path(), sql});
    const bool ran = client.waitForFinished(30000);
    const bool succeeded = ran && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    if (!succeeded && error)
        *error = QString::fromUtf8(client.readAllStandardError());
    return succeeded;
}
