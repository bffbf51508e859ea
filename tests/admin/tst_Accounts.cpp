/*
 * Exercises account administration on a fresh TestDatabase per test; the database may be the file
 * store or a server, and the tests branch on onServer() where the two differ. Each test logs in
 * through the shared connection, drives AccountStore, and reads back the accounts as name:right
 * strings and the ChangeLog as account|action|new lines. The refusal rows check that a refused
 * change leaves both the accounts and the log as they were. A last test checks that plain SQL on
 * the file cannot take away the last administrator.
 */
#include "AccountStore.h"
#include "Accounts.h"
#include "Connection.h"
#include "PlainSql.h"
#include "QirvoError.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Login accounts added, changed and removed by an administrator, on the file as rows of Power and
// on a server as roles, and what the database refuses whichever path asks.
class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changesAreLoggedWithoutPasswords();
    void refusals_data();
    void refusals();
    void workIsLoggedUnderTheSessionsAccount();
    void fileKeepsAnAdministratorForPlainSql();

private:
    // Connected as the account: on a server through its password, on the file by name.
    void logInAs(const QString& account, const QString& password);
    QStringList accounts();
    QStringList logLines();

    std::unique_ptr<TestDatabase> m_db;
};

// Each test gets a new database, so the accounts the tests log in with, 系统管理员 (admin) and 操作员
// (1234), are there every time.
void TestAccounts::init()
{
    m_db = std::make_unique<TestDatabase>();
}

void TestAccounts::cleanup()
{
    // Dropping the database after each test keeps its accounts and log lines out of the next test.
    m_db.reset();
}

void TestAccounts::logInAs(const QString& account, const QString& password)
{
    // logIn must succeed before setAccount names the session's account; the log lines then carry
    // that name.
    Connection& connection = m_db->shareDM().ADOConnection1;
    QVERIFY(connection.logIn(account, password));
    connection.setAccount(account);
}

QStringList TestAccounts::accounts()
{
    QStringList shown;
    // manages goes through arg as 1 or 0, so an administrator shows as 系统管理员:1 and a clerk as
    // 操作员:0.
    for (const Account& account : Accounts::all())
        shown << u"%1:%2"_s.arg(account.name).arg(account.manages);
    return shown;
}

QStringList TestAccounts::logLines()
{
    // The three columns are joined with | in SQL, so each log line compares as one string, in
    // LogIndex order.
    return m_db->texts(
        u"select LogAccount || '|' || LogAction || '|' || LogNew from ChangeLog order by LogIndex"_s);
}

void TestAccounts::changesAreLoggedWithoutPasswords()
{
    logInAs(u"系统管理员"_s, u"admin"_s);
    // The account is added without the right to manage, so mayManage stays false until the change
    // grants it.
    AccountStore::add(u"记账员"_s, u"k1"_s, false);
    QVERIFY(accounts().contains(u"记账员:0"_s));
    QVERIFY(!Accounts::mayManage(u"记账员"_s));
    // One call grants the right and sets the new password k2. The expected log records this as two
    // lines, one for the right and one for the password, and neither line holds the password.
    AccountStore::change(u"记账员"_s, true, u"k2"_s);
    QVERIFY(Accounts::mayManage(u"记账员"_s));
    if (m_db->onServer()) {
        // The server checks the new password, and the old one no longer opens the account.
        const ServerAddress address = ServerAddress::parse(m_db->address());
        QVERIFY_THROWS_EXCEPTION(PasswordRefused, address.signedInAs(u"记账员"_s, u"k1"_s).open(u"probe"_s));
        address.signedInAs(u"记账员"_s, u"k2"_s).open(u"probe"_s);
        QSqlDatabase::removeDatabase(u"probe"_s);
    } else {
        // On the file the stored password reads back as set.
        QCOMPARE(AccountStore::shownPassword(u"记账员"_s), u"k2"_s);
    }
    AccountStore::remove(u"记账员"_s);
    QVERIFY(!accounts().contains(u"记账员:1"_s));

    // In order: add, right change, password change, delete. Every line is under the session's
    // account, and none contains k1 or k2.
    const QStringList expected{u"系统管理员|添加用户|记账员（无管理权限）"_s,
                               u"系统管理员|修改用户|记账员：有管理权限"_s,
                               u"系统管理员|修改密码|登录密码：记账员"_s, u"系统管理员|删除用户|记账员"_s};
    QCOMPARE(logLines(), expected);
    // After the removal the role is gone, so even the last password no longer opens it.
    if (m_db->onServer())
        QVERIFY_THROWS_EXCEPTION(
            PasswordRefused,
            ServerAddress::parse(m_db->address()).signedInAs(u"记账员"_s, u"k2"_s).open(u"probe"_s));
    QSqlDatabase::removeDatabase(u"probe"_s);
}

void TestAccounts::refusals_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<std::function<void()>>("change");
    QTest::addColumn<QString>("refusal");
    // keep gives the password the change passes: null on a server, admin on the file. m_db is read
    // only when the row runs, after init has built the database, not while this table is built.
    const auto keep = [this] {
        return m_db->onServer() ? QString() : u"admin"_s;
    };
    QTest::newRow("deleting oneself") << u"系统管理员"_s << u"admin"_s
                                      << std::function<void()>([] { AccountStore::remove(u"系统管理员"_s); })
                                      << u"不能删除正在使用的登录用户"_s;
    QTest::newRow("the last administrator loses the right")
        << u"系统管理员"_s << u"admin"_s
        << std::function<void()>([keep] { AccountStore::change(u"系统管理员"_s, false, keep()); })
        << u"最后一个有管理权限的用户"_s;
    // The schema's owner (the file's program without a login) is no account of its own.
    QTest::newRow("the last administrator deleted")
        << QString() << QString() << std::function<void()>([] { AccountStore::remove(u"系统管理员"_s); })
        << u"最后一个有管理权限的用户"_s;
    // 操作员 already exists, so adding it again is refused.
    QTest::newRow("a name in use") << u"系统管理员"_s << u"admin"_s << std::function<void()>([] {
        AccountStore::add(u"操作员"_s, u"x"_s, false);
    }) << u"已有同名的登录用户"_s;
    // A name of blanks counts as no name.
    QTest::newRow("no name") << u"系统管理员"_s << u"admin"_s
                             << std::function<void()>([] { AccountStore::add(u"  "_s, u"x"_s, false); })
                             << u"请输入用户名"_s;
    QTest::newRow("a clerk adds an account")
        << u"操作员"_s << u"1234"_s << std::function<void()>([] { AccountStore::add(u"x"_s, u"y"_s, true); })
        << u"没有这项操作的权限"_s;
}

void TestAccounts::refusals()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(std::function<void()>, change);
    QFETCH(QString, refusal);
    // On the file the program keeps the clerk off the management tab; only the server can check.
    if (account == u"操作员" && !m_db->onServer())
        QSKIP("the file cannot tell one account's session from another's");
    // With no account named, the change runs on the connection as TestDatabase opened it.
    if (!account.isEmpty())
        logInAs(account, password);
    // Snapshots taken before the change let the comparisons after the catch prove that the refusal
    // wrote nothing.
    const QStringList before = accounts();
    const QStringList linesBefore = logLines();
    try {
        change();
        // Reached only if change() returned normally; QFAIL ends the row as failed.
        QFAIL("the change must be refused");
    } catch (const QirvoError& error) {
        // The refusal text only has to appear in the message, so the message may carry more around
        // it.
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
    QCOMPARE(accounts(), before);
    QCOMPARE(logLines(), linesBefore);
}

void TestAccounts::workIsLoggedUnderTheSessionsAccount()
{
    logInAs(u"操作员"_s, u"1234"_s);
    // Adding a worker writes a ChangeLog line under the session's account.
    ExecSQLText(ShareDM->ADOQueryTemp1, u"insert into [User] (UserName) values (?)"_s, {u"王五"_s});
    if (m_db->onServer()) {
        // A session cannot claim another account for its lines.
        m_db->exec(u"select set_config('qirvo.account', '系统管理员', 0 = 1)"_s);
        ExecSQLText(ShareDM->ADOQueryTemp1, u"insert into [User] (UserName) values (?)"_s, {u"赵六"_s});
    }
    const QStringList accountsLogged = m_db->texts(u"select distinct LogAccount from ChangeLog"_s);
    // distinct gives one entry per account, so a single 操作员 shows that no line went under 系统管理员.
    QCOMPARE(accountsLogged, QStringList{u"操作员"_s});
}

void TestAccounts::fileKeepsAnAdministratorForPlainSql()
{
    if (m_db->onServer())
        QSKIP("on a server no account writes Power; the roles are the accounts");
    QString error;
    // Plain SQL does not go through AccountStore, so the database itself must refuse to delete the
    // only administrator. Its error carries the QIRVO-LAST-ADMINISTRATOR marker.
    QVERIFY(!RunPlainSql(*m_db, u"delete from Power where PowerName = '系统管理员'"_s, &error));
    QVERIFY2(error.contains(u"QIRVO-LAST-ADMINISTRATOR"_s), qPrintable(error));
    // Clearing every account's right is refused the same way.
    QVERIFY(!RunPlainSql(*m_db, u"update Power set PowerSet = 0"_s));
    QVERIFY(
        RunPlainSql(*m_db, u"insert into Power (PowerName, PowerKey, PowerSet) values ('主管', 'z', 1)"_s));
    QVERIFY(RunPlainSql(*m_db, u"update Power set PowerSet = 0 where PowerName = '系统管理员'"_s));
    QCOMPARE(accounts(), (QStringList{u"系统管理员:0"_s, u"操作员:0"_s, u"主管:1"_s}));
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_Accounts.moc"
