#include "QirvoError.h"
#include "Rounding.h"
#include "Schema.h"
#include "ServerAddress.h"
#include "ServerSchema.h"
#include "TableDefinitions.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// The Qirvo database on the throw-away server the test command starts (QIRVO_TEST_SERVER); each
// test gets a new empty database of its own on it.
class TestServerSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressesParsed_data();
    void addressesParsed();
    void addressFaultsNamed_data();
    void addressFaultsNamed();
    void encodedSocketFolderReachesTheServer();
    void createdDatabaseHoldsTablesAccountsAndMarker();
    void namesCompareWithoutLetterCase();
    void roundingAndSearchAsOnTheFile_data();
    void roundingAndSearchAsOnTheFile();
    void foreignOrNewerDatabaseRefused();
    void filledDatabaseNotTouched();
    void secondVersionDatabaseUpgraded();

private:
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    std::optional<ServerAddress> m_server;
    QString m_name;
    QSqlDatabase m_db;
    int m_count = 0;
};

void TestServerSchema::initTestCase()
{
    const QString url = qEnvironmentVariable("QIRVO_TEST_SERVER");
    if (url.isEmpty())
        QSKIP("no test server: run the tests through scripts/with-server.sh");
    m_server = ServerAddress::parse(url);
}

void TestServerSchema::init()
{
    if (!m_server)
        return;
    m_name = u"qirvo_test_%1"_s.arg(++m_count);
    const ServerAddress address = m_server->withDatabase(m_name);
    QVERIFY(ServerSchema::createDatabaseIfMissing(address));
    m_db = address.open(m_name);
}

void TestServerSchema::cleanup()
{
    if (!m_server)
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    {
        QSqlDatabase maintenance = m_server->maintenance().open(u"drop"_s);
        QSqlQuery(maintenance).exec(u"drop database %1"_s.arg(m_name));
    }
    QSqlDatabase::removeDatabase(u"drop"_s);
}

QVariant TestServerSchema::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_db);
    query.prepare(sql);
    for (const QVariant& param : params)
        query.addBindValue(param);
    if (!query.exec() || !query.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.value(0);
}

void TestServerSchema::addressesParsed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("host and port") << u"postgresql://clerk@office:5433/factory"_s << u"office:5433/factory"_s;
    QTest::newRow("default port") << u"postgresql://clerk@10.0.0.5/factory"_s << u"10.0.0.5:5432/factory"_s;
    QTest::newRow("socket folder") << u"postgresql://clerk@/factory?host=/run/postgresql"_s
                                   << u"/run/postgresql/factory"_s;
    QTest::newRow("socket folder in the host's place")
        << u"postgresql://clerk@%2Frun%2Fpostgresql/factory"_s << u"/run/postgresql/factory"_s;
    QTest::newRow("socket folder and port")
        << u"postgres://clerk@%2ftmp%2fdir:5433/factory"_s << u"/tmp/dir/factory"_s;
}

void TestServerSchema::addressesParsed()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    const ServerAddress address = ServerAddress::parse(url);
    QCOMPARE(address.user(), u"clerk"_s);
    QCOMPARE(address.databaseName(), u"factory"_s);
    QCOMPARE(address.shown(), shown);
    // Written back as an address, it names the same database.
    const ServerAddress again = ServerAddress::parse(address.url());
    QCOMPARE(again.shown(), shown);
    QCOMPARE(again.user(), u"clerk"_s);
}

// The address form libpq documents for a socket folder reaches the same server.
void TestServerSchema::encodedSocketFolderReachesTheServer()
{
    if (!m_server->host().startsWith(u'/'))
        QSKIP("the test server listens on TCP");
    const QString written = u"postgresql://%1@%2/%3"_s.arg(
        m_server->user(), QString::fromUtf8(QUrl::toPercentEncoding(m_server->host())), m_name);
    QSqlDatabase db = ServerAddress::parse(written).open(u"encoded"_s);
    QCOMPARE(QSqlQuery(u"select current_database()"_s, db).next(), true);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"encoded"_s);
}

void TestServerSchema::addressFaultsNamed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fault");
    QTest::newRow("a file path") << u"/home/clerk/Qirvo.mdb"_s << u"无法识别"_s;
    QTest::newRow("another server kind") << u"mysql://clerk@office/factory"_s << u"无法识别"_s;
    QTest::newRow("no slashes") << u"postgresql:qirvo"_s << u"无法识别"_s;
    QTest::newRow("one slash") << u"postgresql:/qirvo"_s << u"无法识别"_s;
    QTest::newRow("port 0") << u"postgresql://clerk@office:0/factory"_s << u"无法识别"_s;
    QTest::newRow("a host neither a name nor a folder")
        << u"postgres://clerk@/factory?host=?run/postgresql"_s << u"无法识别"_s;
    QTest::newRow("a password") << u"postgresql://clerk:secret@office/factory"_s << u"不能写密码"_s;
    QTest::newRow("no database") << u"postgresql://clerk@office/"_s << u"没有写明数据库名"_s;
}

void TestServerSchema::addressFaultsNamed()
{
    QFETCH(QString, url);
    QFETCH(QString, fault);
    try {
        ServerAddress::parse(url);
        QFAIL("the address must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(u"secret"_s), qPrintable(error.message()));
    }
}

void TestServerSchema::createdDatabaseHoldsTablesAccountsAndMarker()
{
    ServerSchema::create(m_db);
    QCOMPARE(ServerSchema::versionOf(m_db), std::optional<int>(Schema::CurrentVersion));
    ServerSchema::checkAndUpgrade(m_db, m_name);
    QStringList expected;
    for (const TableDefinition& table : QirvoTables())
        expected << table.name.toLower();
    expected << u"qirvo_schema"_s << u"qirvo_entry_names"_s << u"qirvo_secret"_s;
    expected.sort();
    QCOMPARE(scalar(u"select string_agg(tablename, ',' order by tablename) from pg_tables "
                    u"where schemaname = 'public'"_s)
                 .toString(),
             expected.join(u','));
    // The delivered accounts are roles of the database's groups; Power keeps no password.
    QCOMPARE(
        scalar(
            u"select string_agg(name || ':' || manages, ',' order by manages desc) from qirvo_accounts()"_s)
            .toString(),
        u"系统管理员:true,操作员:false"_s);
    QCOMPARE(scalar(u"select count(*) from \"power\""_s).toInt(), 0);
    QCOMPARE(scalar(u"select count(*) from pg_indexes where indexname = 'recordbydatecovered'"_s).toInt(), 1);
}

void TestServerSchema::namesCompareWithoutLetterCase()
{
    ServerSchema::create(m_db);
    QSqlQuery query(m_db);
    QVERIFY(query.exec(u"insert into \"user\" (username) values ('Zhang Wei')"_s));
    QCOMPARE(scalar(u"select count(*) from \"user\" where username = ?"_s, {u"ZHANG WEI"_s}).toInt(), 1);
    // Codes compared as written stay so: a password is not found in another letter case.
    QCOMPARE(scalar(u"select count(*) from \"power\" where powerkey = ?"_s, {u"ADMIN"_s}).toInt(), 0);
}

void TestServerSchema::roundingAndSearchAsOnTheFile_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("a tie goes to the even digit") << 2.5 << 0;
    QTest::newRow("the next tie goes up") << 3.5 << 0;
    QTest::newRow("a negative tie") << -2.5 << 0;
    QTest::newRow("an amount's third decimal") << 12.3455 << 3;
    QTest::newRow("a product of price and pieces") << 0.35 * 3 << 2;
    QTest::newRow("a long amount") << 1234567.8915 << 3;
}

void TestServerSchema::roundingAndSearchAsOnTheFile()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    ServerSchema::create(m_db);
    QCOMPARE(scalar(u"select round(?::double precision, ?)"_s, {value, decimals}).toDouble(),
             roundHalfEven(value, decimals));
    const QList<std::tuple<QString, QString, int>> searches{{u"Zhang San"_s, u"SAN"_s, 7},
                                                            {u"张三"_s, u"三"_s, 2},
                                                            {u""_s, u""_s, 0},
                                                            {u"abc"_s, u""_s, 1},
                                                            {u"abc"_s, u"x"_s, 0}};
    for (const auto& [haystack, needle, found] : searches)
        QCOMPARE(scalar(u"select instr(?, ?)"_s, {haystack, needle}).toInt(), found);
}

void TestServerSchema::foreignOrNewerDatabaseRefused()
{
    QSqlQuery query(m_db);
    QVERIFY(query.exec(u"create table orders (id integer)"_s));
    QCOMPARE(ServerSchema::versionOf(m_db), std::nullopt);
    try {
        ServerSchema::checkAndUpgrade(m_db, m_name);
        QFAIL("a database without the marker must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(u"不是本软件的数据库"_s), qPrintable(error.message()));
    }
    QVERIFY(
        query.exec(u"create table qirvo_schema (application text primary key, version integer not null)"_s));
    QVERIFY(query.exec(u"insert into qirvo_schema values ('Qirvo', 99)"_s));
    try {
        ServerSchema::checkAndUpgrade(m_db, m_name);
        QFAIL("a newer program's database must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(u"更新版本"_s), qPrintable(error.message()));
    }
}

void TestServerSchema::filledDatabaseNotTouched()
{
    QSqlQuery query(m_db);
    QVERIFY(query.exec(u"create table orders (id integer)"_s));
    try {
        ServerSchema::create(m_db);
        QFAIL("a database with tables must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(u"已经有表"_s), qPrintable(error.message()));
    }
    QCOMPARE(scalar(u"select count(*) from pg_tables where schemaname = 'public'"_s).toInt(), 1);
}

// A database as the first server version wrote it gets the closed periods and the change log, and
// keeps its rows.
void TestServerSchema::secondVersionDatabaseUpgraded()
{
    ServerSchema::create(m_db);
    QSqlQuery query(m_db);
    for (const QString& statement :
         {u"drop table changelog, closedperiod, paidpayroll, qirvo_entry_names"_s,
          u"drop function qirvo_closed_payfor, qirvo_frozen_paidpayroll, qirvo_user_renamed, "
          u"qirvo_user_deleted, "
          u"qirvo_counter_deleted cascade"_s,
          u"drop function qirvo_entry_name, qirvo_closed_recordtable, qirvo_closed_jcheng, "
          u"qirvo_log_recordtable, "
          u"qirvo_log_jcheng, qirvo_log_payfor, qirvo_log_counter, qirvo_log_price, qirvo_log_user cascade"_s,
          u"update qirvo_schema set version = 2"_s,
          u"insert into recordtable (recorduser, recordrecorddate) values ('张三', '2026-11-05')"_s})
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    QCOMPARE(ServerSchema::checkAndUpgrade(m_db, m_name), 2);
    QCOMPARE(ServerSchema::versionOf(m_db), std::optional<int>(Schema::CurrentVersion));
    QCOMPARE(scalar(u"select string_agg(name, ',') from qirvo_entry_names"_s).toString(), u"张三"_s);
    QVERIFY(query.exec(u"select set_config('qirvo.account', '系统管理员', false)"_s));
    QVERIFY(query.exec(u"update recordtable set recordnumber = 3"_s));
    QCOMPARE(scalar(u"select logaccount || '|' || logkind || '|' || lognew from changelog"_s).toString(),
             u"系统管理员|计件记录|RecordNumber=3"_s);
    QVERIFY(query.exec(
        u"insert into closedperiod (closedstart, closedend) values ('2026-11-01', '2026-11-30')"_s));
    QVERIFY(!query.exec(u"delete from recordtable"_s));
    QCOMPARE(scalar(u"select count(*) from recordtable"_s).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestServerSchema)
#include "tst_ServerSchema.moc"
