/*
 * Tests the main window's start-up and the rights it enforces. Each test runs against a fresh test
 * database made in init, with today fixed, and reset in cleanup. Every test builds a TQirvofrm,
 * gives it a login runner, either loginAs or a lambda, and calls FormShow. FormShow returns Ready
 * or LoginCancelled, or throws QirvoError. The cases cover the tabs a right shows, the lists
 * loaded at start, a database file that is missing, unwritable, old, newer or damaged, the
 * window's saved place, keys that could reach the management page, and a password write blocked by
 * a lock. Cases about the file are skipped when onServer reports a server database.
 */
#include "Clerk.h"
#include "Clock.h"
#include "Connection.h"
#include "FileDigest.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "QirvoError.h"
#include "Query.h"
#include "Schema.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"
#include "WithoutRoot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void managementTabFollowsRight_data();
    void managementTabFollowsRight();
    void startUpLoadsTheLists();
    void cancelledLoginEndsStartUp();
    void unusableDatabaseStopsBeforeLogin();
    void firstStartMakesTheUsersOwnDatabase();
    void windowComesBackWhereItWasLeft();
    void refusesWhatCannotBeWritten_data();
    void refusesWhatCannotBeWritten();
    void olderFileIsUpgradedNewerRefused_data();
    void olderFileIsUpgradedNewerRefused();
    void aStepOfTheServersAloneLeavesTheFileAsItWas();
    void operatorNeverReachesManagement_data();
    void operatorNeverReachesManagement();
    void failedPasswordWriteIsShown_data();
    void failedPasswordWriteIsShown();
    void damagedPagesAreToldSoonAfterTheLogin();
    void readMeetingDamageIsNeverAnEmptyList();

private:
    static int loginAs(const QString& account);
    // Twenty entries of one day, then the first page of the named index overwritten, as a disk
    // fault leaves it; the file's header and schema stay readable.
    void damageIndex(const QString& index);
    // Made anew in init for each test and each data row, so a case may delete, replace or damage
    // its file.
    std::unique_ptr<TestDatabase> m_db;
};

void TestMainWindow::init()
{
    // Today is fixed before the database is made, so the dated lists at start-up see a known day.
    Clock::setToday(QDate(2026, 12, 10));
    m_db = std::make_unique<TestDatabase>();
}

void TestMainWindow::cleanup()
{
    m_db.reset();
    Clock::setToday(std::nullopt);
}

void TestMainWindow::damageIndex(const QString& index)
{
    // Twenty rows go in first, so the index holds entries when its page is overwritten.
    for (int i = 0; i < 20; ++i)
        m_db->exec(
            u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordSum, RecordRecordDate) "
            u"values (?, '张三', 1, 1, '2026-12-10')"_s,
            {u"S%1"_s.arg(i)});
    // A page starts at (page − 1) × page size, since pages count from 1. With 4096-byte pages,
    // root page 3 starts at byte 8192.
    const qint64 pageSize = m_db->scalar(u"pragma page_size"_s).toLongLong();
    const qint64 page =
        m_db->scalar(u"select rootpage from sqlite_master where name=?"_s, {index}).toLongLong();
    // Page 1 holds the file header and schema; this check makes sure it is never the one
    // overwritten.
    QVERIFY(page > 1);
    QFile file(m_db->path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((page - 1) * pageSize));
    // Fills the whole page with one repeated byte. The write must cover all of it.
    QCOMPARE(file.write(QByteArray(pageSize, '\x5a')), pageSize);
}

int TestMainWindow::loginAs(const QString& account)
{
    // Runs as the body of a login runner: sets the global account name and answers Accepted.
    LoginName = account;
    return QDialog::Accepted;
}

void TestMainWindow::managementTabFollowsRight_data()
{
    // right is the PowerSet value, 1, 0 or null. Only 1 shows 管理设置.
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<QStringList>("shownTabs");
    const QStringList all{u"数据中心"_s, u"员工管理"_s, u"参数初始化"_s,
                          u"管理设置"_s, u"奖惩管理"_s, u"工资统计"_s};
    QStringList withoutManagement = all;
    withoutManagement.removeAll(u"管理设置"_s);
    QTest::newRow("true") << QVariant(1) << all;
    QTest::newRow("false") << QVariant(0) << withoutManagement;
    QTest::newRow("null") << QVariant() << withoutManagement;
}

void TestMainWindow::managementTabFollowsRight()
{
    QFETCH(QVariant, right);
    QFETCH(QStringList, shownTabs);
    // A server adds the account through its function with a boolean, so null becomes false there.
    // A file database gets the Power row directly, so null reaches the column as null.
    if (m_db->onServer())
        m_db->exec(u"select qirvo_add_account('clerk', ?, null)"_s, {right.toBool()});
    else
        m_db->exec(u"insert into Power (PowerName, PowerKey, PowerSet) values ('clerk', '', ?)"_s, {right});
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"clerk"_s); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QStringList shown;
    // Collects only the visible tabs, in their order, so a hidden tab is absent from the compared
    // list.
    for (int i = 0; i < form.pag1->count(); ++i)
        if (form.pag1->isTabVisible(i))
            shown << form.pag1->tabText(i);
    QCOMPARE(shown, shownTabs);
}

void TestMainWindow::startUpLoadsTheLists()
{
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工')"_s);
    // Only a is dated today with a work type that exists. b is on another day, and c points at
    // work type 99, which was never inserted. Only a is expected in the list.
    m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter, RecordRecordDate) values "
               u"('a', 1, '2026-12-10'), ('b', 1, '2026-12-09'), ('c', 99, '2026-12-10')"_s);
    // One enabled and one disabled payroll row. Only the enabled one is loaded.
    m_db->exec(u"insert into Payfor (PayforEnable, payforUser) values (1, 'a'), (0, 'b')"_s);
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QCOMPARE(form.dtRecord->date(), QDate(2026, 12, 10));
    QCOMPARE(form.ADOQueryCenter->recordCount(), 1);
    QCOMPARE(form.ADOQueryCounter->recordCount(), 1);
    QCOMPARE(form.ADOQueryPayfor->recordCount(), 1);
    QCOMPARE(form.ADOQueryjcheng->recordCount(), 0);
    QVERIFY(form.ADOQueryUser->isActive());
    QCOMPARE(form.pag1->currentIndex(), 0);
    // The account box starts with nothing picked and two accounts to choose from; both password
    // edits start empty.
    QCOMPARE(form.cbx1->currentIndex(), -1);
    QCOMPARE(form.cbx1->count(), 2);
    QCOMPARE(form.edt2->text(), QString());
    QCOMPARE(form.edt1->text(), QString());

    // Picking 操作员 fills edt2 with that account's password.
    form.cbx1->setCurrentIndex(form.cbx1->findText(u"操作员"_s));
    // A server keeps no password that could be shown.
    QCOMPARE(form.edt2->text(), m_db->onServer() ? QString() : u"1234"_s);
}

void TestMainWindow::cancelledLoginEndsStartUp()
{
    TQirvofrm form;
    form.setLoginRunner([] { return int(QDialog::Rejected); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::LoginCancelled);
    // Cancelling the login leaves the record query closed, so nothing is loaded.
    QVERIFY(!form.ADOQueryCenter->isActive());
}

void TestMainWindow::unusableDatabaseStopsBeforeLogin()
{
    if (m_db->onServer())
        QSKIP("the file beside the program is not used with a server");
    // With the file gone, FormShow must throw before the login runner runs, and must not make a
    // new file at that path.
    QFile::remove(m_db->path());
    bool loginRan = false;
    TQirvofrm form;
    form.setLoginRunner([&loginRan] {
        loginRan = true;
        return int(QDialog::Accepted);
    });
    QVERIFY_THROWS_EXCEPTION(QirvoError, form.FormShow());
    QVERIFY(!loginRan);
    QVERIFY(!QFile::exists(m_db->path()));
}

// With no database beside the program, as installed, the user's own is made from the delivered one
// at the first start, in her data folder, and she is told where; the next start just opens it.
void TestMainWindow::firstStartMakesTheUsersOwnDatabase()
{
    if (m_db->onServer())
        QSKIP("the file is not used with a server");
    // The connection is closed so the file can be moved.
    m_db->shareDM().ADOConnection1.close();
    QVERIFY(QDir().mkpath(m_db->folder() + u"template"_s));
    // Moving the file to the template path leaves none beside the program, so DatabasePath names
    // the user's own copy instead.
    QVERIFY(QFile::rename(m_db->path(), DatabaseTemplatePath()));
    const QString own = UserDataDir() + u"Qirvo.mdb"_s;
    QCOMPARE(DatabasePath(), own);
    MessageBoxRecorder boxes;
    {
        TQirvofrm form;
        form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
        QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
        // The title ends with that path, written with the platform's separators.
        QVERIFY2(form.windowTitle().endsWith(QDir::toNativeSeparators(own)), qPrintable(form.windowTitle()));
    }
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Information);
    QVERIFY2(boxes.shown().first().text.contains(own), qPrintable(boxes.shown().first().text));
    // Hers alone to read, and no live database beside the program.
    QCOMPARE(QFile::permissions(own) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QVERIFY(!QFile::exists(m_db->path()));

    // The row inserted through m_db shows up at the second start, so both go to the same file; no
    // box is shown this time.
    boxes.clear();
    m_db->exec(u"insert into [User] (UserName) values ('张三')"_s);
    TQirvofrm again;
    again.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    QCOMPARE(again.FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(again.ADOQueryUser->recordCount(), 1);
}

// The first start fits the window on the screen; the next one puts it where the clerk left it.
void TestMainWindow::windowComesBackWhereItWasLeft()
{
    QRect left;
    {
        TQirvofrm form;
        form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
        QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
        QVERIFY(Clerk::showActive(&form));
        const QRect free = form.screen()->availableGeometry();
        if (free.width() < 1024 || free.height() < 768)
            QSKIP("the platform's screen is smaller than the 1024 × 768 the window must fit; Xvfb's is not");
        // At the first start the whole frame lies inside the screen's free area.
        QVERIFY(free.contains(form.frameGeometry()));
        // Resized to just above the minimum and moved by (10, 20), so the place to bring back
        // differs from the first start's.
        form.resize(form.minimumSizeHint().width() + 40, form.minimumSizeHint().height() + 30);
        form.move(form.pos() + QPoint(10, 20));
        left = form.geometry();
        // The next form reads the place back, so the close must go through.
        QVERIFY(form.close());
    }
    TQirvofrm again;
    again.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    QCOMPARE(again.FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(&again));
    // Compared exactly, frame excluded.
    QCOMPARE(again.geometry(), left);
}

void TestMainWindow::refusesWhatCannotBeWritten_data()
{
    // false: the file is read-only and the folder can be written by others. true: the folder has
    // no write bit, and the file has only the others' write bit.
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << false << u"数据库文件是只读的"_s;
    QTest::newRow("read-only folder") << true << u"数据库文件所在的文件夹不能写入"_s;
}

// Said at start-up, before anything is written, rather than at the clerk's first save.
void TestMainWindow::refusesWhatCannotBeWritten()
{
    if (m_db->onServer())
        QSKIP("the file beside the program is not used with a server");
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, message);
    const QString path = m_db->path();
    const QString folder = m_db->folder();
    m_db->shareDM().ADOConnection1.close();
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                        QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder,
                                  readable | (folderReadOnly ? QFile::Permissions() : QFile::WriteOther)));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                            (folderReadOnly ? QFile::WriteOther : QFile::Permissions())));
    // A digest of the bytes, to prove the refused start wrote nothing to the file.
    const QByteArray before = FileDigest(path);
    {
        // Start-up runs inside WithoutRoot's scope; permission bits bind only an unprivileged
        // process.
        WithoutRoot unprivileged;
        TQirvofrm form;
        bool loginRan = false;
        form.setLoginRunner([&loginRan] {
            loginRan = true;
            return int(QDialog::Accepted);
        });
        try {
            form.FormShow();
            QFAIL("a database that cannot be written must be refused");
        } catch (const QirvoError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QVERIFY(!loginRan);
    }
    QCOMPARE(FileDigest(path), before);
    // The owner gets write back so the temporary folder can be removed. The folder must then hold
    // the database file alone.
    QFile::setPermissions(folder, readable | QFile::WriteOwner);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"Qirvo.mdb"_s});
}

void TestMainWindow::olderFileIsUpgradedNewerRefused_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("first version") << 1;
    QTest::newRow("a newer program's file") << 99;
}

// A file of the first version gets the indexes of today's at start-up and keeps every row, after a
// copy of it as it was is kept beside it; one of a version this program does not know is refused and
// left as it was.
void TestMainWindow::olderFileIsUpgradedNewerRefused()
{
    if (m_db->onServer())
        QSKIP("the file's own schema versions");
    QFETCH(int, version);
    const QString path = m_db->path();
    m_db->shareDM().ADOConnection1.close();
    QVERIFY(QFile::remove(path));
    // The delivered first-version file replaces the test file, then gets owner-only read and
    // write.
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FIRST_VERSION_DATABASE), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // A separate connection named old adds two records and sets user_version to the row's
        // version, which is what start-up checks.
        QSqlDatabase old = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery query(old);
        QVERIFY(query.exec(
            u"insert into RecordTable (RecordSerial, RecordRecordDate) values ('A1', '2026-12-10'), "
            u"('A2', '2026-12-10')"_s));
        QVERIFY(query.exec(u"pragma user_version = %1"_s.arg(version)));
        old.close();
    }
    // Removed only after the handle's scope ends, since Qt wants no live QSqlDatabase of that name
    // at removal.
    QSqlDatabase::removeDatabase(u"old"_s);
    const QByteArray before = FileDigest(path);
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    // 99 is past any version this program knows. The file is refused, and its bytes stay the same.
    if (version == 99) {
        try {
            form.FormShow();
            QFAIL("a file of a newer version must be refused");
        } catch (const QirvoError& error) {
            QVERIFY2(error.message().contains(u"更新版本"_s), qPrintable(error.message()));
        }
        QCOMPARE(FileDigest(path), before);
        return;
    }
    // Made only on the upgrade path, so its single box is the note about the copy.
    MessageBoxRecorder boxes;
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QCOMPARE(m_db->scalar(u"pragma user_version"_s).toInt(), Schema::CurrentVersion);
    // The file as it was is kept beside it, and the clerk is told where.
    const QStringList copies = QDir(m_db->folder()).entryList({u"Qirvo升级前备份*.mdb"_s}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(copies.first()), qPrintable(boxes.texts().first()));
    {
        QSqlDatabase kept = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"kept"_s);
        // The copy must still be version 1 and hold both records.
        kept.setDatabaseName(m_db->folder() + copies.first());
        QVERIFY(kept.open());
        QSqlQuery query(kept);
        QVERIFY(query.exec(u"pragma user_version"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec(u"select group_concat(RecordSerial) from RecordTable"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"A1,A2"_s);
        kept.close();
    }
    QSqlDatabase::removeDatabase(u"kept"_s);
    // The upgrade adds the RecordByDateCovered index and keeps both records and the two Power
    // rows.
    QCOMPARE(m_db->scalar(u"select count(*) from sqlite_master where name='RecordByDateCovered'"_s).toInt(),
             1);
    QCOMPARE(m_db->scalar(u"select group_concat(RecordSerial) from RecordTable"_s).toString(), u"A1,A2"_s);
    QCOMPARE(m_db->scalar(u"select count(*) from Power"_s).toInt(), 2);
    // The upgraded file logs the program's changes from the start.
    m_db->exec(u"insert into [User] (UserName) values ('新人')"_s);
    // rowText joins the columns with '|'.
    QCOMPARE(m_db->rowText(u"select LogAccount, LogKind, LogAction from ChangeLog"_s),
             u"系统管理员|员工|新增"_s);
}

void TestMainWindow::operatorNeverReachesManagement_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier);
    QTest::newRow("Right on the tabs") << int(Qt::Key_Right) << int(Qt::NoModifier);
    QTest::newRow("Left on the tabs") << int(Qt::Key_Left) << int(Qt::NoModifier);
}

// 操作员 may not see the passwords nor back up or restore: no key or click shows that page.
void TestMainWindow::operatorNeverReachesManagement()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MessageBoxRecorder boxes;
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"操作员"_s); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(&form));
    QTabBar* tabs = form.pag1->tabBar();
    // Each tab is clicked with the mouse in turn, and from there the key is pressed twice as many
    // times as there are tabs, enough to wrap round the row.
    for (int start = 0; start < tabs->count(); ++start) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(start).center());
        QVERIFY(form.pag1->currentWidget() != form.tab4);
        // Arrows act on the tab row once the clerk has tabbed to it.
        if (modifiers == Qt::NoModifier)
            tabs->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 2 * tabs->count(); ++press) {
            Clerk::press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QVERIFY2(form.pag1->currentWidget() != form.tab4,
                     qPrintable(form.pag1->tabText(form.pag1->currentIndex())));
            QVERIFY(!form.tab4->isVisible());
        }
    }
    // After all of it, both password edits are still empty for 操作员.
    QCOMPARE(form.edt2->text(), QString());
    QCOMPARE(form.edt1->text(), QString());
}

void TestMainWindow::failedPasswordWriteIsShown_data()
{
    QTest::addColumn<bool>("login");
    QTest::newRow("modification password") << false;
    QTest::newRow("login password") << true;
}

// Another program holds the database: the administrator is told the password was not set, and why.
void TestMainWindow::failedPasswordWriteIsShown()
{
    QFETCH(bool, login);
    MessageBoxRecorder boxes;
    if (m_db->onServer())
        QSKIP("a lock on the file held by another program");
    // The program would wait half a minute for the other one to let go.
    const int wait = Connection::fileLockWait();
    // Shortened to 500 ms for the test. The guard puts the old wait back even when a check fails.
    Connection::setFileLockWait(500);
    const auto restoreWait = qScopeGuard([wait] { Connection::setFileLockWait(wait); });
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    // For the login password, 操作员 is picked and edt2 with btn7 is used; otherwise edt1 with btn6
    // sets the modification password.
    if (login)
        form.cbx1->setCurrentIndex(form.cbx1->findText(u"操作员"_s));
    (login ? form.edt2 : form.edt1)->setText(u"new'one"_s);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
        holder.setDatabaseName(m_db->path());
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        // An exclusive transaction on a second connection blocks every write to the file until the
        // rollback. The click happens while it is held.
        QVERIFY(lock.exec(u"begin exclusive"_s));
        (login ? form.btn7 : form.btn6)->click();
        QVERIFY(lock.exec(u"rollback"_s));
        holder.close();
    }
    QSqlDatabase::removeDatabase(u"holder"_s);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Error);
    const QString text = boxes.texts().first();
    // The message must say that the password was not set, give the reason, and carry the driver's
    // own text.
    QVERIFY2(text.contains(u"没有设置成功"_s) && text.contains(u"数据库正被另一个窗口或程序写入"_s) &&
                 text.contains(u"database is locked"_s),
             qPrintable(text));
    // Neither the Power table nor the Parameter table may hold the new value.
    QCOMPARE(m_db->scalar(u"select count(*) from Power where PowerKey='new''one'"_s).toInt(), 0);
    QCOMPARE(m_db->scalar(u"select count(*) from Parameter where ParameterValue='new''one'"_s).toInt(), 0);
}

// The bill-number index is damaged: nothing at start-up reads it, the check after the login finds it.
void TestMainWindow::damagedPagesAreToldSoonAfterTheLogin()
{
    if (m_db->onServer())
        QSKIP("a damaged file");
    // The bill-number index is the one damaged here.
    damageIndex(u"RecordBySerial"_s);
    MessageBoxRecorder boxes;
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"操作员"_s); });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    form.show();
    // The box comes some time after the window is shown, so the check polls for it.
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Error);
    QVERIFY2(boxes.texts().first().startsWith(u"数据库文件已损坏"_s) &&
                 boxes.texts().first().contains(u"备份"_s),
             qPrintable(boxes.texts().first()));
    // After the box, the window closes by itself.
    QTRY_VERIFY(!form.isVisible());
}

// The day list's own index is damaged: the list is never shown empty, the damage is told.
void TestMainWindow::readMeetingDamageIsNeverAnEmptyList()
{
    if (m_db->onServer())
        QSKIP("a damaged file");
    // Here the damage meets a read inside FormShow, so FormShow throws instead of returning Ready.
    damageIndex(u"RecordByDateCovered"_s);
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"操作员"_s); });
    try {
        form.FormShow();
        QFAIL("a damaged day list must not open empty");
    } catch (const QirvoError& error) {
        QVERIFY2(error.message().startsWith(u"数据库文件已损坏"_s), qPrintable(error.message()));
    }
}

// Version 6 changed the server alone: a file of version 5 only counts the version up, with no copy
// kept and no word to the clerk.
void TestMainWindow::aStepOfTheServersAloneLeavesTheFileAsItWas()
{
    if (m_db->onServer())
        QSKIP("the file's own schema versions");
    // Marked as version 5, the file should only get its version raised to 6.
    m_db->exec(u"pragma user_version = 5"_s);
    TQirvofrm form;
    form.setLoginRunner([] { return loginAs(u"系统管理员"_s); });
    MessageBoxRecorder boxes;
    // The recorder exists before FormShow, so any box shown during the upgrade would be counted.
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    QCOMPARE(m_db->scalar(u"pragma user_version"_s).toInt(), 6);
    QCOMPARE(QDir(m_db->folder()).entryList({u"Qirvo升级前备份*.mdb"_s}, QDir::Files), QStringList());
    QCOMPARE(boxes.texts(), QStringList());
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
