/*
 * Tests Query, the dataset through which the program reads and writes tables. Each test gets a
 * fresh TestDatabase, built before it and dropped after it, and mostly works through the shared
 * ADOQueryTemp1 or through Query objects on the shared connection. The first tests follow a
 * dataset through open, moving, append, edit, post, cancel and remove, checking what reaches the
 * database, which datasets refuse writes and which signals fire. Later tests cover a row changed
 * by another writer between read and post, a server connection ended under the program, and SQL
 * functions the statements rely on. The windowed tests compare a Query that reads rows a page at a
 * time by key against one that reads the whole result, covering totals and removal.
 */
#include "HandlerGuard.h"
#include "MessageBoxRecorder.h"
#include "QirvoError.h"
#include "Query.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"

#include <QDate>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no rows or open datasets carry over from one test to the
    // next.
    void init() { m_db = std::make_unique<TestDatabase>(); }
    // Destroying the database after each test also discards the shared data module that temp()
    // points into.
    void cleanup() { m_db.reset(); }

    void walksRowsToEof();
    void closedDatasetErrorNamesTheCause();
    void appendPostShowsNewKey();
    void editWritesOnlyThatRow();
    void cancelDropsUnpostedRow();
    void removeDeletesCurrentRow();
    void joinIsReadOnly();
    void computedColumnIsNotWritable();
    void signalsFollowChanges();
    void datesAndBooleansAreStoredPlainly();
    void changeMadeMeanwhileIsNotWrittenOver_data();
    void changeMadeMeanwhileIsNotWrittenOver();
    void lostServerConnectionIsToldAndMadeAnew();

    void sqlFunctions_data();
    void sqlFunctions();

    void windowedRowsEqualTheWholeResult_data();
    void windowedRowsEqualTheWholeResult();
    void linesAddedAtTheTopMeanwhileNeitherRepeatNorHide_data();
    void linesAddedAtTheTopMeanwhileNeitherRepeatNorHide();
    void windowedRemoveKeepsTotalsRight_data();
    void windowedRemoveKeepsTotalsRight();

private:
    // Returns a reference, so successive OpenTable and OpenQuery calls in one test act on the same
    // dataset object.
    Query& temp() { return m_db->shareDM().ADOQueryTemp1; }
    // Inserts two work types with fixed keys 1 and 2, then count RecordTable entries and count
    // jcheng rows built from the loop index.
    void fillEntries(int count);
    std::unique_ptr<TestDatabase> m_db;
};

void TestQuery::walksRowsToEof()
{
    m_db->exec(u"insert into [User] (UserName) values ('a'), ('b')"_s);
    OpenTable(temp(), u"User"_s, u"Select * from [User]"_s);
    QCOMPARE(temp().recordCount(), 2);
    QStringList seen;
    // Opening lands on row 0, so the first value is read before any next(); the loop reads first
    // and then advances.
    while (!temp().eof()) {
        // The lower-case field name is expected to find the UserName column.
        seen << temp().value(u"username"_s).toString();
        temp().next();
    }
    QCOMPARE(seen, (QStringList{u"a"_s, u"b"_s}));
    // Stepping past the last row sets eof but leaves the current row on the last one, index 1 for
    // two rows.
    QCOMPARE(temp().currentRow(), 1);

    // A bound parameter that matches no row gives eof at once and a count of 0.
    OpenTable(temp(), u"User"_s, u"Select * from [User] where UserName=?"_s, {u"none"_s});
    QVERIFY(temp().eof());
    QCOMPARE(temp().recordCount(), 0);
}

void TestQuery::closedDatasetErrorNamesTheCause()
{
    // A failed open is not thrown here; it leaves the dataset inactive, and the next read raises
    // instead.
    OpenQuery(temp(), u"Select * from NoSuchTable"_s);
    QVERIFY(!temp().isActive());
    try {
        // Any read of the closed dataset must throw. The message must contain the Chinese phrase
        // for a closed dataset, and its first line must name the table whose open failed.
        temp().recordCount();
        QFAIL("reading a closed dataset must raise");
    } catch (const QirvoError& error) {
        QVERIFY(error.message().contains(u"已关闭的数据集"_s));
        // The cause first.
        QVERIFY2(error.message().section(u'\n', 0, 0).contains(u"NoSuchTable"_s, Qt::CaseInsensitive),
                 qPrintable(error.message()));
    }
}

void TestQuery::appendPostShowsNewKey()
{
    // The filter on the serial makes the dataset start empty in a fresh database.
    OpenTable(temp(), u"Counter"_s, u"Select * from [Counter] where CounterSerial=?"_s, {u"mark"_s});
    temp().append();
    temp().setValue(u"CounterSerial"_s, u"mark"_s);
    // Before post the key column is null, because only the database assigns it.
    QVERIFY(temp().value(u"CounterIndex"_s).isNull());
    temp().post();
    // After post the dataset holds the key the database assigned, and that key finds the same row
    // when read back directly.
    const int key = temp().value(u"CounterIndex"_s).toInt();
    QVERIFY(key > 0);
    QCOMPARE(m_db->scalar(u"select CounterSerial from [Counter] where CounterIndex=?"_s, {key}).toString(),
             u"mark"_s);
    QCOMPARE(temp().state(), Query::State::Browse);
}

void TestQuery::editWritesOnlyThatRow()
{
    // Two identical rows, so only the row key tells them apart; editing the second row must leave
    // the first at 1.5.
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 1.5), (1, 1.5)"_s);
    OpenTable(temp(), u"Price"_s, u"select * from Price where PriceCounter=1"_s);
    temp().next();
    temp().edit();
    temp().setValue(u"PriceValue"_s, 2.25);
    QCOMPARE(temp().value(u"PriceValue"_s).toDouble(), 2.25);
    temp().post();
    // Ordering by the table's row key lists the rows in insert order, giving 1.5 then 2.25.
    QCOMPARE(m_db->texts(u"select PriceValue from Price order by "_s + m_db->rowKey(u"Price"_s)),
             QStringList({u"1.5"_s, u"2.25"_s}));
}

void TestQuery::cancelDropsUnpostedRow()
{
    m_db->exec(u"insert into [User] (UserName) values ('a')"_s);
    OpenTable(temp(), u"User"_s, u"Select * from [User]"_s);
    temp().append();
    temp().setValue(u"UserName"_s, u"b"_s);
    // An appended row counts before it is posted, 1 stored plus 1 pending.
    QCOMPARE(temp().recordCount(), 2);
    // Cancel drops the pending row and returns the current row to 0, and nothing was written.
    temp().cancel();
    QCOMPARE(temp().recordCount(), 1);
    QCOMPARE(temp().currentRow(), 0);
    QCOMPARE(m_db->scalar(u"select count(*) from [User]"_s).toInt(), 1);

    // An edit then cancel restores the read value in the dataset as well as in the table.
    temp().edit();
    temp().setValue(u"UserName"_s, u"changed"_s);
    temp().cancel();
    QCOMPARE(temp().value(u"UserName"_s).toString(), u"a"_s);
    QCOMPARE(m_db->scalar(u"select UserName from [User]"_s).toString(), u"a"_s);
}

void TestQuery::removeDeletesCurrentRow()
{
    m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values ('a', 1), ('b', -2), ('c', 3)"_s);
    OpenTable(temp(), u"jcheng"_s,
              u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s);
    // Row 1 is 'b' with sum -2, so the computed column takes its second label.
    temp().setCurrentRow(1);
    QCOMPARE(temp().value(u"jcTypeStr"_s).toString(), u"惩罚"_s);
    // After removal the current row moves to the row that followed, 'c', and the database keeps
    // 'a' and 'c'.
    temp().remove();
    QCOMPARE(temp().recordCount(), 2);
    QCOMPARE(temp().value(u"jchengUser"_s).toString(), u"c"_s);
    QCOMPARE(m_db->texts(u"select jchengUser from jcheng order by jchengIndex"_s),
             QStringList({u"a"_s, u"c"_s}));
}

void TestQuery::joinIsReadOnly()
{
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工')"_s);
    m_db->exec(
        u"insert into RecordTable (RecordUser, RecordCounter, RecordRecordDate) values ('a', 1, '2026-12-10')"_s);
    // OpenQuery opens without naming a table, so the joined result must refuse edit and remove.
    OpenQuery(
        temp(),
        u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordRecordDate=?"_s,
        {QDate(2026, 12, 10)});
    QCOMPARE(temp().recordCount(), 1);
    QCOMPARE(temp().value(u"CounterName"_s).toString(), u"车工"_s);
    QVERIFY(!temp().isUpdatable());
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().edit());
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().remove());

    // Only whoever opens a dataset says it may be written, however plain its statement.
    OpenQuery(temp(), u"select * from [Counter]"_s);
    QVERIFY(!temp().isUpdatable());
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().edit());
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().append());
    QCOMPARE(m_db->scalar(u"select count(*) from [Counter]"_s).toInt(), 1);
    // A table named for a statement that reads more than that table is refused, not guessed at.
    temp().setTableSql(u"RecordTable"_s,
                       u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex"_s);
    // The refused open throws and leaves the dataset closed rather than half open.
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().open());
    QVERIFY(!temp().isActive());
}

void TestQuery::computedColumnIsNotWritable()
{
    m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values ('a', 1)"_s);
    OpenTable(temp(), u"jcheng"_s,
              u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s);
    // Writing a computed column throws. The cancel that follows clears whatever edit state the
    // failed write left.
    QVERIFY_THROWS_EXCEPTION(QirvoError, temp().setValue(u"jcTypeStr"_s, u"x"_s));
    temp().cancel();
    // setValue without a prior edit() starts the edit itself.
    temp().setValue(u"jchengSum"_s, -5);
    temp().post();
    // After post the computed column is read again from the database, so the new sum of -5 turns
    // it to the second label.
    QCOMPARE(temp().value(u"jcTypeStr"_s).toString(), u"惩罚"_s);
}

void TestQuery::signalsFollowChanges()
{
    m_db->exec(u"insert into [User] (UserName) values ('a')"_s);
    // The spies are attached before opening, so the reset sent by the open is counted as 1.
    QSignalSpy reset(&temp(), &Query::reset);
    QSignalSpy inserted(&temp(), &Query::rowInserted);
    QSignalSpy changed(&temp(), &Query::rowChanged);
    QSignalSpy removed(&temp(), &Query::rowRemoved);
    OpenTable(temp(), u"User"_s, u"Select * from [User]"_s);
    QCOMPARE(reset.count(), 1);
    temp().append();
    QCOMPARE(inserted.count(), 1);
    // rowInserted carries the new row's index: appending after one row gives 1.
    QCOMPARE(inserted.first().first().toInt(), 1);
    temp().setValue(u"UserName"_s, u"b"_s);
    temp().post();
    // Only a lower bound is fixed, since both the value change and the post may signal the same
    // row.
    QVERIFY(changed.count() >= 2);
    temp().remove();
    QCOMPARE(removed.count(), 1);
}

void TestQuery::datesAndBooleansAreStoredPlainly()
{
    OpenTable(temp(), u"Payfor"_s, u"select * from Payfor"_s);
    temp().append();
    temp().setValue(u"payforStartDate"_s, QDate(2026, 1, 31));
    temp().setValue(u"PayforEnable"_s, true);
    // A null QString must be stored as an empty string, not NULL, as the third check shows.
    temp().setValue(u"payforUser"_s, QString());
    temp().post();
    // Dates reach the table as ISO text and booleans compare equal to True.
    QCOMPARE(m_db->scalar(u"select payforStartDate from Payfor"_s).toString(), u"2026-01-31"_s);
    QCOMPARE(m_db->scalar(u"select count(*) from payfor where PayforEnable=True"_s).toInt(), 1);
    QCOMPARE(m_db->scalar(u"select count(*) from Payfor where payforUser=''"_s).toInt(), 1);
}

void TestQuery::changeMadeMeanwhileIsNotWrittenOver_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");
    // The other writer changes the same column this one edits, so the post is refused and the
    // stored value stays 1700.
    QTest::newRow("the same value changed")
        << u"update [User] set UserBase=1700"_s << u"刚被其他工作站"_s << u"a|1700|"_s;
    // The other writer changes a different column, so both changes are kept: 1800 and 0571.
    QTest::newRow("another value changed")
        << u"update [User] set UserPhone='0571'"_s << QString() << u"a|1800|0571"_s;
    // Changing the read 1600 to null also counts as a conflicting change to the same column.
    QTest::newRow("an empty value filled")
        << u"update [User] set UserBase=null"_s << u"刚被其他工作站"_s << u"a||"_s;
    // An empty stored value skips the final check, because no row is left to compare.
    QTest::newRow("the row deleted") << u"delete from [User]"_s << u"已不在数据库中"_s << QString();
}

// Another workstation writes the row after this one read it; this one's change is then saved only
// where it writes over nothing the other wrote.
void TestQuery::changeMadeMeanwhileIsNotWrittenOver()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('a', 1600)"_s);
    OpenTable(temp(), u"User"_s, u"Select * from [User]"_s);
    // The other write lands after the open, so the dataset still holds the values it read before
    // it.
    m_db->exec(meanwhile);
    temp().edit();
    temp().setValue(u"UserBase"_s, 1800.0);
    try {
        temp().post();
        // Reaching this line means the post succeeded, which is right only when no refusal text is
        // expected.
        QVERIFY2(refusal.isEmpty(), "the change must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
    }
    if (!stored.isEmpty())
        QCOMPARE(m_db->rowText(u"select UserName, UserBase, UserPhone from [User]"_s), stored);
}

// The server ends this program's connection (as a restart or a cut cable would): the action that
// meets it says so in Chinese, and the next one works on a new connection with every saved row.
void TestQuery::lostServerConnectionIsToldAndMadeAnew()
{
    // pg_backend_pid and pg_terminate_backend exist only on the PostgreSQL server path.
    if (!m_db->onServer())
        QSKIP("a server connection");
    m_db->exec(u"insert into [User] (UserName) values ('a')"_s);
    Connection& connection = m_db->shareDM().ADOConnection1;
    // The process id of the program's own connection, the one to be ended.
    const int backend = m_db->scalar(u"select pg_backend_pid()"_s).toInt();
    {
        // A second connection named "other" does the ending, so the program's connection is
        // untouched until the server drops it.
        QSqlDatabase other = connection.server()->open(u"other"_s);
        QSqlQuery end(other);
        end.prepare(u"select pg_terminate_backend(?)"_s);
        end.addBindValue(backend);
        QVERIFY(end.exec());
        // The backend ends a moment after it is told to.
        QSqlQuery gone(other);
        gone.prepare(u"select count(*) from pg_stat_activity where pid=?"_s);
        gone.addBindValue(backend);
        // QTRY_VERIFY polls until the ended backend no longer appears in pg_stat_activity.
        QTRY_VERIFY(gone.exec() && gone.next() && gone.value(0).toInt() == 0);
    }
    // Called after the block, once the QSqlDatabase and queries on "other" are destroyed, so no
    // handle is still in use when it is removed.
    QSqlDatabase::removeDatabase(u"other"_s);
    MessageBoxRecorder boxes;
    // runHandler returns false when the action failed and its error was shown. Exactly one message
    // box, with the Chinese text for a broken server connection, is expected.
    QVERIFY(!runHandler(nullptr, [&] {
        temp().setTableSql(u"User"_s, u"Select * from [User]"_s);
        temp().open();
    }));
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(u"与数据库服务器的连接已中断"_s),
             qPrintable(boxes.texts().first()));
    // The same action repeated must succeed on a fresh connection, see the saved row, and show no
    // second box.
    QVERIFY(runHandler(nullptr, [&] {
        temp().setTableSql(u"User"_s, u"Select * from [User]"_s);
        temp().open();
    }));
    QCOMPARE(temp().recordCount(), 1);
    QCOMPARE(boxes.texts().size(), 1);
}

void TestQuery::sqlFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // Round breaks ties to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    QTest::newRow("round tie down to even") << u"Round(2.5)"_s << QVariant(2.0);
    QTest::newRow("round tie up to even") << u"Round(3.5)"_s << QVariant(4.0);
    QTest::newRow("round negative tie") << u"Round(-2.5)"_s << QVariant(-2.0);
    // 0.3333 * 3 is 0.9999, which rounds to 1.000 at three decimals; 1300.4996 rounds to 1300.500.
    QTest::newRow("round to 3 decimals") << u"Round(0.3333 * 3, 3)"_s << QVariant(1.0);
    QTest::newRow("round plain") << u"Round(1300.4996, 3)"_s << QVariant(1300.5);
    QTest::newRow("round null") << u"Round(null, 3)"_s << QVariant();
    QTest::newRow("null test") << u"iif(null is null, 0, 1)"_s << QVariant(0);
    // InStr counts from 1, ignores case, and gives 0 when the text is absent.
    QTest::newRow("InStr ignores case") << u"InStr('AB-001', 'b-0')"_s << QVariant(2);
    QTest::newRow("InStr missing") << u"InStr('AB-001', 'x')"_s << QVariant(0);
    QTest::newRow("iif") << u"iif(1>0, 'yes', 'no')"_s << QVariant(u"yes"_s);
}

void TestQuery::sqlFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    OpenQuery(temp(), u"select "_s + expression + u" as v"_s);
    const QVariant value = temp().value(u"v"_s);
    // An invalid expected value stands for SQL NULL, which must come back as an invalid QVariant.
    if (!expected.isValid())
        QVERIFY(!value.isValid());
    else if (expected.typeId() == QMetaType::Double)
        QCOMPARE(value.toDouble(), expected.toDouble());
    else
        QCOMPARE(value.toString(), expected.toString());
}

void TestQuery::fillEntries(int count)
{
    // The fixed keys 1 and 2 let RecordCounter values join to CounterIndex.
    m_db->exec(u"insert into [Counter] (CounterIndex, CounterSerial, CounterName) values (1, '01', '车工'), "
               u"(2, '02', '包装')"_s);
    // For i = 7 the row gets serial B0007, worker 7 (i % 9), counter 1 + 7 % 3 % 2 = 2, number
    // 10.5, sum 0.7, and a date 259 % 60 = 19 days after the base date. Every fifth index gets a
    // null number.
    for (int i = 0; i < count; ++i)
        m_db->exec(
            u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordNumber, RecordSum, "
            u"RecordRecordDate) values (?, ?, ?, ?, ?, ?)"_s,
            {u"B%1"_s.arg(i, 4, 10, QChar(u'0')), u"工人%1"_s.arg(i % 9), 1 + i % 3 % 2,
             i % 5 == 0 ? QVariant() : QVariant(i * 1.5), i * 0.1,
             QDate(2026, 1, 1).addDays((i * 37) % 60).toString(Qt::ISODate)});
    // jcheng sums are i - 20.25, so indexes 0 to 20 are negative (down to -20.25) and they rise by
    // one per row.
    for (int i = 0; i < count; ++i)
        m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values (?, ?)"_s,
                   {u"工人%1"_s.arg(i), i - 20.25});
}

void TestQuery::windowedRowsEqualTheWholeResult_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("totalled");
    QTest::addColumn<KeyReading>("keyReading");
    // The table whose rows the list may remove, for a list numbered by rowid.
    QTest::addColumn<QString>("table");
    // The whole result's statement where the window's differs: rows alike in their order come by
    // their key.
    QTest::addColumn<QString>("wholeSql");
    // Entries sharing a date come back in key order when windowed, so the whole statement adds
    // RecordIndex to its ordering.
    QTest::newRow("entries of a range, by date")
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordRecordDate "
           u"between ? "
           u"and ? Order By RecordRecordDate"_s
        << QVariantList{u"2026-01-05"_s, u"2026-02-20"_s} << u"RecordIndex"_s << u"RecordSum"_s
        << KeyReading::AllAtOnce << QString()
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordRecordDate "
           u"between ? and ? Order By RecordRecordDate, RecordIndex"_s;
    // Date then key descending already orders every row, so the same statement serves both
    // queries.
    QTest::newRow("one worker's entries, whole with the first keys")
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordUser=? Order By "
           u"RecordRecordDate desc, RecordIndex desc"_s
        << QVariantList{u"工人3"_s} << u"RecordIndex"_s << u"RecordNumber"_s << KeyReading::AllAtOnce
        << QString() << QString();
    QTest::newRow("entries of a worker, through a subquery")
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordUser in (select "
           u"UserName from (select '工人3' as UserName union all select '工人4') as names) Order By RecordIndex"_s
        << QVariantList{} << u"RecordIndex"_s << u"RecordNumber"_s << KeyReading::AllAtOnce << QString()
        << QString();
    QTest::newRow("entries of two workers, a top-level or")
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordUser=? or "
           u"RecordCounter=CounterIndex and RecordUser=? Order By RecordIndex"_s
        << QVariantList{u"工人3"_s, u"工人4"_s} << u"RecordIndex"_s << u"RecordSum"_s << KeyReading::AllAtOnce
        << QString() << QString();
    // A single table is keyed by rowid, and the table column names where removals go.
    QTest::newRow("a single table with a computed column")
        << u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s << QVariantList{}
        << u"rowid"_s << u"jchengSum"_s << KeyReading::AllAtOnce << u"jcheng"_s << QString();
    QTest::newRow("a single table without condition")
        << u"select * from jcheng"_s << QVariantList{} << u"rowid"_s << u"jchengSum"_s
        << KeyReading::AllAtOnce << u"jcheng"_s << QString();
    QTest::newRow("newest first, keys read as they are reached")
        << u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordUser<>? "
           u"Order By RecordRecordDate desc, RecordIndex desc"_s
        << QVariantList{u"工人4"_s} << u"RecordIndex"_s << u"RecordSum"_s << KeyReading::AsNeeded << QString()
        << QString();
    // A grouped result has no totalled field and is expected to be read whole under its rowid key.
    QTest::newRow("grouped: read whole")
        << u"select RecordUser, sum(RecordSum) as s from RecordTable group by "
           u"RecordUser"_s
        << QVariantList{} << u"rowid"_s << QString() << KeyReading::AllAtOnce << QString() << QString();
}

// A page of 7 rows, so that the 120 rows cross many pages and are read back out of order.
void TestQuery::windowedRowsEqualTheWholeResult()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, key);
    QFETCH(QString, totalled);
    QFETCH(KeyReading, keyReading);
    QFETCH(QString, table);
    QFETCH(QString, wholeSql);
    fillEntries(120);
    Query whole(m_db->shareDM().ADOConnection1);
    // An empty table name opens the whole result without a named table.
    whole.setTableSql(table, wholeSql.isEmpty() ? sql : wholeSql, params);
    whole.open();
    Query windowed(m_db->shareDM().ADOConnection1);
    // The windowed query must be told its key, page size and key reading before setTableSql and
    // open.
    windowed.setWindowed(key, 7, keyReading);
    if (!totalled.isEmpty())
        windowed.setTotalledFields({totalled});
    windowed.setTableSql(table, sql, params);
    windowed.open();
    QVERIFY(whole.recordCount() > 5);
    QCOMPARE(windowed.recordCount(), whole.recordCount());
    QCOMPARE(windowed.fieldCount(), whole.fieldCount());
    // Sampled rows jump between the end, the start and the middle, forcing pages to be read out of
    // order.
    for (const int row : {whole.recordCount() - 1, 0, 50, 8, whole.recordCount() / 2})
        for (int column = 0; column < whole.fieldCount(); ++column)
            QCOMPARE(windowed.value(row, column), whole.value(row, column));
    // Moving the current row to each index must give the same first field as the whole result.
    for (int row = 0; row < whole.recordCount(); ++row) {
        windowed.setCurrentRow(row);
        QCOMPARE(windowed.value(whole.fieldName(0)), whole.value(row, 0));
    }
    if (totalled.isEmpty())
        return;
    // The total statement reuses everything from " from " on, with the last Order By cut and the
    // same parameters, giving for instance select total(RecordSum) from RecordTable,[Counter]
    // where ....
    QString from = sql.mid(sql.indexOf(u" from "_s, 0, Qt::CaseInsensitive));
    if (const qsizetype order = from.lastIndexOf(u" Order By "_s, -1, Qt::CaseInsensitive); order > 0)
        from.truncate(order);
    const double expected = m_db->scalar(u"select total(%1)"_s.arg(totalled) + from, params).toDouble();
    // windowTotal gives a value only for fields named in setTotalledFields.
    QVERIFY(windowed.windowTotal(totalled).has_value());
    QCOMPARE(*windowed.windowTotal(totalled), expected);
}

void TestQuery::linesAddedAtTheTopMeanwhileNeitherRepeatNorHide_data()
{
    QTest::addColumn<KeyReading>("keyReading");
    QTest::newRow("every key at once") << KeyReading::AllAtOnce;
    QTest::newRow("keys as they are reached") << KeyReading::AsNeeded;
}

// The log grows at its top while a clerk looks at it, and other workstations add entries to a
// list being read: its rows, read before or after, are those of the list as it stood when it was
// opened.
void TestQuery::linesAddedAtTheTopMeanwhileNeitherRepeatNorHide()
{
    QFETCH(KeyReading, keyReading);
    fillEntries(120);
    const QString sql = u"select * from RecordTable where RecordUser<>? order by RecordRecordDate desc, "
                        u"RecordIndex desc"_s;
    const QVariantList params{u"工人4"_s};
    Query whole(m_db->shareDM().ADOConnection1);
    whole.setSql(sql, params);
    whole.open();
    Query windowed(m_db->shareDM().ADOConnection1);
    windowed.setWindowed(u"RecordIndex"_s, 7, keyReading);
    windowed.setSql(sql, params);
    windowed.open();
    const int index = windowed.fieldIndex(u"RecordIndex"_s);
    // The inserts come after both opens, so the windowed rows must still match the whole result as
    // it stood at open.
    for (int i = 0; i < 40; ++i)
        m_db->exec(
            u"insert into RecordTable (RecordUser, RecordRecordDate) values ('工人1', '2030-01-01')"_s);
    QCOMPARE(windowed.recordCount(), whole.recordCount());
    for (int row = 0; row < whole.recordCount(); ++row)
        QCOMPARE(windowed.value(row, index), whole.value(row, index));
}

void TestQuery::windowedRemoveKeepsTotalsRight_data()
{
    QTest::addColumn<KeyReading>("keyReading");
    QTest::addColumn<int>("row");
    // Sums are unique and ascending, so row r holds worker r. With pages of 5, rows 27 and 37 lie
    // well past the first page, and 37 has only row 38 and the last row 39 after it.
    QTest::newRow("every key at once") << KeyReading::AllAtOnce << 27;
    QTest::newRow("every key at once, near the end") << KeyReading::AllAtOnce << 37;
    QTest::newRow("keys as they are reached") << KeyReading::AsNeeded << 27;
}

// A row past the first run of keys, so that keys read later are removed as well.
void TestQuery::windowedRemoveKeepsTotalsRight()
{
    QFETCH(KeyReading, keyReading);
    QFETCH(int, row);
    fillEntries(40);
    Query rewards(m_db->shareDM().ADOConnection1);
    rewards.setWindowed(u"rowid"_s, 5, keyReading);
    rewards.setTotalledFields({u"jchengSum"_s});
    rewards.setTableSql(u"jcheng"_s, u"select * from jcheng order by jchengSum"_s);
    rewards.open();
    rewards.setCurrentRow(row);
    // The following row's worker is read before removing; afterwards the current row must show it.
    const QVariant next = rewards.value(row + 1, rewards.fieldIndex(u"jchengUser"_s));
    rewards.remove();
    QCOMPARE(rewards.recordCount(), 39);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 39);
    QCOMPARE(rewards.value(u"jchengUser"_s), next);
    // The running total must drop by exactly the removed sum and match the table's new total.
    QCOMPARE(*rewards.windowTotal(u"jchengSum"_s),
             m_db->scalar(u"select total(jchengSum) from jcheng"_s).toDouble());
    // A windowed dataset allows remove but refuses edit and append.
    QVERIFY_THROWS_EXCEPTION(QirvoError, rewards.edit());
    QVERIFY_THROWS_EXCEPTION(QirvoError, rewards.append());
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_Query.moc"
