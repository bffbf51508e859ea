// Writes the delivered database, as a file or on a PostgreSQL server; an existing one is never touched.
#include "QirvoError.h"
#include "Schema.h"
#include "ServerAddress.h"
#include "ServerSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Leaves an existing file as it is and still returns 0, so running the tool twice is harmless;
// only a missing path is handed to Schema::createDatabase.
int makeFile(const QString& path)
{
    if (QFile::exists(path)) {
        QTextStream(stdout) << path << u" 已存在，保持不变。\n"_s;
        return 0;
    }
    Schema::createDatabase(path);
    QTextStream(stdout) << u"已建立数据库 "_s << path << '\n';
    return 0;
}

// Makes the database on the server when it is missing. A database that already carries a schema
// version is checked and upgraded; one without a version gets the whole schema.
int makeOnServer(const QString& url)
{
    const ServerAddress address = ServerAddress::parse(url);
    ServerSchema::createDatabaseIfMissing(address);
    const QString connectionName = u"qirvo-makedb"_s;
    // db is declared after the guard and so is destroyed first; removeDatabase then runs on return
    // or on a throw, with no open handle left.
    const auto forget = qScopeGuard([&] { QSqlDatabase::removeDatabase(connectionName); });
    const QSqlDatabase db = address.open(connectionName);
    // checkAndUpgrade returns the version it found, so a value below CurrentVersion means the
    // schema was raised.
    if (ServerSchema::versionOf(db)) {
        const int was = ServerSchema::checkAndUpgrade(db, address.shown());
        if (was < Schema::CurrentVersion)
            QTextStream(stdout) << address.shown()
                                << u" 已从第 %1 版升级到第 %2 版。\n"_s.arg(was).arg(Schema::CurrentVersion);
        else
            QTextStream(stdout) << address.shown() << u" 已经是本软件的数据库，保持不变。\n"_s;
        return 0;
    }
    ServerSchema::create(db);
    QTextStream(stdout) << u"已在服务器上建立数据库 "_s << address.shown() << '\n'
                        << u"登录用户：系统管理员（密码 admin，有管理权限）、操作员（密码 1234）。"
                           u"请第一次登录后立即在“管理设置”中修改这两个密码。\n"
                           u"各台电脑的数据库地址请写 postgresql://qirvo_guest@服务器/"_s
                        << address.databaseName()
                        << u"（登录前只能看到用户名；它的密码 qirvo_guest 写在 ~/.pgpass 中）。\n"_s;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    // Exactly two arguments starting with --database select the server. Otherwise exactly one path
    // is accepted, and anything else prints the usage and exits with 2.
    const bool onServer = arguments.size() == 2 && arguments[0] == u"--database";
    if (arguments.size() != 1 && !onServer) {
        err << "usage: qirvo-makedb PATH\n       qirvo-makedb --database "
               "postgresql://user@host:port/dbname\n";
        return 2;
    }
    try {
        // Exit codes are 0 when the database was made or left unchanged, 1 for a QirvoError whose
        // message goes to stderr, and 2 for wrong arguments.
        return onServer ? makeOnServer(arguments[1]) : makeFile(arguments[0]);
    } catch (const QirvoError& error) {
        err << error.message() << '\n';
        return 1;
    }
}
