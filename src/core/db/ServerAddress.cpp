#include "ServerAddress.h"

#include "QirvoError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString Example = QStringLiteral("postgresql://用户名@服务器:端口/数据库名");

[[noreturn]] void refuseUnknown(const QString& url)
{
    throw QirvoError(u"数据库地址“%1”无法识别，应当写成 %2。"_s.arg(url, Example));
}

} // namespace

ServerAddress ServerAddress::parse(const QString& url)
{
    const ServerAddress address = read(url);
    // An address that does not read back as the same database (a folder or name with characters no
    // address keeps) would lead the program to a server nobody typed.
    try {
        const ServerAddress again = read(address.url());
        if (again.shown() == address.shown() && again.user() == address.user() &&
            again.databaseName() == address.databaseName())
            return address;
    } catch (const QirvoError&) {
        // Refused below, in the words of the address as typed.
    }
    refuseUnknown(url);
}

ServerAddress ServerAddress::read(const QString& url)
{
    // libpq also takes a socket folder percent-encoded in the host's place
    // (postgresql://clerk@%2Frun%2Fpostgresql/factory), which is no host name to a URL.
    static const QRegularExpression encodedFolder(
        uR"(^(postgres(?:ql)?://(?:[^@/?#]*@)?)(%2F[^/?#:]*)(.*)$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString written = url.trimmed();
    QString socketFolder;
    if (const QRegularExpressionMatch folder = encodedFolder.match(written); folder.hasMatch()) {
        socketFolder = QUrl::fromPercentEncoding(folder.captured(2).toUtf8());
        written = folder.captured(1) + folder.captured(3);
    }
    const QUrl parsed(written, QUrl::StrictMode);
    // Only what libpq reads as meant: "postgresql:qirvo" would be a database nobody typed on this
    // machine, and port 0 no port at all.
    static const QRegularExpression schemeAndSlashes(uR"(^postgres(?:ql)?://)"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
    if (!parsed.isValid() || !schemeAndSlashes.match(written).hasMatch() ||
        (parsed.scheme() != u"postgresql" && parsed.scheme() != u"postgres") || parsed.port() == 0)
        refuseUnknown(url);
    if (!parsed.password().isEmpty())
        throw QirvoError(u"数据库地址里不能写密码。请把密码放在 ~/.pgpass 文件或 PGPASSWORD 环境变量中，"
                         u"地址写成 %1。"_s.arg(Example));
    ServerAddress address;
    address.m_user = parsed.userName();
    address.m_host = parsed.host();
    address.m_port = parsed.port(5432);
    address.m_database = parsed.path().mid(1);
    if (!socketFolder.isEmpty())
        address.m_host = socketFolder;
    const QUrlQuery query(parsed);
    if (query.hasQueryItem(u"host"_s)) {
        address.m_host = query.queryItemValue(u"host"_s, QUrl::FullyDecoded);
        // The host of the query is a socket folder or a server's name or number, nothing else: a
        // name as a URL's own host would take it, regardless of letter case, so that the address
        // written back (url()) names the same server.
        if (!address.m_host.isEmpty() && !address.m_host.startsWith(u'/')) {
            QUrl probe;
            probe.setHost(address.m_host.toLower(), QUrl::StrictMode);
            if (!probe.isValid() || probe.host() != address.m_host.toLower())
                refuseUnknown(url);
            address.m_host = probe.host();
        }
    }
    if (address.m_database.isEmpty() || address.m_database.contains(u'/'))
        throw QirvoError(u"数据库地址“%1”没有写明数据库名，应当写成 %2。"_s.arg(url, Example));
    return address;
}

QString ServerAddress::shown() const
{
    const QString host = m_host.isEmpty() ? u"localhost"_s : m_host;
    return host.startsWith(u'/') ? u"%1/%2"_s.arg(host, m_database)
                                 : u"%1:%2/%3"_s.arg(host).arg(m_port).arg(m_database);
}

QSqlDatabase ServerAddress::open(const QString& connectionName) const
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
    if (!db.isValid())
        throw QirvoError(
            u"本机没有 PostgreSQL 的 Qt 驱动（软件包 libqt6sql6-psql），无法连接数据库服务器。"_s);
    db.setHostName(m_host);
    db.setPort(m_port);
    db.setUserName(m_user);
    db.setPassword(m_password);
    db.setDatabaseName(m_database);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        // libpq's words, or the server's in its own language; an unknown account reads the same.
        for (const char16_t* refused :
             {u"password authentication failed", u"Password 认证失败", u"no password supplied"})
            if (reason.contains(QStringView(refused), Qt::CaseInsensitive))
                throw PasswordRefused(
                    u"无法连接数据库服务器 %1：服务器没有接受用户“%2”的密码。"
                    u"数据库地址中的用户的密码写在 ~/.pgpass 文件中。\n%3"_s.arg(shown(), m_user, reason));
        throw QirvoError(u"无法连接数据库服务器 %1：\n%2"_s.arg(shown(), reason));
    }
    return db;
}

ServerAddress ServerAddress::signedInAs(const QString& account, const QString& password) const
{
    ServerAddress address = *this;
    address.m_user = account;
    address.m_password = password;
    return address;
}

ServerAddress ServerAddress::withDatabase(const QString& database) const
{
    ServerAddress address = *this;
    address.m_database = database;
    return address;
}

QString ServerAddress::url() const
{
    QUrl url;
    url.setScheme(u"postgresql"_s);
    url.setUserName(m_user);
    url.setPath(u'/' + m_database);
    if (m_host.startsWith(u'/')) {
        QUrlQuery query;
        query.addQueryItem(u"host"_s, m_host);
        url.setQuery(query);
    } else {
        url.setHost(m_host);
        url.setPort(m_port);
    }
    return url.toString();
}
