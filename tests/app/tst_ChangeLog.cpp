/*
 * Checks the ChangeLog table that records each change to the program's data. init builds one work
 * type, price, worker, entry A1 and reward, then sets the connection's account to the
 * administrator. eachChangeLeavesOneLine runs each change from a table of lambdas and expects
 * exactly one new line of its kind, with the expected action, account and old and new fragments.
 * failedChangeLeavesNoLine makes a write fail and expects the line count to stay the same.
 * logWindowFiltersCountsAndPrints drives the log window's kind filter, grid footer, delete key,
 * printing and spreadsheet export.
 */
#include "AccountStore.h"
#include "ChangeLogUnit.h"
#include "Clerk.h"
#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "EntryStore.h"
#include "FileDialog.h"
#include "MessageBoxRecorder.h"
#include "PasswordRules.h"
#include "PayrollGenerator.h"
#include "PeriodClosing.h"
#include "QirvoError.h"
#include "Query.h"
#include "ReportComponent.h"
#include "RewardStore.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "XlsxSheet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Every kind of change leaves one line, with its account and the old and new values of what
// changed; a change that fails leaves none.
class TestChangeLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachChangeLeavesOneLine_data();
    void eachChangeLeavesOneLine();
    void failedChangeLeavesNoLine_data();
    void failedChangeLeavesNoLine();
    void logWindowFiltersCountsAndPrints();

private:
    // Counts every log line, of all kinds.
    int lineCount() { return m_db->scalar(u"select count(*) from ChangeLog"_s).toInt(); }
    // Finds an entry's RecordIndex from its serial, because the stores change and remove entries
    // by index.
    int entryIndex(const QString& serial)
    {
        return m_db->scalar(u"select RecordIndex from RecordTable where RecordSerial=?"_s, {serial}).toInt();
    }
    // The lowest jcheng index, which is the reward init inserts as long as no test adds an earlier
    // one.
    int rewardIndex() { return m_db->scalar(u"select min(jchengIndex) from jcheng"_s).toInt(); }
    EntryFields entry(const QString& serial, double number) const
    {
        // Fields for an entry of this worker on work type 1 at price 0.5; the sum is number × 0.5,
        // so number 12 gives 6. The date 2026-12-09 falls after the November period that some
        // tests close.
        return {serial, u"张三"_s, 1, 0.5, number, number * 0.5, QDate(2026, 12, 9), QString()};
    }

    std::unique_ptr<TestDatabase> m_db;
};

void TestChangeLog::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000)"_s);
    // Entry A1 with RecordNumber 10 and the reward with jchengSum 100 supply the old values that
    // the change rows look for.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 0.5, 10, 5, '2026-12-08')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum) values "
               u"('张三', '2026-12-08', '全勤', 100)"_s);
    // Every line written from here on carries this account, as checked against LogAccount.
    m_db->shareDM().ADOConnection1.setAccount(u"系统管理员"_s);
}

void TestChangeLog::cleanup()
{
    m_db.reset();
}

void TestChangeLog::eachChangeLeavesOneLine_data()
{
    // Columns: the change to run, which takes the test object for its helpers; the expected
    // LogKind and LogAction; and fragments expected in LogOld and LogNew, where an empty fragment
    // means the column must be empty.
    QTest::addColumn<std::function<void(TestChangeLog*)>>("change");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("oldPart");
    QTest::addColumn<QString>("newPart");
    using Change = std::function<void(TestChangeLog*)>;
    QTest::newRow("entry added") << Change([](TestChangeLog* t) { EntryStore::add(t->entry(u"A2"_s, 4)); })
                                 << u"计件记录"_s << u"新增"_s << QString() << u"RecordSerial=A2"_s;
    QTest::newRow("entry changed") << Change([](TestChangeLog* t) {
        const int index = t->entryIndex(u"A1"_s);
        // The entry is changed with its opened values and new fields whose number is 12, so the
        // line shows 10 before and 12 after.
        EntryStore::change(index, EntryStore::openEntry(index), t->entry(u"A1"_s, 12));
    }) << u"计件记录"_s << u"修改"_s
                                   << u"RecordNumber=10"_s << u"RecordNumber=12"_s;
    QTest::newRow("entry deleted") << Change([](TestChangeLog* t) {
        EntryStore::remove(t->entryIndex(u"A1"_s));
    }) << u"计件记录"_s << u"删除"_s
                                   << u"RecordSerial=A1"_s << QString();
    QTest::newRow("reward added") << Change([](TestChangeLog*) {
        RewardStore::add({u"张三"_s, QDate(2026, 12, 9), u"加班"_s, 30, false, QString()});
    }) << u"奖惩"_s << u"新增"_s << QString()
                                  << u"jchengReson=加班"_s;
    QTest::newRow("reward changed") << Change([](TestChangeLog* t) {
        // load fills `shown` with the reward as displayed. Changing to 20 with the true flag
        // expects jchengSum logged as -20.
        ShownRow shown;
        RewardStore::load(t->rewardIndex(), &shown);
        RewardStore::change(t->rewardIndex(), shown,
                            {u"张三"_s, QDate(2026, 12, 8), u"全勤"_s, 20, true, QString()});
    }) << u"奖惩"_s << u"修改"_s << u"jchengSum=100"_s
                                    << u"jchengSum=-20"_s;
    QTest::newRow("reward deleted") << Change([](TestChangeLog* t) { RewardStore::remove(t->rewardIndex()); })
                                    << u"奖惩"_s << u"删除"_s << u"jchengReson=全勤"_s << QString();
    QTest::newRow("work type renamed") << Change([](TestChangeLog*) {
        // A plain SQL update, outside any store, must still leave a log line.
        ExecSQLText(ShareDM->ADOQueryTemp1, u"update [Counter] set CounterName=? where CounterSerial='01'"_s,
                    {u"铣工"_s});
    }) << u"工种"_s << u"修改"_s << u"CounterName=车工"_s
                                       << u"CounterName=铣工"_s;
    QTest::newRow("price changed") << Change([](TestChangeLog*) {
        ExecSQLText(ShareDM->ADOQueryTemp1, u"update Price set PriceValue=? where PriceCounter=1"_s, {0.75});
    }) << u"工价"_s << u"修改"_s << u"PriceValue=0.5"_s
                                   << u"PriceValue=0.75"_s;
    QTest::newRow("roster row added") << Change([](TestChangeLog*) {
        // A name containing an apostrophe must reach LogNew as written.
        ExecSQLText(ShareDM->ADOQueryTemp1, u"insert into [User] (UserName) values (?)"_s, {u"李'四"_s});
    }) << u"员工"_s << u"新增"_s << QString()
                                      << u"UserName=李'四"_s;
    QTest::newRow("payroll generated, one line for all its rows") << Change([](TestChangeLog*) {
        // A generation leaves one line for the whole payroll, naming the period and the number of
        // workers.
        PayrollGenerator::generate({u"张三"_s}, QDate(2026, 12, 1), QDate(2026, 12, 31));
    }) << u"生成工资表"_s << u"生成工资表"_s << QString() << u"2026-12-01 至 2026-12-31，1 名员工"_s;
    QTest::newRow("payroll row adjusted") << Change([](TestChangeLog*) {
        // The payroll is generated first, so the update of payforBase from 1000 to 1200 leaves a
        // single 修改 line of kind 工资表.
        PayrollGenerator::generate({u"张三"_s}, QDate(2026, 12, 1), QDate(2026, 12, 31));
        ExecSQLText(ShareDM->ADOQueryTemp1, u"update Payfor set payforBase=? where payforUser=?"_s,
                    {1200, u"张三"_s});
    }) << u"工资表"_s << u"修改"_s << u"payforBase=1000"_s
                                          << u"payforBase=1200"_s;
    QTest::newRow("period closed") << Change([](TestChangeLog*) {
        PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    }) << u"结账"_s << u"结账"_s << QString()
                                   << u"2026-11-01 至 2026-11-30"_s;
    QTest::newRow("login password changed, not written down") << Change([](TestChangeLog*) {
        // An account of the test's own: on a server roles, and their passwords, span databases.
        AccountStore::add(u"记账员"_s, u"first"_s, false);
        // The password change is logged by account name; the password itself must not appear.
        AccountStore::change(u"记账员"_s, false, u"s3cret"_s);
    }) << u"修改密码"_s << u"修改密码"_s << QString() << u"登录密码：记账员"_s;
}

void TestChangeLog::eachChangeLeavesOneLine()
{
    QFETCH(std::function<void(TestChangeLog*)>, change);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, oldPart);
    QFETCH(QString, newPart);
    // Lines of every kind but payroll generation are cleared; counting per kind below makes any
    // earlier line of the same kind harmless.
    m_db->exec(u"delete from ChangeLog where LogKind <> '生成工资表'"_s);
    const int before = m_db->scalar(u"select count(*) from ChangeLog where LogKind=?"_s, {kind}).toInt();
    change(this);
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog where LogKind=?"_s, {kind}).toInt(), before + 1);
    // Descending LogIndex makes first() the newest line, the one the change just wrote.
    const QString where = u" from ChangeLog where LogKind=? order by LogIndex desc"_s;
    QCOMPARE(m_db->texts(u"select LogAction"_s + where, {kind}).first(), action);
    QCOMPARE(m_db->texts(u"select LogAccount"_s + where, {kind}).first(), u"系统管理员"_s);
    const QString old = m_db->texts(u"select LogOld"_s + where, {kind}).first();
    const QString now = m_db->texts(u"select LogNew"_s + where, {kind}).first();
    QVERIFY2(oldPart.isEmpty() ? old.isEmpty() : old.contains(oldPart), qPrintable(old));
    QVERIFY2(newPart.isEmpty() ? now.isEmpty() : now.contains(newPart), qPrintable(now));
    QVERIFY2(!now.contains(u"s3cret"_s), qPrintable(now));
    // A change names only the fields that changed.
    if (action == u"修改"_s)
        QVERIFY2(!old.contains(u"User="_s) && !old.contains(u"Remark="_s), qPrintable(old + u" / "_s + now));
    // Only the payroll's own line: its rows rewritten by the generation are not logged one by one.
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog where LogKind='工资表' and LogAction<>'修改'"_s)
                 .toInt(),
             0);
}

void TestChangeLog::failedChangeLeavesNoLine_data()
{
    // table names the table whose inserts the database refuses. An empty table closes November
    // instead, so the entry dated 2026-11-09 is refused for lying in a closed period.
    QTest::addColumn<QString>("table");
    QTest::addColumn<std::function<void()>>("change");
    QTest::newRow("entry refused by the disk") << u"RecordTable"_s << std::function<void()>([] {
        EntryStore::add({u"A9"_s, u"张三"_s, 1, 0.5, 1, 0.5, QDate(2026, 12, 9), QString()});
    });
    QTest::newRow("payroll refused by the disk") << u"Payfor"_s << std::function<void()>([] {
        PayrollGenerator::generate({u"张三"_s}, QDate(2026, 12, 1), QDate(2026, 12, 31));
    });
    QTest::newRow("entry inside a closed period") << QString() << std::function<void()>([] {
        EntryStore::add({u"A9"_s, u"张三"_s, 1, 0.5, 1, 0.5, QDate(2026, 11, 9), QString()});
    });
}

void TestChangeLog::failedChangeLeavesNoLine()
{
    QFETCH(QString, table);
    QFETCH(std::function<void()>, change);
    if (table.isEmpty())
        PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    else
        m_db->refuse(u"diskfull"_s, u"insert"_s, table, u"disk full"_s);
    const int before = lineCount();
    // The change must throw QirvoError and leave the line count unchanged.
    QVERIFY_THROWS_EXCEPTION(QirvoError, change());
    QCOMPARE(lineCount(), before);
}

void TestChangeLog::logWindowFiltersCountsAndPrints()
{
    // Adding A2 leaves a 新增 line whose new values start with its serial, as the grid and export
    // checks expect below.
    EntryStore::add(entry(u"A2"_s, 4));
    // Changing the modify password writes the newest line, of kind 修改密码.
    PasswordRules::setModifyPassword(u"mod"_s);
    MessageBoxRecorder boxes;
    TChangeLogfrm window;
    QVERIFY(Clerk::showActive(&window));
    const int all = lineCount();
    QCOMPARE(window.ADOQueryLog->recordCount(), all);
    // The footer's first cell shows the number of lines in the grid.
    QCOMPARE(window.DBGridLog->footerTexts().first(), QString::number(all));
    // Newest first.
    QCOMPARE(window.ADOQueryLog->value(0, window.ADOQueryLog->fieldIndex(u"LogKind"_s)).toString(),
             u"修改密码"_s);
    // The accounts to choose from are the store's, rows of the file or roles of a server.
    QCOMPARE(window.cbxAccount->itemText(0), AllChoice);
    QStringList accounts;
    for (int i = 1; i < window.cbxAccount->count(); ++i)
        accounts << window.cbxAccount->itemText(i);
    // The accounts are sorted before comparing, so the order in the combo box does not matter.
    accounts.sort();
    QCOMPARE(accounts, (QStringList{u"操作员"_s, u"系统管理员"_s}));

    // Filtering on one kind must leave the grid and its footer counting only that kind's lines.
    window.cbxKind->setCurrentIndex(window.cbxKind->findText(u"计件记录"_s));
    Clerk::click(window.btnQuery);
    const int entries = m_db->scalar(u"select count(*) from ChangeLog where LogKind='计件记录'"_s).toInt();
    QCOMPARE(window.ADOQueryLog->recordCount(), entries);
    QCOMPARE(window.DBGridLog->footerTexts().first(), QString::number(entries));
    // The fields under the titles the lists give them, not the columns' names.
    const QString shownNew = window.DBGridLog->view()->model()->index(0, 6).data().toString();
    QVERIFY2(shownNew.startsWith(u"单据编号=A2；员工姓名=张三；"_s) && !shownNew.contains(u"Record"_s),
             qPrintable(shownNew));

    // The log is not the clerk's to change: a delete in the list takes nothing away.
    Clerk::clickCell(window.DBGridLog->view(), 0, 1);
    Clerk::press(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(lineCount(), all);

    // The report template is copied into the frf folder beside the database, where the print
    // button looks for it.
    QDir(m_db->folder()).mkpath(u"frf"_s);
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u"/ChangeLog.frf"_s,
                        m_db->folder() + u"frf/ChangeLog.frf"_s));
    QString printed;
    // The preview handler captures the text of the first prepared page instead of showing the
    // report.
    ReportComponent::setPreviewHandler(
        [&printed](const ReportComponent& report) { printed = report.preparedPages().page(0).text(); });
    Clerk::click(window.btnPrint);
    ReportComponent::setPreviewHandler({});
    QVERIFY2(printed.contains(u"单据编号=A2"_s) && printed.contains(u"共 %1 条"_s.arg(entries)),
             qPrintable(printed));

    QTemporaryDir out;
    FileDialog::setNextFileName(out.filePath(u"日志.xlsx"_s));
    QString workbook;
    // The opener records the saved path and reports success instead of launching a spreadsheet
    // program.
    SpreadsheetExport::setOpener([&workbook](const QString& path) { return workbook = path, true; });
    Clerk::click(window.btnExport);
    SpreadsheetExport::setOpener({});
    QVERIFY2(QFileInfo(FileDialog::lastProposal()).fileName().startsWith(u"操作日志_"_s),
             qPrintable(FileDialog::lastProposal()));
    const XlsxSheet sheet = ReadXlsxSheet(workbook);
    // Cells are read as strings prefixed "s:": one header cell and one kind cell for each entry
    // line.
    QVERIFY(sheet.values().contains(u"s:时间"_s));
    QCOMPARE(sheet.values().count(u"s:计件记录"_s), entries);
    const QStringList cells = sheet.values();
    QVERIFY(std::any_of(cells.cbegin(), cells.cend(),
                        [](const QString& value) { return value.startsWith(u"s:单据编号=A2；"_s); }));
    // A single box tells where the workbook was saved.
    QCOMPARE(boxes.texts(),
             QStringList{u"操作日志已导出保存在：%1\n正在用电子表格程序打开它。"_s.arg(workbook)});
}

QTEST_MAIN(TestChangeLog)
#include "tst_ChangeLog.moc"
