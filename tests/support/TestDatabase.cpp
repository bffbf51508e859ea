/*
 * Creates a fresh test database per instance: a SQLite file in its temporary folder or, when the
 * environment selects the server, a uniquely named database there. It points the program's
 * application and user-data folders, settings file and shared connection at it. The helper methods
 * run statements on that shared connection, translated into its dialect, and fail the test on an
 * error. The destructor undoes each redirection, and on the server it drops the database, its
 * group roles and leftover login accounts.
 */
#include "TestDatabase.h"

#include "Schema.h"
#include "ServerSchema.h"
#include "SettingsStore.h"
#include "ShareDMUnit.h"
#include "StoreChoice.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// QIRVO_TEST_STORE=server puts every test database on the server the test command started.
std::optional<ServerAddress> testServer()
{
    // Any other value, including an unset variable, keeps the file store.
    if (qEnvironmentVariable("QIRVO_TEST_STORE") != u"server")
        return std::nullopt;
    return ServerAddress::parse(qEnvironmentVariable("QIRVO_TEST_SERVER"));
}

void runOn(const ServerAddress& address, const std::function<void(QSqlDatabase&)>& work)
{
    // One fixed connection name is used. The handle goes out of scope before removeDatabase so
    // that the name can be removed and reused by the next call.
    const QString name = u"qirvo-test-setup"_s;
    {
        QSqlDatabase db = address.open(name);
        work(db);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TestDatabase::TestDatabase() : m_server(testServer())
{
    // Settings and a user's own database stay inside the test's folders, never the tester's.
    QStandardPaths::setTestModeEnabled(true);
    Schema::createDatabase(path());
    SetAppDirForTesting(folder());
    SetUserDataDirForTesting(folder() + u"用户数据/"_s);
    SettingsStore::setStorePathForTesting(folder() + u"设置/Qirvo.ini"_s);
    m_shareDM = std::make_unique<TShareDM>();
    if (m_server) {
        // The process id plus this counter keeps names apart. The third database made in process
        // 4242 is qirvo_test_4242_3, so parallel test processes never share one.
        static int created = 0;
        m_serverDatabase = u"qirvo_test_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++created);
        const ServerAddress address = m_server->withDatabase(m_serverDatabase);
        ServerSchema::createDatabaseIfMissing(address);
        runOn(address, [](QSqlDatabase& db) { ServerSchema::create(db); });
        m_shareDM->ADOConnection1.setServer(address);
        // The main window started in a test opens the same server database.
        StoreChoice::setServer(address);
    } else {
        m_shareDM->ADOConnection1.setConnectionString(BuildConnectionString(path(), DatabasePassword));
    }
    m_shareDM->ADOConnection1.open();
}

TestDatabase::~TestDatabase()
{
    // The shared connection goes first, before the redirections are undone and before the server
    // database it uses is dropped.
    m_shareDM.reset();
    SetAppDirForTesting(QString());
    SetUserDataDirForTesting(QString());
    SettingsStore::setStorePathForTesting(QString());
    StoreChoice::setServer(std::nullopt);
    if (m_server)
        runOn(m_server->maintenance(), [this](QSqlDatabase& db) {
            QSqlQuery(db).exec(u"drop database if exists %1 with (force)"_s.arg(m_serverDatabase));
            // Roles span the server: the database's groups go with it, and the accounts a test
            // added, so a later test may add them again. The delivered ones and the guest stay for every test
            // database. One another test is making meanwhile is left to that test.
            QSqlQuery(db).exec(u"drop role if exists %1_admins, %1_clerks"_s.arg(m_serverDatabase));
            // Loops over login roles that are not superusers, not pg_ roles, not one of the three
            // kept names and not a member of any group. Each drop sits in its own exception block,
            // so a role that cannot be dropped is skipped and the loop goes on.
            QSqlQuery(db).exec(uR"(do $$
declare leftover record;
begin
  for leftover in select rolname from pg_roles as r where r.rolcanlogin and not r.rolsuper
      and r.rolname not like 'pg\_%' and r.rolname not in ('系统管理员', '操作员', 'qirvo_guest') and not exists (select 1 from pg_auth_members as m where m.member = r.oid) loop
    begin
      execute format('drop role %I', leftover.rolname);
    exception when others then null;
    end;
  end loop;
end $$)"_s);
        });
}

QString TestDatabase::folder() const
{
    return m_dir.path() + u'/';
}

QString TestDatabase::path() const
{
    return folder() + DatabaseFileName;
}

void TestDatabase::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_shareDM->ADOConnection1.database());
    const QString translated = m_shareDM->ADOConnection1.dialect().translate(sql);
    // The server prepares no schema statement; one without values goes as it is.
    bool done = false;
    if (params.isEmpty()) {
        done = query.exec(translated);
    } else if (query.prepare(translated)) {
        for (const QVariant& param : params)
            query.addBindValue(param);
        done = query.exec();
    }
    // A failed prepare also leaves done false, so it fails the test as well.
    if (!done)
        QTest::qFail(qPrintable(query.lastError().text() + u" in "_s + sql), __FILE__, __LINE__);
}

// The statement run with its values; on failure the test fails and the query is left inactive.
QSqlQuery TestDatabase::run(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_shareDM->ADOConnection1.database());
    // Every statement here goes through prepare with positional ? values, bound in list order.
    query.prepare(m_shareDM->ADOConnection1.dialect().translate(sql));
    for (const QVariant& param : params)
        query.addBindValue(param);
    if (!query.exec())
        QTest::qFail(qPrintable(query.lastError().text() + u" in "_s + sql), __FILE__, __LINE__);
    return query;
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = run(sql, params);
    // Only the first column of the first row is returned. With no row, the test fails and an
    // invalid QVariant comes back.
    if (!query.next()) {
        QTest::qFail(qPrintable(u"no row from "_s + sql), __FILE__, __LINE__);
        return {};
    }
    return query.value(0);
}

QStringList TestDatabase::texts(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = run(sql, params);
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QString TestDatabase::rowText(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = run(sql, params);
    if (!query.next()) {
        QTest::qFail(qPrintable(u"no row from "_s + sql), __FILE__, __LINE__);
        return {};
    }
    QStringList texts;
    // Each column becomes text: null is empty, a date is ISO, and a number goes through double, so
    // 5 reads "5" and 2.50 reads "2.5". A row reads like "a|30||2020-01-02".
    for (int i = 0; i < query.record().count(); ++i) {
        const QVariant value = query.value(i);
        if (value.isNull())
            texts << QString();
        else if (value.typeId() == QMetaType::QDate)
            texts << value.toDate().toString(Qt::ISODate);
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                 value.typeId() == QMetaType::LongLong)
            texts << QString::number(value.toDouble());
        else
            texts << value.toString();
    }
    return texts.join(u'|');
}

void TestDatabase::refuse(const QString& name, const QString& event, const QString& table,
                          const QString& message, const QString& when)
{
    // Single quotes are doubled to form an SQL literal, so it's becomes 'it''s'.
    const QString literal = u"'%1'"_s.arg(QString(message).replace(u'\'', u"''"_s));
    if (!m_server) {
        // On the file, the trigger aborts the statement with the message. A non-empty condition is
        // added after "when" as written.
        exec(u"create trigger %1 before %2 on [%3]%4 begin select raise(abort, %5); end"_s.arg(
            name, event, table, when.isEmpty() ? QString() : u" when "_s + when, literal));
        return;
    }
    // The server needs a trigger function, named after the trigger plus _refuses. The trigger
    // fires for each row, and its condition is wrapped in parentheses.
    exec(u"create function %1_refuses() returns trigger language plpgsql as $body$ begin raise exception "
         u"using message = %2; end $body$"_s.arg(name, literal));
    exec(u"create trigger %1 before %2 on [%3] for each row%4 execute function %1_refuses()"_s.arg(
        name, event, table, when.isEmpty() ? QString() : u" when ("_s + when + u")"_s));
}

void TestDatabase::stopRefusing(const QString& name, const QString& table)
{
    // A server trigger belongs to its table, so dropping it names the table. SQLite trigger names
    // are unique across the schema.
    exec(m_server ? u"drop trigger %1 on [%2]"_s.arg(name, table) : u"drop trigger %1"_s.arg(name));
}

QString TestDatabase::address() const
{
    // The file store's address is its file path.
    if (!m_server)
        return path();
    return m_server->withDatabase(m_serverDatabase).url();
}

QString TestDatabase::rosterText()
{
    QStringList rows;
    // One line per user in name order, each built by rowText and joined by newlines. An empty
    // table gives an empty string.
    for (const QString& name : texts(u"select UserName from [User] order by UserName"_s))
        rows << rowText(u"select UserName, UserAge, UserSex, UserPhone, UserWorkDate, UserCounterName, "
                        u"UserCardID, UserAddress, UserBase from [User] where UserName=?"_s,
                        {name});
    return rows.join(u'\n');
}
