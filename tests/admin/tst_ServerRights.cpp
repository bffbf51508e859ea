/*
 * Sets up a server database with one worker, one November entry, a modification password,
 * November's payroll and a closed November. It then checks what each account may do, both through
 * plain SQL and through the program's own calls. RunPlainSqlAs connects as the named account with
 * the given password: 1234 for 操作员, admin for 系统管理员, and qirvo_guest for itself. Counts and sums
 * taken before and after a refused statement show that nothing changed. On the file store init
 * skips every test.
 */
#include "ClosedPeriods.h"
#include "Connection.h"
#include "PasswordRules.h"
#include "PayrollGenerator.h"
#include "PeriodClosing.h"
#include "PlainSql.h"
#include "QirvoError.h"
#include "ServerCopies.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What the server itself refuses to an account, whatever program it uses: here psql, with the
// account's own password, as a clerk who finds psql on his workstation would.
class TestServerRights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clerkCannotGoRoundTheRules_data();
    void clerkCannotGoRoundTheRules();
    void clerkWritesWorkUnderHisOwnName();
    void beforeLoginOnlyTheAccountNamesAreLearnt();
    void administratorClosesOnlyThroughTheGuardedFunction();
    void onlyAnAdministratorRestores();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestServerRights::init()
{
    m_db = std::make_unique<TestDatabase>();
    if (!m_db->onServer())
        QSKIP("the file has no accounts the database could tell apart");
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000)"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordSum, RecordRecordDate) "
        u"values ('A1', '张三', 1, 5, '2026-11-05')"_s);
    // mod is the password the guarded functions are later called with.
    PasswordRules::setModifyPassword(u"mod"_s);
    PayrollGenerator::generate({u"张三"_s}, QDate(2026, 11, 1), QDate(2026, 11, 30));
    // Closing November gives the later statements a closed month whose entry and payroll they try
    // to change.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
}

void TestServerRights::cleanup()
{
    m_db.reset();
}

void TestServerRights::clerkCannotGoRoundTheRules_data()
{
    QTest::addColumn<QString>("statement");
    // Each row is one thing a clerk might try: reading secrets, undoing a closing, touching the
    // log or closed-month data, making a role, or calling a guarded function.
    QTest::newRow("read the modification password") << u"select value from qirvo_secret"_s;
    QTest::newRow("read the login passwords") << u"select rolpassword from pg_authid"_s;
    QTest::newRow("reopen a month by deleting its closing") << u"delete from ClosedPeriod"_s;
    QTest::newRow("change a log line") << u"update ChangeLog set LogAccount = '系统管理员'"_s;
    QTest::newRow("delete the log") << u"delete from ChangeLog"_s;
    QTest::newRow("write a log line")
        << u"insert into ChangeLog (LogAccount, LogAction) values ('系统管理员', 'x')"_s;
    QTest::newRow("change the payroll of a closed month") << u"update Payfor set payforSum = 1"_s;
    QTest::newRow("change a paid payroll") << u"update PaidPayroll set payforSum = 1"_s;
    QTest::newRow("change a closed month's entry") << u"update RecordTable set RecordSum = 1"_s;
    QTest::newRow("create a role") << u"create role thief login password 'x'"_s;
    QTest::newRow("close a month") << u"select qirvo_close_period('2026-12-01', '2026-12-31', 'mod')"_s;
    QTest::newRow("reopen a month") << u"select qirvo_reopen_last('mod')"_s;
    QTest::newRow("give himself the right") << u"select qirvo_change_account('操作员', true, null)"_s;
    QTest::newRow("set the modification password") << u"select qirvo_set_modify_password('x')"_s;
    QTest::newRow("keep his writes out of the log") << u"select qirvo_quiet_token('all')"_s;
}

void TestServerRights::clerkCannotGoRoundTheRules()
{
    QFETCH(QString, statement);
    // Five numbers in one row: the log and closing counts, then three sums. Taking them before and
    // after the statement shows that a refused statement left nothing written.
    const QString before = m_db->rowText(
        u"select (select count(*) from ChangeLog), (select count(*) from ClosedPeriod), (select "
        u"total(payforSum) "
        u"from Payfor), (select total(payforSum) from PaidPayroll), (select total(RecordSum) from RecordTable)"_s);
    // The same account reads the working tables: the refusal is the rule, not a failed login.
    QVERIFY(RunPlainSqlAs(*m_db, u"操作员"_s, u"1234"_s, u"select count(*) from RecordTable"_s));
    QString error;
    QVERIFY(!RunPlainSqlAs(*m_db, u"操作员"_s, u"1234"_s, statement, &error));
    // An authentication error would mean the login failed rather than the rule refusing the
    // statement.
    QVERIFY2(!error.contains(u"authentication"_s), qPrintable(error));
    QCOMPARE(
        m_db->rowText(u"select (select count(*) from ChangeLog), (select count(*) from ClosedPeriod), "
                      u"(select total(payforSum) from Payfor), (select total(payforSum) from PaidPayroll), "
                      u"(select total(RecordSum) from RecordTable)"_s),
        before);
}

void TestServerRights::clerkWritesWorkUnderHisOwnName()
{
    // Both statements run in one session, so set_config tries to claim 系统管理员 before the insert.
    QVERIFY(RunPlainSqlAs(*m_db, u"操作员"_s, u"1234"_s,
                          u"select set_config('qirvo.account', '系统管理员', 0 = 1); "
                          u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordSum, "
                          u"RecordRecordDate) values ('B1', '张三', 1, 8, '2026-12-02')"_s));
    // The log line for B1 still names 操作员.
    QCOMPARE(
        m_db->texts(u"select LogAccount from ChangeLog where LogKind = '计件记录' and LogNew like '%B1%'"_s),
        QStringList{u"操作员"_s});
    // A wrong password is refused, so the earlier success was a real login as 操作员.
    QVERIFY(!RunPlainSqlAs(*m_db, u"操作员"_s, u"wrong"_s, u"select 1"_s));
}

// The role a workstation's address names connects before anyone logged in.
void TestServerRights::beforeLoginOnlyTheAccountNamesAreLearnt()
{
    // The guest may call qirvo_accounts() to list the account names.
    QVERIFY(RunPlainSqlAs(*m_db, u"qirvo_guest"_s, u"qirvo_guest"_s, u"select name from qirvo_accounts()"_s));
    // Each statement reads a table, writes the log, or checks the modification password; every one
    // must fail for the guest.
    for (const QString& statement :
         {u"select count(*) from RecordTable"_s, u"select count(*) from [User]"_s,
          u"select count(*) from ChangeLog"_s, u"select qirvo_log_action('x', 'y')"_s,
          u"select qirvo_modify_password_matches('mod')"_s})
        QVERIFY2(!RunPlainSqlAs(*m_db, u"qirvo_guest"_s, u"qirvo_guest"_s, statement), qPrintable(statement));
    // Without its password the program says where it belongs.
    try {
        ServerAddress::parse(m_db->address()).signedInAs(u"qirvo_guest"_s, u"wrong"_s).open(u"guest"_s);
        QFAIL("a wrong password must be refused");
    } catch (const PasswordRefused& refused) {
        // The message names the refused role and points to ~/.pgpass, the file a libpq client
        // reads passwords from.
        QVERIFY2(refused.message().contains(u"服务器没有接受用户“qirvo_guest”的密码"_s) &&
                     refused.message().contains(u"~/.pgpass"_s),
                 qPrintable(refused.message()));
    }
    // Frees the connection name the failed open registered.
    QSqlDatabase::removeDatabase(u"guest"_s);
}

void TestServerRights::administratorClosesOnlyThroughTheGuardedFunction()
{
    // Even the administrator cannot write ClosedPeriod directly. The guarded function compares the
    // password exactly, so Mod does not match mod.
    for (const QString& statement :
         {u"insert into ClosedPeriod (ClosedStart, ClosedEnd) values ('2026-12-01', '2026-12-31')"_s,
          u"delete from ClosedPeriod"_s, u"select qirvo_close_period('2026-12-01', '2026-12-31', 'Mod')"_s})
        QVERIFY2(!RunPlainSqlAs(*m_db, u"系统管理员"_s, u"admin"_s, statement), qPrintable(statement));

    Connection& connection = m_db->shareDM().ADOConnection1;
    // The program's own path: log in, then name the session's account.
    QVERIFY(connection.logIn(u"系统管理员"_s, u"admin"_s));
    connection.setAccount(u"系统管理员"_s);
    try {
        PeriodClosing::close(QDate(2026, 12, 1), QDate(2026, 12, 31), u"wrong"_s);
        QFAIL("a wrong modification password must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(u"单据修改密码不对"_s), qPrintable(error.message()));
    }
    // The closing records the account that made it, and the last 结账 log line names the same
    // account.
    const ClosedPeriod closed = PeriodClosing::close(QDate(2026, 12, 1), QDate(2026, 12, 31), u"mod"_s);
    QCOMPARE(closed.account, u"系统管理员"_s);
    QCOMPARE(
        m_db->texts(u"select LogAccount from ChangeLog where LogKind = '结账' order by LogIndex"_s).last(),
        u"系统管理员"_s);
    // reopenLast reopens the latest closing, December, not the November one from init.
    const ClosedPeriod reopened = PeriodClosing::reopenLast(u"mod"_s);
    QCOMPARE(reopened.start, QDate(2026, 12, 1));
}

// A restore replaces the closed periods and the log too, through the server's functions only.
void TestServerRights::onlyAnAdministratorRestores()
{
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"backup.mdb"_s);
    Connection& connection = m_db->shareDM().ADOConnection1;
    // The clerk may take a backup, but a restore from him throws.
    QVERIFY(connection.logIn(u"操作员"_s, u"1234"_s));
    ServerCopies::backup(connection, backup);
    QVERIFY_THROWS_EXCEPTION(QirvoError,
                             ServerCopies::restore(connection, backup, folder.filePath(u"safety1.mdb"_s)));

    QVERIFY(connection.logIn(u"系统管理员"_s, u"admin"_s));
    // B1 is added after the backup, so after the restore only A1 remains.
    m_db->exec(u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordRecordDate) values "
               u"('B1', '张三', 1, '2026-12-02')"_s);
    ServerCopies::restore(connection, backup, folder.filePath(u"safety2.mdb"_s));
    QCOMPARE(m_db->texts(u"select RecordSerial from RecordTable"_s), QStringList{u"A1"_s});
    // November's closing comes back with the rows, and the restore is logged under the
    // administrator.
    QCOMPARE(m_db->scalar(u"select count(*) from ClosedPeriod"_s).toInt(), 1);
    QCOMPARE(m_db->texts(u"select LogAccount from ChangeLog where LogKind = '恢复数据'"_s),
             QStringList{u"系统管理员"_s});
}

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_ServerRights.moc"
