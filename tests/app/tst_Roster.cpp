/*
 * Qt Test cases for the roster grid on tab1, which edits the [User] table through the form's user
 * query. Names must be unique regardless of letter case and are trimmed and required, and numbers
 * and dates are checked in the cell. Deleting asks first and is refused while a worker has unpaid
 * work, and typing not yet confirmed is saved however the clerk leaves the cell. A rename carries
 * the worker's rows in other tables, and pick lists and printing follow the data. init seeds 张三
 * and O'Neil, whose quote checks how names are quoted, plus one undated piece-work row for 张三.
 * Some tests drive the query directly (append, edit, post) while others click and type through
 * Clerk, and results are read back from the database in row-key order.
 */
#include "Clerk.h"
#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "PeriodClosing.h"
#include "QirvoError.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ReportComponent.h"
#include "TestDatabase.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRoster : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duplicateNameIsRefused_data();
    void duplicateNameIsRefused();
    void otherColumnsSaveFreely();
    void badNumberOrDateIsRefusedInTheCell_data();
    void badNumberOrDateIsRefusedInTheCell();
    void deleteKeyAsksFirst_data();
    void deleteKeyAsksFirst();
    void typedCellSurvivesLeaving_data();
    void typedCellSurvivesLeaving();
    void refusedRenameStaysOnItsRow();
    void enteringTheTabKeepsTheCurrentRow();
    void numberCellStoresANumberInEveryLocale_data();
    void numberCellStoresANumberInEveryLocale();
    void namesAreTrimmedAndRequired_data();
    void namesAreTrimmedAndRequired();
    void renameCarriesTheWorkersRows_data();
    void renameCarriesTheWorkersRows();
    void workerWithUnpaidWorkIsNotDeleted();
    void pickListsFollowTheWorkTypes();
    void rosterPrintReachesPreview();

private:
    // This is the roster's query; its state and current row are what the grid edits.
    Query& users() { return *m_form->ADOQueryUser; }
    bool postAborted();
    QTableView* view() { return m_form->DBGridEh4->view(); }
    QString names();
    // The age, base pay and starting day of every worker, in roster order.
    QString enteredValues();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
};

void TestRoster::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [User] (UserName, UserAge, UserBase, UserPhone) values ('张三', 30, 1500, '0571'), "
        u"('O''Neil', 41, 1600, '13800000000')"_s);
    m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter) values ('张三', 1)"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    m_form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
    m_form->pag1->setCurrentWidget(m_form->tab1);
}

// The preview hook is cleared first, and the form is freed before the recorder and the database.
void TestRoster::cleanup()
{
    ReportComponent::setPreviewHandler({});
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
}

// post throws SilentAbort when a save is refused, and any other exception passes through.
bool TestRoster::postAborted()
{
    try {
        users().post();
        return false;
    } catch (const SilentAbort&) {
        return true;
    }
}

// rowKey names the key column of User. Each row is then read by its key, so values come in key
// order, one row per ';' piece.
QString TestRoster::enteredValues()
{
    const QString key = m_db->rowKey(u"User"_s);
    QStringList rows;
    for (const QString& row : m_db->texts(u"select %1 from [User] order by %1"_s.arg(key)))
        rows << m_db->rowText(u"select UserAge, UserBase, UserWorkDate from [User] where %1=?"_s.arg(key),
                              {row});
    return rows.join(u';');
}

// Names joined by commas, in the order of the table's row key.
QString TestRoster::names()
{
    return m_db->texts(u"select UserName from [User] order by "_s + m_db->rowKey(u"User"_s)).join(u',');
}

void TestRoster::duplicateNameIsRefused_data()
{
    // A rename edits O'Neil's row (row 1); otherwise a new row is appended. A refused row must
    // leave the stored names as they were.
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");
    const QString before = u"张三,O'Neil"_s;
    QTest::newRow("new, same name") << false << u"张三"_s << true << before;
    QTest::newRow("new, name with quote") << false << u"O'Neil"_s << true << before;
    // Names compare without letter case, so o'neil matches O'Neil.
    QTest::newRow("new, other letter case") << false << u"o'neil"_s << true << before;
    // A quote inside a free name is stored as typed.
    QTest::newRow("new, free name") << false << u"李'四"_s << false << u"张三,O'Neil,李'四"_s;
    QTest::newRow("rename to another's name") << true << u"张三"_s << true << before;
    // Even O'Neil renamed to O'NEIL is refused as taken.
    QTest::newRow("rename to own name in other case") << true << u"O'NEIL"_s << true << before;
    QTest::newRow("rename to free name") << true << u"王五"_s << false << u"张三,王五"_s;
}

void TestRoster::duplicateNameIsRefused()
{
    QFETCH(bool, rename);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    if (rename) {
        users().setCurrentRow(1);
        users().edit();
    } else {
        users().append();
    }
    // setValue followed by post is the whole save; a refused save throws SilentAbort after one
    // box.
    users().setValue(u"UserName"_s, name);
    QCOMPARE(postAborted(), refused);
    QCOMPARE(m_boxes->texts(), refused ? QStringList{u"该用户记录已经存在，请重新录入"_s} : QStringList());
    if (refused) {
        // A refused post leaves the query in its edit or insert state with the typed name, so the
        // clerk can correct it; cancel then drops it.
        QCOMPARE(users().state(), rename ? Query::State::Edit : Query::State::Insert);
        QCOMPARE(users().value(u"UserName"_s).toString(), name);
        users().cancel();
    }
    QCOMPARE(names(), stored);
}

void TestRoster::otherColumnsSaveFreely()
{
    // Column 8 holds base pay, and enterCell types the value and confirms it.
    Clerk::enterCell(view(), 0, 8, u"1888.5"_s);
    Clerk::clickCell(view(), 0, 2);
    // F2 opens column 2's editor so that 男 can be typed.
    Clerk::press(Qt::Key_F2);
    Clerk::type(u"男"_s);
    // Moving to another row posts the row.
    Clerk::clickCell(view(), 1, 0);
    QVERIFY(m_boxes->shown().isEmpty());
    // The base pay is read back as 1888.5, and the sex as typed.
    QCOMPARE(m_db->rowText(u"select UserBase, UserSex from [User] where UserName='张三'"_s), u"1888.5|男"_s);
    // The file keeps what a column is given; the number must arrive as a number.
    if (!m_db->onServer())
        QCOMPARE(m_db->scalar(u"select typeof(UserBase) from [User] where UserName='张三'"_s).toString(),
                 u"real"_s);
}

void TestRoster::badNumberOrDateIsRefusedInTheCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // Column 1 is age, 8 base pay and 4 joining date. Each text below is refused by its cell, and
    // the warning must name the column title.
    QTest::newRow("age") << 1 << u"三十"_s << u"年龄"_s;
    // A thousands separator makes the base pay unreadable.
    QTest::newRow("base wage") << 8 << u"1,500"_s << u"基本工资"_s;
    QTest::newRow("joining date") << 4 << u"2020/3/1"_s << u"入厂时间"_s;
}

void TestRoster::badNumberOrDateIsRefusedInTheCell()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, title);
    // Every row's entered values are taken first, so the test can show that none changed.
    const QString before = enteredValues();
    Clerk::enterCell(view(), 0, column, text);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Warning);
    QVERIFY2(m_boxes->texts().first().contains(title), qPrintable(m_boxes->texts().first()));
    // Leaving the row must not save the refused text.
    Clerk::clickCell(view(), 1, 0);
    QCOMPARE(enteredValues(), before);
}

void TestRoster::deleteKeyAsksFirst_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("left");
    // Delete alone asks the roster's own question, while Ctrl+Delete asks the grid's, which is
    // answered with Ok.
    const QString roster = u"是否确定删除当前记录?删除当前记录将无法恢复"_s;
    const QString grid = u"Delete record?"_s;
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Delete, yes") << none << int(MessageBox::Answer::Yes) << roster << u"张三"_s;
    QTest::newRow("Delete, cancel") << none << int(MessageBox::Answer::Cancel) << roster << u"张三,O'Neil"_s;
    QTest::newRow("Ctrl+Delete, OK") << ctrl << int(MessageBox::Answer::Ok) << grid << u"张三"_s;
    QTest::newRow("Ctrl+Delete, cancel")
        << ctrl << int(MessageBox::Answer::Cancel) << grid << u"张三,O'Neil"_s;
}

// The clerk clicks O'Neil's phone and presses the key: the row goes, never the phone's text.
void TestRoster::deleteKeyAsksFirst()
{
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, left);
    m_boxes->queueAnswer(MessageBox::Answer(answer));
    // Column 3 is the phone, and the cursor is on O'Neil's row.
    Clerk::clickCell(view(), 1, 3);
    Clerk::press(Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_boxes->texts(), QStringList{question});
    // Moving to another row would post any pending edit, so a cleared phone would show up in the
    // database.
    Clerk::clickCell(view(), 0, 3);
    QCOMPARE(names(), left);
    // When O'Neil stays, his phone is intact; when he goes, only 张三's remains.
    QCOMPARE(m_db->texts(u"select UserPhone from [User] order by "_s + m_db->rowKey(u"User"_s)).join(u','),
             left.contains(u"O'Neil"_s) ? u"0571,13800000000"_s : u"0571"_s);
    // Neither answer touches 张三's piece-work row.
    QCOMPARE(m_db->scalar(u"select count(*) from RecordTable where RecordUser='张三'"_s).toInt(), 1);
}

void TestRoster::typedCellSurvivesLeaving_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("another tab") << u"tab"_s;
    QTest::newRow("a button") << u"button"_s;
    QTest::newRow("closing the window") << u"close"_s;
}

// Text typed into a cell and not yet confirmed is saved whichever way the clerk leaves it.
void TestRoster::typedCellSurvivesLeaving()
{
    QFETCH(QString, leaving);
    // The preview stub keeps the print started by btn8 from opening a window.
    ReportComponent::setPreviewHandler([](const ReportComponent&) {});
    Clerk::clickCell(view(), 1, 3);
    // Typing over the phone cell opens an editor whose text is not yet confirmed.
    Clerk::type(u"021-555"_s);
    if (leaving == u"tab"_s) {
        QTabBar* tabs = m_form->pag1->tabBar();
        // The tab bar gets a real mouse click, so the tab is left the way a clerk would leave it.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(m_form->pag1->currentIndex(), 0);
    } else if (leaving == u"button"_s) {
        Clerk::click(m_form->btn8);
    } else {
        // close returns true, so leaving by closing is not refused.
        QVERIFY(m_form->close());
    }
    QCOMPARE(m_db->scalar(u"select UserPhone from [User] where UserName='O''Neil'"_s).toString(),
             u"021-555"_s);
    // After leaving, the query is back to browsing, so the edit was posted and not left open.
    QCOMPARE(users().state(), Query::State::Browse);
}

// A rename refused as a duplicate keeps the clerk on that row, still editing, so Escape undoes it.
void TestRoster::refusedRenameStaysOnItsRow()
{
    Clerk::clickCell(view(), 0, 0);
    // Typing into the name cell starts an edit of 张三's name.
    Clerk::type(u"O'NEIL"_s);
    // Moving down posts the row, which is refused because O'NEIL matches O'Neil.
    Clerk::press(Qt::Key_Down);
    QCOMPARE(m_boxes->texts(), QStringList{u"该用户记录已经存在，请重新录入"_s});
    QCOMPARE(users().currentRow(), 0);
    QCOMPARE(users().state(), Query::State::Edit);
    QCOMPARE(view()->currentIndex().row(), 0);
    // The grid keeps both its current index and its selection on row 0.
    QVERIFY(view()->selectionModel()->isSelected(view()->model()->index(0, 0)));
    QVERIFY(!view()->selectionModel()->isSelected(view()->model()->index(1, 0)));
    // Escape cancels the pending edit and brings back the old name.
    Clerk::press(Qt::Key_Escape);
    QCOMPARE(users().state(), Query::State::Browse);
    QCOMPARE(users().value(u"UserName"_s).toString(), u"张三"_s);
    QCOMPARE(names(), u"张三,O'Neil"_s);
}

void TestRoster::enteringTheTabKeepsTheCurrentRow()
{
    Clerk::clickCell(view(), 1, 2);
    // The test leaves tab1 and comes back to it; row 1 must stay current, with the cell at column
    // 2.
    m_form->pag1->setCurrentIndex(0);
    m_form->pag1->setCurrentWidget(m_form->tab1);
    QCOMPARE(users().currentRow(), 1);
    QCOMPARE(view()->currentIndex(), view()->model()->index(1, 2));
    QVERIFY(view()->selectionModel()->isSelected(view()->currentIndex()));
    // The vertical header marks the current row with ▶ and leaves the other rows blank.
    QCOMPARE(view()->model()->headerData(0, Qt::Vertical).toString(), QString());
    QCOMPARE(view()->model()->headerData(1, Qt::Vertical).toString(), u"▶"_s);
}

void TestRoster::numberCellStoresANumberInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Each row gives the default locale, the text typed into O'Neil's base pay (column 8, stored
    // as 1600) and the stored kind and value; refused entries keep 1600.
    QTest::newRow("zh_CN, point") << u"zh_CN"_s << u"12.5"_s << u"real 12.5"_s;
    // A point is accepted even where the locale's decimal mark is a comma.
    QTest::newRow("de_DE, point") << u"de_DE"_s << u"12.5"_s << u"real 12.5"_s;
    // A comma is refused, even in that locale.
    QTest::newRow("de_DE, comma refused") << u"de_DE"_s << u"12,5"_s << u"real 1600.0"_s;
    QTest::newRow("infinity refused") << u"C"_s << u"inf"_s << u"real 1600.0"_s;
    QTest::newRow("not a number refused") << u"C"_s << u"nan"_s << u"real 1600.0"_s;
    // 1e308 is refused as well.
    QTest::newRow("overflowing refused") << u"C"_s << u"1e308"_s << u"real 1600.0"_s;
    // Emptying the cell stores null, which gives an empty value.
    QTest::newRow("emptied") << u"C"_s << QString() << u"null "_s;
}

void TestRoster::numberCellStoresANumberInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The default locale is saved and restored before any check, since a failed check returns
    // early and would leave it changed for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    Clerk::clickCell(view(), 1, 8);
    // For the empty case the editor is opened with F2 and Backspace is pressed in it; otherwise
    // typing opens the editor.
    if (typed.isEmpty())
        Clerk::press(Qt::Key_F2);
    else
        Clerk::type(typed);
    if (typed.isEmpty())
        Clerk::press(Qt::Key_Backspace);
    Clerk::press(Qt::Key_Return);
    Clerk::clickCell(view(), 0, 0);
    QLocale::setDefault(previous);
    // stored reads as "kind value": "real 12.5" gives real and 12.5, and "null " gives null and an
    // empty value.
    const QString kind = stored.section(u' ', 0, 0);
    const QString value = stored.section(u' ', 1);
    QCOMPARE(m_db->rowText(u"select UserBase from [User] where UserName='O''Neil'"_s),
             value.isEmpty() ? value : QString::number(value.toDouble()));
    if (!m_db->onServer())
        QCOMPARE(m_db->scalar(u"select typeof(UserBase) from [User] where UserName='O''Neil'"_s).toString(),
                 kind);
    // Only refused entries show a box, one each.
    QCOMPARE(m_boxes->shown().size(), stored == u"real 1600.0"_s ? 1 : 0);
}

void TestRoster::namesAreTrimmedAndRequired_data()
{
    // Row 2 is a new row after the two workers, and row 1 renames O'Neil.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("boxes");
    const QStringList none;
    const QStringList required{u"员工姓名不能为空，请输入姓名"_s};
    const QStringList taken{u"该用户记录已经存在，请重新录入"_s};
    // Blank names are refused as required and padded names are stored trimmed. A padded name that
    // trims to O'Neil is refused as taken.
    QTest::newRow("new, blanks") << 2 << u"   "_s << u"张三,O'Neil"_s << required;
    QTest::newRow("new, padded") << 2 << u" Wang "_s << u"张三,O'Neil,Wang"_s << none;
    QTest::newRow("new, padded duplicate") << 2 << u" o'neil "_s << u"张三,O'Neil"_s << taken;
    QTest::newRow("rename to blanks") << 1 << u"  "_s << u"张三,O'Neil"_s << required;
    // O'Neil padded trims to its own name, so it saves with no box.
    QTest::newRow("rename, own name padded") << 1 << u" O'Neil "_s << u"张三,O'Neil"_s << none;
}

void TestRoster::namesAreTrimmedAndRequired()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);
    if (row == 2) {
        // Pressing Down from the last row appends a new row in insert state.
        Clerk::clickCell(view(), 1, 0);
        Clerk::press(Qt::Key_Down);
        QCOMPARE(users().state(), Query::State::Insert);
    }
    Clerk::clickCell(view(), row, 0);
    Clerk::type(typed);
    Clerk::press(Qt::Key_Return);
    // Clicking another row posts the typed name.
    Clerk::clickCell(view(), 0, 1);
    QCOMPARE(m_boxes->texts(), boxes);
    if (!boxes.isEmpty())
        Clerk::press(Qt::Key_Escape);
    QCOMPARE(names(), stored);
}

void TestRoster::renameCarriesTheWorkersRows_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(MessageBox::Answer::Yes);
    QTest::newRow("cancel") << int(MessageBox::Answer::Cancel);
}

// 张三's November is paid and closed; December is still being worked.
void TestRoster::renameCarriesTheWorkersRows()
{
    QFETCH(int, answer);
    // Yes renames the worker; Cancel leaves the name as it was.
    const bool renamed = answer == int(MessageBox::Answer::Yes);
    // With init's row, 张三 now has 3 piece-work rows across both months, plus one reward.
    m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter, RecordSum, RecordRecordDate) values "
               u"('张三', 1, 5, '2026-11-05'), ('张三', 1, 7, '2026-12-02')"_s);
    m_db->exec(
        u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-11-10', 100)"_s);
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforSum) values "
        u"(1, '张三', '2026-11-01', '2026-11-30', 1605)"_s);
    // Closing November takes 张三's 1605 payroll row into PaidPayroll, and December's row then stays
    // in Payfor.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    m_db->exec(
        u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforSum) values "
        u"(1, '张三', '2026-12-01', '2026-12-31', 1507)"_s);
    // Log lines are counted so the rename's own log line can be checked.
    const int logLines = m_db->scalar(u"select count(*) from ChangeLog"_s).toInt();

    m_boxes->queueAnswer(MessageBox::Answer(answer));
    Clerk::clickCell(view(), 0, 0);
    Clerk::type(u"Zhang"_s);
    Clerk::press(Qt::Key_Return);
    // Moving to another row posts the rename, which asks first.
    Clerk::clickCell(view(), 1, 1);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::AskYesCancel);
    // The question counts the rows that will move: 3 piece-work rows, 1 reward and 1 row of the
    // current payroll. The closed payroll is left out.
    QCOMPARE(m_boxes->texts().first(),
             u"员工“张三”改名为“Zhang”：\n张三名下的 3 条计件记录、1 条奖惩和当前工资表中的 1 条工资将一起"
             u"改到新名字下（已结账的工资表保留发放时的名字）。\n确定要改名吗？"_s);
    // After Cancel the typed name is still pending, so Escape drops it.
    if (!renamed)
        Clerk::press(Qt::Key_Escape);
    const QString name = renamed ? u"Zhang"_s : u"张三"_s;
    QCOMPARE(names(), name + u",O'Neil"_s);
    QCOMPARE(m_db->scalar(u"select count(*) from RecordTable where RecordUser=?"_s, {name}).toInt(), 3);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng where jchengUser=?"_s, {name}).toInt(), 1);
    QCOMPARE(m_db->scalar(u"select payforUser from Payfor where PayforEnable=1"_s).toString(), name);
    // Either way, PaidPayroll keeps the name under which it was paid.
    QCOMPARE(m_db->scalar(u"select payforUser from PaidPayroll"_s).toString(), u"张三"_s);
    // Only a completed rename adds a log line.
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog"_s).toInt(), logLines + (renamed ? 1 : 0));
}

void TestRoster::workerWithUnpaidWorkIsNotDeleted()
{
    // O'Neil gets one November piece-work row.
    m_db->exec(u"insert into RecordTable (RecordUser, RecordCounter, RecordRecordDate) values ('O''Neil', 1, "
               u"'2026-11-05')"_s);
    // Delete is pressed on 张三's row, whose undated piece-work row from init lies in no closed
    // period.
    Clerk::clickCell(view(), 0, 3);
    Clerk::press(Qt::Key_Delete);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Information);
    // The delete is refused with the counts of piece-work and rewards outside closed periods, and
    // no question is asked.
    QCOMPARE(m_boxes->texts().first(),
             u"员工“张三”还有 1 条计件记录和 0 条奖惩不在已结账的时间段内，删除后这些"
             u"工资将无人领取，不能删除。\n请先为这名员工生成工资表并结账，再删除。"_s);
    QCOMPARE(names(), u"张三,O'Neil"_s);

    // O'Neil's only entry is in a paid and closed month: he may leave the roster.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    // Old boxes are cleared so the next list holds only the delete question.
    m_boxes->clear();
    m_boxes->queueAnswer(MessageBox::Answer::Yes);
    Clerk::clickCell(view(), 1, 3);
    Clerk::press(Qt::Key_Delete);
    QCOMPARE(m_boxes->texts(), QStringList{u"是否确定删除当前记录?删除当前记录将无法恢复"_s});
    // O'Neil is gone, but his piece-work row stays in RecordTable.
    QCOMPARE(m_db->texts(u"select UserName from [User]"_s), QStringList{u"张三"_s});
    QCOMPARE(m_db->scalar(u"select count(*) from RecordTable where RecordUser='O''Neil'"_s).toInt(), 1);
}

void TestRoster::pickListsFollowTheWorkTypes()
{
    const auto pickList = [this](int column) {
        return m_form->DBGridEh4->columns().at(column).pickList;
    };
    // Column 2 (sex) has a fixed list. Column 5 lists work types from Counter and is empty while
    // Counter is.
    QCOMPARE(pickList(2), (QStringList{u"男"_s, u"女"_s}));
    QVERIFY(pickList(5).isEmpty());
    // 车工 is inserted twice.
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工'), ('02', '包装'), "
               u"('03', '车工')"_s);
    // The test leaves tab1 and enters it again before the lists show the new work types.
    m_form->pag1->setCurrentIndex(0);
    m_form->pag1->setCurrentWidget(m_form->tab1);
    // A duplicate name is listed once, and the names keep their first order.
    QCOMPARE(pickList(5), (QStringList{u"车工"_s, u"包装"_s}));
    QCOMPARE(pickList(2), (QStringList{u"男"_s, u"女"_s}));
}

void TestRoster::rosterPrintReachesPreview()
{
    // The print loads UserReport.frf from the frf folder beside the database.
    QVERIFY(QDir(m_db->folder()).mkdir(u"frf"_s));
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u"/UserReport.frf"_s,
                        m_db->folder() + u"frf/UserReport.frf"_s));
    QString printed;
    ReportComponent::setPreviewHandler(
        [&printed](const ReportComponent& report) { printed = report.preparedPages().page(0).text(); });
    // btn8 prints the roster.
    m_form->btn8->click();
    QVERIFY(m_boxes->shown().isEmpty());
    // The first page lists O'Neil and the head count, 共 2 人.
    QVERIFY2(printed.contains(u"O'Neil"_s) && printed.contains(u"共 2 人"_s), qPrintable(printed));
}

QTEST_MAIN(TestRoster)
#include "tst_Roster.moc"
