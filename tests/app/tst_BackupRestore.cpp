/*
 * Drives the main form's backup button (btn9) and restore button (btn10) end to end against a
 * fresh test database. File dialogs are answered in advance through FileDialog::setNextFileName,
 * and message boxes are captured by a MessageBoxRecorder. init fixes the date, makes a temporary
 * output folder that also holds the settings store, shows the form behind a login that accepts at
 * once, and writes three workers. Each test then checks the boxes shown, the database bytes by
 * digest, the saved folder settings and the files left behind. cleanup tears down in reverse
 * order, so the form lets go of the database before the database goes.
 */
#include "Clerk.h"
#include "Clock.h"
#include "DatabaseFile.h"
#include "FileDialog.h"
#include "FileDigest.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "QirvoError.h"
#include "Query.h"
#include "Schema.h"
#include "SettingsStore.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"
#include "WithoutRoot.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <sys/file.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;

namespace {

// The first row of the program's database, its columns joined by '|'.
QString firstRow(const QString& sql)
{
    QSqlQuery query(ShareDM->ADOConnection1.database());
    // On a failed query or an empty result this returns the error text instead, so a QCOMPARE
    // prints the SQL problem rather than comparing against an empty string.
    if (!query.exec(sql) || !query.next())
        return query.lastError().text();
    QStringList columns;
    for (int column = 0; column < query.record().count(); ++column)
        columns << query.value(column).toString();
    return columns.join(u'|');
}

// Truncates and replaces any existing file. A path that cannot be opened aborts the whole run
// through qFatal rather than failing one case.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// Counts the rows of [User] in any database file over its own connection named "check". Returns -1
// when the file cannot be opened or queried.
int workerCount(const QString& path)
{
    int count = -1;
    {
        // The inner block destroys db and query before removeDatabase runs, which Qt needs in
        // order to drop the connection while nothing still uses it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(path);
        // Opening read-only keeps the check from creating a missing file or writing into a backup
        // it inspects.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery query(u"select count(*) from [User]"_s, db);
            if (query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return count;
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupHoldsEveryWrittenRow();
    void backupStartsOnTheDesktopThenInTheLastFolder();
    void backupIntoAFolderNotWritable_data();
    void backupIntoAFolderNotWritable();
    void backupOntoTheOpenDatabaseIsRefused_data();
    void backupOntoTheOpenDatabaseIsRefused();
    void backupOntoAFullDiskGivesTheSystemNumber();
    void leftoversOfKilledCopiesAreRemoved();
    void restoreReplacesTheDatabaseAndEnds();
    void restoringAnOlderBackupUpgradesIt();
    void restoreRefusesWhatIsNotABackup_data();
    void restoreRefusesWhatIsNotABackup();
    void restoreAskedNoOrCancelledChangesNothing();
    void failedRestoreGoesOnWithTheOldDatabase();

private:
    void addWorkers(int from, int count);

    std::unique_ptr<TestDatabase> m_db;
    // Root for backups, links, test folders and the settings file; removed last in cleanup because
    // the settings store points inside it.
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
};

void TestBackupRestore::init()
{
    // A fixed today gives the proposed backup name a known date, 2008-1-10, checked in
    // backupStartsOnTheDesktopThenInTheLastFolder.
    Clock::setToday(QDate(2008, 1, 10));
    m_db = std::make_unique<TestDatabase>();
    m_out = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/qirvo-backup-XXXXXX"_s);
    // Settings go into the temporary folder, so SavePath and SaveLast start empty in each test and
    // never reach the machine's real store.
    SettingsStore::setStorePathForTesting(m_out->filePath(u"machine/Qirvo.ini"_s));
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    // The runner sets the login name and accepts, so FormShow reaches Ready without showing a
    // login dialog.
    m_form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
    // Three workers are the baseline that later counts build on: 203, 204, 8, 5 and 3.
    addWorkers(0, 3);
}

void TestBackupRestore::cleanup()
{
    // The form is released first so it stops using the connection. The settings path is cleared
    // before the folder holding it is removed.
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    SettingsStore::setStorePathForTesting({});
    SettingsIniPath.clear();
    m_out.reset();
    Clock::setToday({});
}

// Worker names are numbered from `from`. For example, addWorkers(3, 200) adds numbers 3 through
// 202, so calls with disjoint ranges never repeat a name.
void TestBackupRestore::addWorkers(int from, int count)
{
    // Through the program's own connection, the way the clerk's work reaches the file.
    for (int worker = from; worker < from + count; ++worker)
        ExecSQLText(ShareDM->ADOQueryTemp1, u"insert into [User] (UserName, UserBase) values (?, 1000)"_s,
                    {u"工人%1"_s.arg(worker)});
}

// A full disk is reported as the system reports it (28), not as SQLite's own code for it.
void TestBackupRestore::backupOntoAFullDiskGivesTheSystemNumber()
{
    // Three hundred more workers make the database larger than the 24k file system mounted below,
    // so the copy cannot fit.
    addWorkers(3, 300);
    const QString disk = m_out->filePath(u"small-disk"_s);
    QVERIFY(QDir(m_out->path()).mkdir(u"small-disk"_s));
    const QByteArray mountPoint = QFile::encodeName(disk);
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=24k") != 0)
        QSKIP("a small file system can only be mounted with the right to mount");
    FileDialog::setNextFileName(disk + u"/copy.mdb"_s);
    m_form->btn9->click();
    // The folder is listed before unmounting; after umount the path would show the empty folder
    // underneath instead.
    const QStringList left = QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ::umount(mountPoint.constData());
    QCOMPARE(m_boxes->texts(),
             QStringList{u"数据库备份失败，失败号为：%1\n磁盘已满，文件没有写入。请腾出磁盘空间，"
                         u"或另选一个位置后再试一次。"_s.arg(ENOSPC)});
    // Neither the partial copy nor its journal may remain on the full disk.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
}

// A copy killed halfway leaves its partial file and journal; the next backup into that folder and
// the next start of the program clear them, but never the file of a copy still at work.
void TestBackupRestore::leftoversOfKilledCopiesAreRemoved()
{
    const QDir out(m_out->path());
    const QDir program(m_db->folder());
    // Four leftovers go into the output folder, including journals with and without their partial
    // copy. The busy one is locked below.
    for (const QString& name :
         {u".qirvo-partial-copy.mdb.Ab12Cd"_s, u".qirvo-partial-copy.mdb.Ab12Cd-journal"_s,
          u".qirvo-partial-old.mdb.Zz99Yy-journal"_s, u".qirvo-partial-busy.mdb.Qq11Ww"_s})
        writeFile(out.filePath(name), "partial");
    // A leftover beside the database itself is cleared by the next start of the program, not by
    // the backup.
    writeFile(program.filePath(u".qirvo-partial-Qirvo.mdb.Rt56Uv"_s), "partial");
    QFile busy(out.filePath(u".qirvo-partial-busy.mdb.Qq11Ww"_s));
    QVERIFY(busy.open(QIODevice::ReadOnly));
    // An exclusive flock marks this file as belonging to a copy still at work, so the cleanup must
    // leave it.
    QCOMPARE(::flock(busy.handle(), LOCK_EX), 0);

    FileDialog::setNextFileName(out.filePath(u"copy.mdb"_s));
    m_form->btn9->click();
    QCOMPARE(m_boxes->texts(), QStringList{u"恭喜您，数据库备份成功"_s});
    // A plain box: no icon, OK only.
    QCOMPARE(m_boxes->shown().last().kind, MessageBox::Kind::Plain);
    // After the backup, only the locked file and the new copy remain, listed in name order.
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u".qirvo-partial-busy.mdb.Qq11Ww"_s, u"copy.mdb"_s}));

    // A second form on the same database runs its start, which must clear the leftover in the
    // program folder.
    TQirvofrm again;
    again.setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(again.FormShow(), TQirvofrm::StartResult::Ready);
    QCOMPARE(program.entryList({u".qirvo-partial-*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

void TestBackupRestore::backupOntoTheOpenDatabaseIsRefused_data()
{
    // The second row reaches the database through a symbolic link, so the refusal has to recognise
    // the same file under another path.
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the file itself") << false;
    QTest::newRow("a link to it") << true;
}

// Copying the database onto itself would leave the program writing to a replaced file.
void TestBackupRestore::backupOntoTheOpenDatabaseIsRefused()
{
    QFETCH(bool, throughLink);
    QString target = m_db->path();
    if (throughLink) {
        target = m_out->filePath(u"link.mdb"_s);
        QVERIFY(QFile::link(m_db->path(), target));
    }
    // The digest taken before the click proves the refused backup wrote nothing into the live
    // file.
    const QByteArray before = FileDigest(m_db->path());
    FileDialog::setNextFileName(target);
    m_form->btn9->click();
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Warning);
    QVERIFY2(m_boxes->texts().first().contains(u"不能备份到正在使用的数据库文件本身"_s),
             qPrintable(m_boxes->texts().first()));
    QCOMPARE(FileDigest(m_db->path()), before);
    // The connection still writes after the refusal: 3 workers from init plus 1 gives 4.
    addWorkers(3, 1);
    QCOMPARE(workerCount(m_db->path()), 4);
}

void TestBackupRestore::backupHoldsEveryWrittenRow()
{
    addWorkers(3, 200);
    const QString target = m_out->filePath(u"copy.mdb"_s);
    // An older file at the target must be replaced whole by the copy.
    writeFile(target, "an older file of that name");
    FileDialog::setNextFileName(target);
    m_form->btn9->click();
    QCOMPARE(m_boxes->texts(), QStringList{u"恭喜您，数据库备份成功"_s});
    // The copy must pass DatabaseFile::verify and hold 3 + 200 = 203 workers.
    DatabaseFile::verify(target);
    QCOMPARE(workerCount(target), 203);
    // Only copy.mdb is left, so no temporary or journal file survives a successful backup.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"copy.mdb"_s});
    // SavePath keeps the folder with a trailing '/', while SaveLast keeps the full path of the
    // copy.
    QCOMPARE(ReadSetting(u"SavePath"_s), m_out->path() + u'/');
    QCOMPARE(ReadSetting(u"SaveLast"_s), target);
    // The program goes on working on its own file.
    addWorkers(203, 1);
    QCOMPARE(workerCount(m_db->path()), 204);
}

void TestBackupRestore::backupStartsOnTheDesktopThenInTheLastFolder()
{
    // An empty name acts as a cancelled dialog: no box is shown and no folder is saved.
    FileDialog::setNextFileName(QString());
    m_form->btn9->click();
    QVERIFY(m_boxes->shown().isEmpty());
    QCOMPARE(FileDialog::lastProposal(), GetDesktopDir() + u"/Qirvo计件统计2008-1-10.mdb"_s);
    QCOMPARE(ReadSetting(u"SavePath"_s), QString());

    // A name typed without extension gets .mdb.
    QVERIFY(QDir(m_out->path()).mkdir(u"sub"_s));
    const QString sub = m_out->filePath(u"sub"_s);
    // A name typed without an extension is saved as sub/second.mdb, and its folder becomes
    // SavePath.
    FileDialog::setNextFileName(sub + u"/second"_s);
    m_form->btn9->click();
    QVERIFY(QFile::exists(sub + u"/second.mdb"_s));
    QCOMPARE(ReadSetting(u"SavePath"_s), sub + u'/');

    // With the clock moved to 2008-12-31, the next proposal carries the new date and starts in the
    // saved folder instead of the desktop.
    Clock::setToday(QDate(2008, 12, 31));
    FileDialog::setNextFileName(QString());
    m_form->btn9->click();
    QCOMPARE(FileDialog::lastProposal(), sub + u"/Qirvo计件统计2008-12-31.mdb"_s);
    FileDialog::setNextFileName(QString());
    // The restore dialog opens in the same saved folder with an *.mdb pattern.
    m_form->btn10->click();
    QCOMPARE(FileDialog::lastProposal(), sub + u"/*.mdb"_s);
}

void TestBackupRestore::backupIntoAFolderNotWritable_data()
{
    // Each row gives a folder name, whether to create it without write permission, the error
    // number expected in the box and the text that explains it.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("folder without write permission")
        << u"locked"_s << true << 13
        << u"没有读写这个文件或文件夹的权限（它是只读的）。请另选一个位置，或让管理员加上权限。"_s;
    QTest::newRow("folder that does not exist") << u"missing"_s << false << 2 << u"文件或文件夹不存在。"_s;
}

void TestBackupRestore::backupIntoAFolderNotWritable()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(int, error);
    QFETCH(QString, meaning);

    const QString path = m_out->filePath(folder);
    if (readOnly) {
        QVERIFY(QDir(m_out->path()).mkdir(folder));
        // The folder keeps read and search permission for everyone but write permission for no
        // one.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                        QFile::ReadGroup | QFile::ExeGroup);
        // The temporary root is opened for others to read and enter, so the locked folder stays
        // reachable and the failure is about writing.
        QFile::setPermissions(m_out->path(),
                              QFile::permissions(m_out->path()) | QFile::ExeOther | QFile::ReadOther);
    }
    FileDialog::setNextFileName(path + u"/copy.mdb"_s);
    {
        // A WithoutRoot is held only around the click and only for the read-only row;
        // std::optional lets the missing-folder row run without one.
        std::optional<WithoutRoot> unprivileged;
        if (readOnly)
            unprivileged.emplace();
        m_form->btn9->click();
    }
    // The box text is the error number and its meaning, joined by a newline.
    QCOMPARE(m_boxes->texts(), QStringList{u"数据库备份失败，失败号为：%1\n"_s.arg(error) + meaning});
    if (readOnly)
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A failed backup does not save its folder as SavePath.
    QCOMPARE(ReadSetting(u"SavePath"_s), QString());
}

void TestBackupRestore::restoreReplacesTheDatabaseAndEnds()
{
    // The backup holds the three workers from init. Five more are then added, so the live file (8)
    // differs from the backup (3).
    const QString backup = m_out->filePath(u"backup.mdb"_s);
    FileDialog::setNextFileName(backup);
    m_form->btn9->click();
    addWorkers(3, 5);
    m_boxes->clear();

    // The restored file must keep the permissions of the file it replaces.
    const QFile::Permissions permissions = QFile::permissions(m_db->path());
    FileDialog::setNextFileName(backup);
    m_form->btn10->click();
    QCOMPARE(QFile::permissions(m_db->path()), permissions);
    // Two boxes appear in order: the confirmation and the success message.
    QCOMPARE(m_boxes->texts(), (QStringList{u"数据库恢复将导致当前数据全部丢失，是否继续？"_s,
                                            u"恭喜您，数据库恢复成功，请重新启动软件"_s}));
    // After a successful restore the form hides and the connection closes, so the program has to
    // be started again.
    QVERIFY(!m_form->isVisible());
    QVERIFY(!ShareDM->ADOConnection1.isOpen());

    // The next start finds the restored rows; the replaced file is kept beside it.
    m_form.reset();
    TShareDM restarted;
    TQirvofrm again;
    again.setLoginRunner([] { return int(QDialog::Accepted); });
    QCOMPARE(again.FormShow(), TQirvofrm::StartResult::Ready);
    QCOMPARE(again.ADOQueryUser->recordCount(), 3);
    // The replaced database is kept once, under a prefixed name, and still holds its 8 workers.
    const QStringList kept = QDir(m_db->folder()).entryList({u"Qirvo恢复前备份*.mdb"_s}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(workerCount(m_db->folder() + kept.first()), 8);
    // No hidden temporary files are left beside the database.
    QCOMPARE(QDir(m_db->folder()).entryList({u".*"_s}, QDir::Files | QDir::Hidden), QStringList());
    // The log line records the source path with native separators.
    QCOMPARE(firstRow(u"select LogKind, LogNew from ChangeLog where LogKind='恢复数据'"_s),
             u"恢复数据|从 %1 恢复"_s.arg(QDir::toNativeSeparators(backup)));
}

// A backup of the first version comes back as a file of today's, the backup itself untouched.
void TestBackupRestore::restoringAnOlderBackupUpgradesIt()
{
    const QString backup = m_out->filePath(u"old.mdb"_s);
    // The first-version database is copied into the output folder, so the fixture itself never
    // changes.
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FIRST_VERSION_DATABASE), backup));
    const QByteArray before = FileDigest(backup);
    FileDialog::setNextFileName(backup);
    m_form->btn10->click();
    QCOMPARE(m_boxes->texts().last(), u"恭喜您，数据库恢复成功，请重新启动软件"_s);
    // An unchanged digest shows the upgrade worked on a copy, not on the chosen backup.
    QCOMPARE(FileDigest(backup), before);
    m_form.reset();
    TShareDM restarted;
    TQirvofrm again;
    again.setLoginRunner([] { return int(QDialog::Accepted); });
    QCOMPARE(again.FormShow(), TQirvofrm::StartResult::Ready);
    // After the restart, user_version equals the current schema version.
    QCOMPARE(firstRow(u"pragma user_version"_s), QString::number(Schema::CurrentVersion));
    QCOMPARE(firstRow(u"select count(*) from Power"_s), u"2"_s);
    QCOMPARE(firstRow(u"select LogKind from ChangeLog"_s), u"恢复数据"_s);
}

void TestBackupRestore::restoreRefusesWhatIsNotABackup_data()
{
    // kind decides how the chosen file is built; message is a fragment expected in the last box.
    // For "missing" no file is written, so the restore fails with error 2.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << u"empty"_s << u"不是数据库文件"_s;
    QTest::newRow("text file") << u"text"_s << u"不是数据库文件"_s;
    QTest::newRow("another application's SQLite file") << u"foreign"_s << u"不是 Qirvo"_s;
    QTest::newRow("truncated backup") << u"truncated"_s << u"已损坏"_s;
    QTest::newRow("Qirvo file without its tables") << u"tableless"_s << u"缺少数据表"_s;
    QTest::newRow("a table without one of its columns")
        << u"columnless"_s << u"数据表“User”缺少“UserAddress”一栏"_s;
    QTest::newRow("version 1 with the indexes of later ones")
        << u"relabelled"_s << u"与它所写的数据库版本不符"_s;
    QTest::newRow("missing file") << u"missing"_s << u"数据库恢复失败，失败号为：2\n文件或文件夹不存在。"_s;
}

void TestBackupRestore::restoreRefusesWhatIsNotABackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    const QString chosen = m_out->filePath(kind + u".mdb"_s);
    if (kind == u"empty")
        writeFile(chosen, {});
    else if (kind == u"text")
        writeFile(chosen, "姓名,金额\n张三,100\n");
    // "foreign" is a plain SQLite file with an unrelated table. "tableless" also carries the
    // program's application id, so it gets past the identity check and fails on its tables.
    if (kind == u"foreign" || kind == u"tableless") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"create table notes (text)"_s));
            if (kind == u"tableless")
                QVERIFY(query.exec(u"pragma application_id = %1"_s.arg(QirvoApplicationId)));
        }
        QSqlDatabase::removeDatabase(u"make"_s);
    }
    // Both kinds start from the full current schema. "columnless" drops one column of [User];
    // "relabelled" claims user_version 1.
    if (kind == u"columnless" || kind == u"relabelled") {
        Schema::createDatabase(chosen);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(kind == u"columnless" ? u"alter table [User] drop column UserAddress"_s
                                                     : u"pragma user_version = 1"_s));
        }
        QSqlDatabase::removeDatabase(u"make"_s);
    }
    // Three thousand more workers make a backup big enough that half of its bytes cut through its
    // data.
    if (kind == u"truncated") {
        addWorkers(3, 3000);
        const QString full = m_out->filePath(u"full.mdb"_s);
        FileDialog::setNextFileName(full);
        m_form->btn9->click();
        QFile file(full);
        QVERIFY(file.open(QIODevice::ReadOnly));
        writeFile(chosen, file.read(file.size() / 2));
        // Boxes from that backup are cleared, so the count of two below covers only the restore.
        m_boxes->clear();
    }
    const QByteArray before = FileDigest(m_db->path());

    FileDialog::setNextFileName(chosen);
    m_form->btn10->click();
    // Two boxes: the confirmation and the refusal.
    QCOMPARE(m_boxes->shown().size(), 2);
    QVERIFY2(m_boxes->texts().last().contains(message), qPrintable(m_boxes->texts().last()));
    // Refusals speak of the file, never in SQL.
    QVERIFY2(!m_boxes->texts().last().contains(u"create "_s, Qt::CaseInsensitive),
             qPrintable(m_boxes->texts().last()));
    // After a refusal the form stays shown, the connection stays open, the live file is unchanged
    // and no extra .mdb appears beside it.
    QVERIFY(m_form->isVisible());
    QVERIFY(ShareDM->ADOConnection1.isOpen());
    QCOMPARE(FileDigest(m_db->path()), before);
    QCOMPARE(QDir(m_db->folder()).entryList({u"*.mdb"_s}, QDir::Files), QStringList{DatabaseFileName});
    // The insert proves the old connection can still write.
    addWorkers(5000, 1);
}

void TestBackupRestore::restoreAskedNoOrCancelledChangesNothing()
{
    const QByteArray before = FileDigest(m_db->path());
    // The queued No answers the confirmation, so the file dialog is never reached.
    m_boxes->queueAnswer(MessageBox::Answer::No);
    FileDialog::setNextFileName(m_out->filePath(u"never-taken.mdb"_s));
    m_form->btn10->click();
    // Only the yes/no question was shown.
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::AskYesNo);

    // The queued name is still there for the next dialog; take it by cancelling.
    FileDialog::setNextFileName(QString());
    // With an empty name queued, both clicks must end without closing the connection or touching
    // the live file.
    m_form->btn10->click();
    m_form->btn10->click();
    QVERIFY(ShareDM->ADOConnection1.isOpen());
    QCOMPARE(FileDigest(m_db->path()), before);
}

void TestBackupRestore::failedRestoreGoesOnWithTheOldDatabase()
{
    const QString backup = m_out->filePath(u"backup.mdb"_s);
    FileDialog::setNextFileName(backup);
    // The backup holds 3 workers. Two more make 5 in the live file, which must survive the failed
    // restore.
    m_form->btn9->click();
    addWorkers(3, 2);
    m_boxes->clear();
    const QByteArray before = FileDigest(m_db->path());

    // The program folder takes no new file; the database itself and the backup stay readable.
    QFile::setPermissions(m_out->path(),
                          QFile::permissions(m_out->path()) | QFile::ExeOther | QFile::ReadOther);
    QFile::setPermissions(backup, QFile::permissions(backup) | QFile::ReadOther);
    const QString folder = QDir::cleanPath(m_db->folder());
    // Under root, the folder and database are handed to another owner, so the owner-only
    // permission bits set below decide access.
    if (geteuid() == 0) {
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        QVERIFY(::chown(QFile::encodeName(m_db->path()).constData(), 65534, 65534) == 0);
    }
    const QFile::Permissions folderPermissions = QFile::permissions(folder);
    // The program folder keeps read and search permission for its owner only, so the restore can
    // read the database but can create no file beside it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    FileDialog::setNextFileName(backup);
    {
        WithoutRoot unprivileged;
        m_form->btn10->click();
        // Checked while the WithoutRoot is still held: the connection is open and still reads the
        // 5 workers.
        QVERIFY(ShareDM->ADOConnection1.isOpen());
        OpenQuery(ShareDM->ADOQueryTemp1, u"select count(*) from [User]"_s);
        QCOMPARE(ShareDM->ADOQueryTemp1.value(0, 0).toInt(), 5);
    }
    // Permissions are restored before the remaining checks, so a failing check does not leave the
    // folder locked for cleanup.
    QFile::setPermissions(folder, folderPermissions);
    // The failure reports error 13 with the permission message.
    QVERIFY(m_boxes->texts().last().startsWith(u"数据库恢复失败，失败号为：13\n没有读写"_s));
    QVERIFY(m_form->isVisible());
    QCOMPARE(FileDigest(m_db->path()), before);
    // Only the database file remains in its folder, with no kept copy and no temporary file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{DatabaseFileName});
}

QTEST_MAIN(TestBackupRestore)
#include "tst_BackupRestore.moc"
