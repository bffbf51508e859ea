/*
 * Tests that Connection opens a database made by Schema::createDatabase and refuses, with a
 * message, any file it cannot use, without changing or creating files. openAt builds the
 * connection string with BuildConnectionString and DatabasePassword and opens it on StoreSession's
 * instance. Refusals arrive as QirvoError, and the tests search its message for key phrases.
 * FileDigest taken before and after an attempt shows that the file's bytes did not change. Each
 * test works in its own QTemporaryDir, which is removed with everything in it when the test ends.
 */
#include "Connection.h"
#include "DatabaseFile.h"
#include "FileDigest.h"
#include "QirvoError.h"
#include "Schema.h"
#include "ShareDMUnit.h"
#include "StoreSession.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void opensDeliveredDatabase();
    void refusesUnusableFile_data();
    void refusesUnusableFile();
    void refusesMissingFileWithoutCreatingIt();
    void refusesLockedFile();
    void callsADamagedFileDamaged();
    void neverOverwritesDatabase();

private:
    // Lets any QirvoError from open() reach the caller; the connection goes away when the call
    // returns.
    static void openAt(const QString& path);
};

void TestConnection::openAt(const QString& path)
{
    Connection connection(StoreSession::instance());
    connection.setConnectionString(BuildConnectionString(path, DatabasePassword));
    connection.open();
}

void TestConnection::opensDeliveredDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    Schema::createDatabase(path);
    Connection connection(StoreSession::instance());
    connection.setConnectionString(BuildConnectionString(path, DatabasePassword));
    connection.open();
    QVERIFY(connection.isOpen());
    QSqlQuery query(connection.database());
    // The delivered database must hold at least one Power row with PowerSet true.
    QVERIFY(query.exec(u"select count(*) from Power where PowerSet=True"_s) && query.next());
    QVERIFY(query.value(0).toInt() >= 1);
    // An empty column list means the table is absent, so every table the program uses must be
    // there.
    for (const QString& table : {u"RecordTable"_s, u"Counter"_s, u"Price"_s, u"User"_s, u"jcheng"_s,
                                 u"Payfor"_s, u"Power"_s, u"Parameter"_s})
        QVERIFY2(!connection.tableColumns(table).isEmpty(), qPrintable(table));
}

void TestConnection::refusesUnusableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // Both Access rows are 2048 zero bytes with a 19-byte header at offset 0; only that header
    // differs between them.
    QByteArray access(2048, '\0');
    access.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    QByteArray ace(2048, '\0');
    ace.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard ACE DB", 19));
    QTest::newRow("empty file") << QByteArray() << u"不是数据库文件"_s;
    QTest::newRow("text file") << QByteArray("RecordSerial,RecordUser\nA001,张三\n").repeated(10)
                               << u"不是数据库文件"_s;
    QTest::newRow("Access 97-2003") << access << u"Access"_s;
    QTest::newRow("Access 2007") << ace << u"Access"_s;
    // The content stays empty here; the test body builds a real SQLite file for this tag instead.
    QTest::newRow("foreign SQLite") << QByteArray() << u"不是 Qirvo"_s;
}

void TestConnection::refusesUnusableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    if (QByteArray(QTest::currentDataTag()) == "foreign SQLite") {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
            other.setDatabaseName(path);
            QVERIFY(other.open());
            // A valid SQLite file, but one without Qirvo's tables.
            QSqlQuery(other).exec(u"create table notes (text)"_s);
            other.close();
        }
        QSqlDatabase::removeDatabase(u"foreign"_s);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this block, so the content is on disk before the digest
        // is taken.
        file.write(content);
    }
    const QByteArray before = FileDigest(path);
    try {
        openAt(path);
        QFAIL("an unusable file must be refused");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QCOMPARE(FileDigest(path), before);
    // A refused open must leave no journal, copy or new file next to the database.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Qirvo.mdb"_s});
}

void TestConnection::refusesMissingFileWithoutCreatingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    try {
        openAt(path);
        QFAIL("a missing file must be refused");
    } catch (const QirvoError& error) {
        QVERIFY(error.message().contains(u"找不到数据库文件"_s));
    }
    // The directory must still be empty, so the refusal did not create the file it could not find.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestConnection::refusesLockedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    Schema::createDatabase(path);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        // An exclusive transaction followed by a write keeps the file locked while openAt tries
        // it, and the message must say the file is in use.
        QVERIFY(lock.exec(u"begin exclusive"_s));
        QVERIFY(lock.exec(u"insert into Parameter values ('x', 'y')"_s));
        try {
            openAt(path);
            QFAIL("a locked file must be refused");
        } catch (const QirvoError& error) {
            QVERIFY2(error.message().contains(u"占用"_s), qPrintable(error.message()));
        }
        // Rolling back undoes the insert and releases the lock before the handle closes.
        QVERIFY(lock.exec(u"rollback"_s));
        holder.close();
    }
    QSqlDatabase::removeDatabase(u"holder"_s);
}

// A backup cut short by one page, put in place of the database: the clerk is told it is damaged and
// how to get the data back, not to close another program.
void TestConnection::callsADamagedFileDamaged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    Schema::createDatabase(path);
    // A backup named in the program's pre-restore style sits beside the database, so the message
    // can point the clerk to it.
    QFile::copy(path, dir.filePath(u"Qirvo恢复前备份20261201-093000.mdb"_s));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting off the last 4096 bytes leaves a truncated file.
        QVERIFY(file.resize(file.size() - 4096));
    }
    try {
        openAt(path);
        QFAIL("a damaged file must be refused");
    } catch (const QirvoError& error) {
        const QString message = error.message();
        // The message must say the file is damaged and mention the backup, not the lock message.
        QVERIFY2(message.contains(u"已损坏"_s) && message.contains(u"备份"_s) && !message.contains(u"占用"_s),
                 qPrintable(message));
        QVERIFY2(message.contains(u"Qirvo恢复前备份20261201-093000.mdb"_s), qPrintable(message));
    }
}

void TestConnection::neverOverwritesDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    Schema::createDatabase(path);
    const QByteArray before = FileDigest(path);
    // Creating over an existing file must throw, and the digest shows the file was left untouched.
    QVERIFY_THROWS_EXCEPTION(QirvoError, Schema::createDatabase(path));
    QCOMPARE(FileDigest(path), before);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
