/*
 * Checks the rules the database itself enforces on payroll and its links, by running plain SQL
 * through RunPlainSql rather than through Query. init builds a small data set and closes one
 * period with PeriodClosing::close. digest reduces the relevant tables to one row, so a refused
 * statement can be shown to have changed nothing. The cases cover writes to the closed period's
 * payroll and to PaidPayroll, deleting work types and workers that are still referenced, and a
 * rename carried to linked rows. The last test downgrades the schema to version 3 and checks that
 * the upgrade rebuilds the paid copies, removes placeholder work types and leaves ChangeLog
 * untouched.
 */
#include "ClosedPeriods.h"
#include "PeriodClosing.h"
#include "PlainSql.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "TestDatabase.h"

#include <QSqlDatabase>
#include <QTest>

using namespace Qt::StringLiterals;

// What the database itself holds, whoever writes to it: tried through the store's own client.
// November is paid and closed; 张三 also worked in December, 李四 only in November.
class TestLinkGuards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainStatements_data();
    void plainStatements();
    void renameCarriesEveryRowButThePaidPayroll();
    void earlierVersionIsTidiedByTheUpgrade();

private:
    QString digest();

    std::unique_ptr<TestDatabase> m_db;
};

void TestLinkGuards::init()
{
    m_db = std::make_unique<TestDatabase>();
    // Two work types, so that one is used by entries and one by none.
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工'), ('02', '包装')"_s);
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000), ('李四', 800)"_s);
    // The first worker has one entry inside the closed period and one after it; the second worker
    // has one inside only.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordSum, RecordRecordDate) "
        u"values ('A1', '张三', 1, 5, '2026-11-05'), ('A2', '李四', 1, 10, '2026-11-06'), "
        u"('A3', '张三', 1, 7, '2026-12-02')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-11-10', 100), "
               u"('李四', '2026-11-11', -20)"_s);
    // The payroll sums match base plus the period's entries and rewards: 1000 + 5 + 100 = 1105 and
    // 800 + 10 - 20 = 790.
    m_db->exec(u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
               u"payforSum) values (1, '张三', '2026-11-01', '2026-11-30', 1000, 1105), "
               u"(1, '李四', '2026-11-01', '2026-11-30', 800, 790)"_s);
    // Closes the period covering those payroll rows; the tests below expect its paid copies in
    // PaidPayroll.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
}

void TestLinkGuards::cleanup()
{
    m_db.reset();
}

QString TestLinkGuards::digest()
{
    // Counts and totals of every guarded table, plus the second worker's rewards, so any row
    // added, removed or moved changes the text.
    return m_db->rowText(
        u"select (select count(*) from RecordTable), (select total(RecordSum) from RecordTable), "
        u"(select count(*) from [Counter]), (select count(*) from [User]), (select count(*) from Payfor), "
        u"(select total(payforSum) from Payfor), (select count(*) from PaidPayroll), "
        u"(select total(payforSum) from PaidPayroll), (select count(*) from jcheng where jchengUser='李四')"_s);
}

void TestLinkGuards::plainStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("change a payroll row of the closed period")
        << u"update Payfor set payforSum = 9999 where payforUser = '张三'"_s << false;
    // Re-enabling a closed payroll row is refused like any other change to it.
    QTest::newRow("withdraw a payroll row of the closed period")
        << u"update Payfor set PayforEnable = 1 where payforUser = '张三'"_s << false;
    QTest::newRow("delete a payroll row of the closed period") << u"delete from Payfor"_s << false;
    // A row starting inside the closed period is refused even though it ends after it.
    QTest::newRow("add a payroll row inside the closed period")
        << u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforSum) values "
           u"(1, '王五', '2026-11-15', '2026-12-15', 1)"_s
        << false;
    QTest::newRow("change the paid payroll") << u"update PaidPayroll set payforSum = 1"_s << false;
    QTest::newRow("delete the paid payroll") << u"delete from PaidPayroll"_s << false;
    QTest::newRow("add to the paid payroll")
        << u"insert into PaidPayroll (PaidStart, PaidEnd, payforUser, payforSum) values ('2026-11-01', "
           u"'2026-11-30', '王五', 1)"_s
        << false;
    QTest::newRow("delete a work type entries use")
        << u"delete from [Counter] where CounterSerial = '01'"_s << false;
    QTest::newRow("delete a work type no entry uses")
        << u"delete from [Counter] where CounterSerial = '02'"_s << true;
    // The first worker still has an entry after the closed period, so deleting him is refused; the
    // second, whose work is all inside it, may go.
    QTest::newRow("delete a worker with unpaid entries")
        << u"delete from [User] where UserName = '张三'"_s << false;
    QTest::newRow("delete a worker whose work is all paid")
        << u"delete from [User] where UserName = '李四'"_s << true;
    QTest::newRow("move a paid entry to another worker")
        << u"update RecordTable set RecordUser = '张三' where RecordSerial = 'A2'"_s << false;
    QTest::newRow("move a paid reward to another worker")
        << u"update jcheng set jchengUser = '张三' where jchengUser = '李四'"_s << false;
    // A payroll row lying wholly after the closed period is allowed.
    QTest::newRow("payroll of December") << u"insert into Payfor (PayforEnable, payforUser, payforStartDate, "
                                            u"payforEndDate, payforSum) values (1, '张三', '2026-12-01', "
                                            u"'2026-12-31', 1)"_s
                                         << true;
}

void TestLinkGuards::plainStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const QString before = digest();
    QString error;
    // Runs the statement outside Query; a refused one returns false and fills error.
    const bool ran = RunPlainSql(*m_db, sql, &error);
    QVERIFY2(ran == allowed, qPrintable(error));
    if (!allowed) {
        // A refused statement must leave every counted table as it was and report an error
        // carrying a QIRVO- code.
        QCOMPARE(digest(), before);
        QVERIFY2(error.contains(u"QIRVO-"_s), qPrintable(error));
    }
}

void TestLinkGuards::renameCarriesEveryRowButThePaidPayroll()
{
    // An open payroll row after the closed period, so the rename has an unpaid row to carry.
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforSum) values "
        u"(1, '张三', '2026-12-01', '2026-12-31', 1007)"_s);
    QString error;
    QVERIFY2(RunPlainSql(*m_db, u"update [User] set UserName = '张三丰' where UserName = '张三'"_s, &error),
             qPrintable(error));
    // Both of the first worker's entries, inside and after the closed period, move to the new
    // name.
    QCOMPARE(m_db->scalar(u"select count(*) from RecordTable where RecordUser = '张三丰'"_s).toInt(), 2);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng where jchengUser = '张三丰'"_s).toInt(), 1);
    // Only the enabled, still open payroll row takes the new name, with its 1007.
    QCOMPARE(m_db->rowText(u"select payforUser, payforSum from Payfor where PayforEnable = 1"_s),
             u"张三丰|1007"_s);
    // What was paid keeps the name it was paid under.
    QCOMPARE(m_db->scalar(u"select count(*) from PaidPayroll where payforUser = '张三'"_s).toInt(), 1);
    // The closed payroll row keeps the old name, as does its paid copy.
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor where payforUser = '张三'"_s).toInt(), 1);
}

// A database of the version before paid copies, closed by the program of then: its closing's
// payroll rows are still listed, and a killed work-type editor left its placeholder.
void TestLinkGuards::earlierVersionIsTidiedByTheUpgrade()
{
    // Removes PaidPayroll and the guarding triggers or functions, then sets the schema version
    // back to 3, with separate statements for the server and the local database.
    const QStringList downgrade =
        m_db->onServer()
            ? QStringList{u"drop table paidpayroll"_s,
                          u"drop function qirvo_closed_payfor, qirvo_frozen_paidpayroll, qirvo_user_renamed, "
                          u"qirvo_user_deleted, qirvo_counter_deleted cascade"_s,
                          u"update qirvo_schema set version = 3"_s}
            : QStringList{u"drop table PaidPayroll"_s,
                          u"drop trigger PayforClosedInsert"_s,
                          u"drop trigger PayforClosedUpdate"_s,
                          u"drop trigger PayforClosedDelete"_s,
                          u"drop trigger UserRenameCarriesWork"_s,
                          u"drop trigger UserDeleteKeepsWork"_s,
                          u"drop trigger CounterDeleteKeepsEntries"_s,
                          u"pragma user_version = 3"_s};
    // The current closing record is replaced below by one in the form the older program wrote.
    m_db->exec(u"delete from ClosedPeriod"_s);
    for (const QString& statement : downgrade)
        m_db->exec(statement);
    // Re-enables every payroll row, since the older closing left them listed.
    m_db->exec(u"update Payfor set PayforEnable = 1"_s);
    m_db->exec(u"insert into ClosedPeriod (ClosedStart, ClosedEnd, ClosedAccount, ClosedTime) values "
               u"('2026-11-01', '2026-11-30', '系统管理员', '2026-12-01 09:30:00')"_s);
    // Work types an earlier editor left half-made when the program was killed: coded "mark", unnamed.
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('mark', null), ('MARK', ''), "
               u"('mark', '标记')"_s);
    // A price on each work type coded exactly 'mark', so removing a placeholder must also take its
    // price.
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) select CounterIndex, 0.1 from [Counter] where "
               u"CounterSerial = 'mark'"_s);
    // The log size before upgrading, to show that the upgrade itself logs nothing.
    const int logLines = m_db->scalar(u"select count(*) from ChangeLog"_s).toInt();

    QSqlDatabase database = m_db->shareDM().ADOConnection1.database();
    // Both upgrade paths return the version they started from.
    const int upgradedFrom = m_db->onServer() ? ServerSchema::checkAndUpgrade(database, u"qirvo"_s)
                                              : Schema::upgrade(database, [] {});
    QCOMPARE(upgradedFrom, 3);
    // The two closed payroll rows are copied into PaidPayroll: 1105 + 790 = 1895.
    QCOMPARE(
        m_db->rowText(u"select count(*), total(payforSum), min(PaidStart), max(PaidEnd) from PaidPayroll"_s),
        u"2|1895|2026-11-01|2026-11-30"_s);
    // The copied rows are no longer listed as enabled payroll.
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor where PayforEnable = 1"_s).toInt(), 0);
    // Only the named work type remains, and no price is left pointing at a removed one.
    QCOMPARE(m_db->texts(u"select CounterName from [Counter] where CounterSerial = 'mark'"_s),
             QStringList{u"标记"_s});
    QCOMPARE(m_db->scalar(u"select count(*) from Price where PriceCounter not in (select CounterIndex from "
                          u"[Counter])"_s)
                 .toInt(),
             0);
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog"_s).toInt(), logLines);
    // After the upgrade the guards are back, so a write to closed payroll is refused again.
    QVERIFY(!RunPlainSql(*m_db, u"update Payfor set payforSum = 1"_s));
}

QTEST_GUILESS_MAIN(TestLinkGuards)
#include "tst_LinkGuards.moc"
