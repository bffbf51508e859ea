/*
 * Runs only when QIRVO_TEST_STORE is server; otherwise init skips each test. Each test fills every
 * table with rows that include quotes, nulls and dates. state() snapshots all rows and the
 * accounts, and the snapshots are compared across backup and restore. The restore test also checks
 * that the safety copy written during a restore is itself a backup that restores.
 */
#include "Accounts.h"
#include "DatabaseCopies.h"
#include "QirvoError.h"
#include "ScratchConnection.h"
#include "ServerCopies.h"
#include "TestDatabase.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Backup and restore of a server database through the same Qirvo.mdb files the file store uses.
class TestServerCopies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void backupHoldsEveryRowAsAFileBackup();
    void restoreReplacesTheRowsAndKeepsWhatItReplaced();

private:
    void fill();
    QString state();

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_out;
};

void TestServerCopies::init()
{
    // QSKIP in init skips the test function about to run.
    if (qEnvironmentVariable("QIRVO_TEST_STORE") != u"server")
        QSKIP("server copies are tested with QIRVO_TEST_STORE=server");
    m_db = std::make_unique<TestDatabase>();
    fill();
}

void TestServerCopies::fill()
{
    // Doubled quotes store O'Neil's, so the copy must carry a quote through.
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车缝', '件'), "
        u"('02', 'O''Neil''s', '箱')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.35), (2, 1.25)"_s);
    // 李四 has a null base and date, so nulls must survive the copy too.
    m_db->exec(
        u"insert into [User] (UserName, UserBase, UserWorkDate) values ('张三', 1500.5, '2020-03-01'), "
        u"('李四', null, null)"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate, RecordRemark) values ('A1', '张三', 1, 0.35, 3, 1.05, '2026-12-01', "
        u"'加急''单'), ('A2', '李四', 2, 1.25, 2, 2.5, '2026-12-02', null)"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum) values "
               u"('张三', '2026-12-03', '全勤', 50)"_s);
}

// Every table's rows in key order, as text alike in both stores.
QString TestServerCopies::state()
{
    QStringList rows;
    for (const auto& [table, columns] :
         {std::pair{u"RecordTable"_s, u"RecordIndex, RecordSerial, RecordUser, RecordCounter, RecordSum, "
                                      u"RecordRecordDate, RecordRemark"_s},
          std::pair{u"Counter"_s, u"CounterIndex, CounterSerial, CounterName, CounterUnit"_s},
          std::pair{u"Price"_s, u"PriceCounter, PriceValue"_s},
          std::pair{u"User"_s, u"UserName, UserBase, UserWorkDate"_s},
          std::pair{u"jcheng"_s, u"jchengIndex, jchengUser, jchengDate, jchengSum"_s}}) {
        // rowKey gives the table's key column. Keys are listed in order, then each row's chosen
        // columns are fetched by key, so lines come out alike in both stores.
        const QString key = m_db->rowKey(table);
        for (const QString& row : m_db->texts(u"select %1 from [%2] order by %1"_s.arg(key, table)))
            rows << table + u": "_s +
                        m_db->rowText(u"select %1 from [%2] where %3=?"_s.arg(columns, table, key), {row});
    }
    for (const Account& account : Accounts::all())
        rows << u"Account: %1|%2"_s.arg(account.name).arg(account.manages);
    return rows.join(u'\n');
}

void TestServerCopies::backupHoldsEveryRowAsAFileBackup()
{
    const QString target = m_out.filePath(u"备份.mdb"_s);
    ServerCopies::backup(m_db->shareDM().ADOConnection1, target);
    DatabaseCopies::examineBackup(target);
    // QDir::Hidden also lists hidden files, so nothing but the backup may be left in the folder.
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"备份.mdb"_s});
    // Restored into a fresh server database, the backup gives back the same rows.
    const QString before = state();
    // Checks that the snapshot holds the hard values, so an equal snapshot later shows they
    // survived the copy.
    QVERIFY2(before.contains(u"加急'单"_s) && before.contains(u"O'Neil's"_s) &&
                 before.contains(u"2020-03-01"_s) && before.contains(u"Account: 系统管理员|1"_s) &&
                 before.contains(u"jcheng: 1|张三|2026-12-03|50"_s),
             qPrintable(before));
    // The accounts and their rights travel; a server's passwords cannot be read, so none does.
    {
        const ScratchConnection copy(target);
        QSqlQuery accounts(copy.database());
        // ifnull shows a missing PowerKey as -, and rowid gives a fixed order.
        QVERIFY(
            accounts.exec(u"select PowerName, ifnull(PowerKey, '-'), PowerSet from Power order by rowid"_s));
        QStringList copied;
        while (accounts.next())
            copied << u"%1|%2|%3"_s.arg(accounts.value(0).toString(), accounts.value(1).toString(),
                                        accounts.value(2).toString());
        const QStringList expected = m_db->onServer()
                                         ? QStringList{u"操作员|-|0"_s, u"系统管理员|-|1"_s}
                                         : QStringList{u"系统管理员|admin|1"_s, u"操作员|1234|0"_s};
        QCOMPARE(copied, expected);
    }
    // A new TestDatabase, without the filled rows, receives the restore.
    m_db = std::make_unique<TestDatabase>();
    // restore also takes the path where it writes a copy of the rows it replaces.
    ServerCopies::restore(m_db->shareDM().ADOConnection1, target, m_out.filePath(u"safety.mdb"_s));
    QCOMPARE(state(), before);
}

void TestServerCopies::restoreReplacesTheRowsAndKeepsWhatItReplaced()
{
    const QString backup = m_out.filePath(u"backup.mdb"_s);
    ServerCopies::backup(m_db->shareDM().ADOConnection1, backup);
    const QString backedUp = state();
    // Deleting A1 and adding B9 makes the current rows differ from the backup.
    m_db->exec(u"delete from RecordTable where RecordSerial='A1'"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter) values ('B9', '张三', 1)"_s);
    if (m_db->onServer())
        m_db->exec(u"select qirvo_add_account('会计', 0 = 1, null)"_s);
    const QString changed = state();

    const QString safety = m_out.filePath(u"safety.mdb"_s);
    ServerCopies::restore(m_db->shareDM().ADOConnection1, backup, safety);
    // The server's accounts stay as they are: the restore brings rows, not roles.
    QCOMPARE(state().remove(u"\nAccount: 会计|0"_s), backedUp);
    // A new entry is numbered after the restored ones.
    m_db->exec(u"insert into RecordTable (RecordSerial) values ('C1')"_s);
    // The restored entries hold indexes 1 and 2, so the next entry gets 3, not the 4 that would
    // follow B9.
    QCOMPARE(m_db->scalar(u"select RecordIndex from RecordTable where RecordSerial='C1'"_s).toInt(), 3);

    // The replaced rows are in the safety copy, itself a backup that restores.
    DatabaseCopies::examineBackup(safety);
    // Restoring the safety copy brings back B9 in place of A1, and the accounts, 会计 included, stay
    // as they are.
    ServerCopies::restore(m_db->shareDM().ADOConnection1, safety, m_out.filePath(u"safety2.mdb"_s));
    QCOMPARE(state(), changed);
}

QTEST_GUILESS_MAIN(TestServerCopies)
#include "tst_ServerCopies.moc"
