/*
 * Drives the main window's data centre as an administrator over a database of five piecework
 * entries. It covers the day list and its footers, adding and editing entries, a dropped server
 * connection, search-bound statistics and chart, password and account management, and the printed
 * list. Modal dialogs are handled by zero-delay single shots or polls, which run inside the
 * dialog's exec loop after the click that opens it. The report preview handler and the
 * modification-password asker are global hooks that cleanup clears.
 */
#include "Accounts.h"
#include "AddUserUnit.h"
#include "ChartUnit.h"
#include "Clerk.h"
#include "Clock.h"
#include "DataGrid.h"
#include "HeldStore.h"
#include "InputUnit.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "PasswordRules.h"
#include "PasswordUnit.h"
#include "PdfText.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ReportPainter.h"
#include "SearchUnit.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestDataCentre : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dayListFollowsTheDate();
    void addedEntryReloadsTheDay();
    void brokenConnectionIsNamedFirstAndMendedByTheNextAction();
    void editAsksForThePasswordFirst_data();
    void editAsksForThePasswordFirst();
    void searchThenStatisticsAndChartUseTheLastFilter();
    void managementTabSetsPasswords();
    void managementTabAddsChangesAndRemovesAccounts();
    void printedListHoldsTheShownRows();

private:
    QStringList shownSerials();
    void copyTemplate(const QString& name);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
    std::unique_ptr<TInputfrm> m_input;
    std::unique_ptr<TSearchfrm> m_search;
};

void TestDataCentre::init()
{
    // Today is frozen on the day of A1, A2 and A5, so the day list opens on them.
    Clock::setToday(QDate(2026, 12, 10));
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserPhone) values ('张三', '138'), ('李四', '139')"_s);
    // A4's user has no User row. A5 has the same day as A1 and A2, but its counter 7 has no
    // Counter row. The tests expect A5 to be missing from the day list and the printout.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 0.5, 10, 5, '2026-12-10'), "
        u"('A2', '李四', 1, 0.5, 20, 10, '2026-12-10'), ('A3', '张三', 1, 0.5, 30, 15, '2026-12-09'), "
        u"('A4', '外来工', 1, 0.5, 2, 1, '2026-12-08'), ('A5', '李四', 7, 0.5, 1, 1, '2026-12-10')"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // The input and search dialogs are children of the form. cleanup frees them first, so the
    // form's deletion does not free them a second time.
    m_form = std::make_unique<TQirvofrm>();
    m_input = std::make_unique<TInputfrm>(m_form.get());
    m_search = std::make_unique<TSearchfrm>(m_form.get());
    // Replaces the login dialog: it sets the global LoginName and accepts, so FormShow returns
    // Ready without user input.
    m_form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
}

void TestDataCentre::cleanup()
{
    // The preview handler captures a test's locals by reference, so it is cleared before another
    // test can reach it.
    ReportComponent::setPreviewHandler({});
    SetModifyPasswordAsker({});
    m_search.reset();
    m_input.reset();
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    Clock::setToday(std::nullopt);
}

QStringList TestDataCentre::shownSerials()
{
    // Reads the query behind the centre grid row by row, in its own order. If the query is
    // inactive, the result is empty.
    Query& center = *m_form->ADOQueryCenter;
    QStringList serials;
    for (int row = 0; center.isActive() && row < center.recordCount(); ++row)
        serials << center.value(row, center.fieldIndex(u"RecordSerial"_s)).toString();
    return serials;
}

void TestDataCentre::copyTemplate(const QString& name)
{
    QDir(m_db->folder()).mkpath(u"frf"_s);
    // The template is copied from the source tree, fixed at build time, into an frf folder under
    // the test database's folder.
    QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u'/' + name, m_db->folder() + u"frf/"_s + name));
}

void TestDataCentre::dayListFollowsTheDate()
{
    QCOMPARE(shownSerials(), (QStringList{u"A1"_s, u"A2"_s}));
    // Footer columns 7 and 8 hold the day's totals: 10+20 = 30 pieces and 5+10 = 15.000. The first
    // footer is the row count, 2; A5 is not counted.
    QCOMPARE(m_form->DBGridEh3->footerTexts().mid(7, 2), (QStringList{u"30"_s, u"15.000"_s}));
    QCOMPARE(m_form->DBGridEh3->footerTexts().first(), u"2"_s);
    m_form->dtRecord->setDate(QDate(2026, 12, 9));
    QCOMPARE(shownSerials(), QStringList{u"A3"_s});
    QCOMPARE(m_form->DBGridEh3->footerTexts().first(), u"1"_s);
}

void TestDataCentre::addedEntryReloadsTheDay()
{
    // A user with no entries yet, so the new row is the only one under that name.
    m_db->exec(u"insert into [User] (UserName) values ('王五')"_s);
    QTimer::singleShot(0, m_input.get(), [this] {
        // A6 follows the highest existing serial, A5, even though A5 is not in the list. The date
        // defaults to the list's day.
        QCOMPARE(m_input->edtSerial->text(), u"A6"_s);
        QCOMPARE(m_input->dtDate->date(), QDate(2026, 12, 10));
        m_input->cbxName->setEditText(u"王五"_s);
        m_input->cbxWorkSerial->setEditText(u"01"_s);
        m_input->cbxPrice->setEditText(u"0.5"_s);
        m_input->edtNumber->setText(u"4"_s);
        m_input->btn2->click();
    });
    m_form->btn3->click();
    QVERIFY(m_boxes->shown().isEmpty());
    QCOMPARE(shownSerials(), (QStringList{u"A1"_s, u"A2"_s, u"A6"_s}));
    // The new entry adds 4 × 0.5 = 2, so the day's sum becomes 5+10+2 = 17.000.
    QCOMPARE(m_form->DBGridEh3->footerTexts().at(8), u"17.000"_s);
}

// The server restarts under the clerk: the action that meets it says so first, the next one works.
void TestDataCentre::brokenConnectionIsNamedFirstAndMendedByTheNextAction()
{
    // Only a server connection can be interrupted this way; file databases skip the test.
    if (!m_db->onServer())
        QSKIP("a server connection");
    const HeldStore restart(*m_db);
    // If the first click opens the form anyway, it is rejected so the click returns.
    QTimer::singleShot(0, m_input.get(), [this] { m_input->reject(); });
    Clerk::click(m_form->btn3);
    // The broken connection must be reported as a single error box before anything else.
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::Error);
    QVERIFY2(m_boxes->texts().first().startsWith(u"与数据库服务器的连接已中断"_s),
             qPrintable(m_boxes->texts().first()));

    bool opened = false;
    // The second click must open the entry form enabled and add no new box.
    QTimer::singleShot(0, m_input.get(), [this, &opened] {
        opened = m_input->isVisible() && m_input->isEnabled();
        m_input->reject();
    });
    Clerk::click(m_form->btn3);
    QVERIFY(opened);
    QCOMPARE(m_boxes->shown().size(), 1);
}

void TestDataCentre::editAsksForThePasswordFirst_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<bool>("passwordRight");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("opened");
    // On an empty day there is no entry to edit, so no password is asked and nothing opens.
    QTest::newRow("empty list asks nothing") << true << true << 0 << false;
    QTest::newRow("wrong password opens nothing") << false << false << 1 << false;
    QTest::newRow("right password opens the entry") << false << true << 1 << true;
}

void TestDataCentre::editAsksForThePasswordFirst()
{
    QFETCH(bool, emptyList);
    QFETCH(bool, passwordRight);
    QFETCH(int, asked);
    QFETCH(bool, opened);
    // This date is far before every seeded entry, so the day list is empty.
    if (emptyList)
        m_form->dtRecord->setDate(QDate(2020, 1, 1));
    int questions = 0;
    SetModifyPasswordAsker([&](QWidget*) {
        ++questions;
        return passwordRight ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    bool shown = false;
    QString serial;
    QTimer::singleShot(0, m_input.get(), [&] {
        shown = m_input->isVisible();
        serial = m_input->edtSerial->text();
        m_input->edtNumber->setText(u"11"_s);
        m_input->btn2->click();
    });
    if (!emptyList)
        m_form->ADOQueryCenter->setCurrentRow(1);
    // The grid's signal is emitted directly rather than clicked, so no particular cell is
    // involved.
    emit m_form->DBGridEh3->dblClick();
    QCOMPARE(questions, asked);
    QCOMPARE(shown, opened);
    if (opened) {
        QCOMPARE(serial, u"A2"_s);
        QCOMPARE(m_db->scalar(u"select RecordSum from RecordTable where RecordSerial='A2'"_s).toDouble(),
                 5.5);
    } else {
        // Runs the still-pending zero-delay shot now, while the locals it writes to by reference
        // are alive.
        QCoreApplication::processEvents();
    }
}

void TestDataCentre::searchThenStatisticsAndChartUseTheLastFilter()
{
    // Before the first 查找 they cover every entry, and say so.
    copyTemplate(u"Stat2.frf"_s);
    QString printed;
    ReportComponent::setPreviewHandler(
        [&printed](const ReportComponent& report) { printed = report.preparedPages().page(0).text(); });
    m_form->btn5->click();
    QVERIFY2(printed.contains(u"统计范围：全部计件记录（尚未查找）"_s), qPrintable(printed));

    QTimer::singleShot(0, m_search.get(), [this] {
        m_search->cbxName->setEditText(u"张"_s);
        m_search->btn2->click();
    });
    m_form->btn1->click();
    // The search ignores the day: it finds A3 and A1 from two days, in that order.
    QCOMPARE(shownSerials(), (QStringList{u"A3"_s, u"A1"_s}));

    m_form->dtRecord->setDate(QDate(2026, 12, 8));
    // Changing the date reloads the day list, but the search filter stays in force for statistics.
    QCOMPARE(shownSerials(), QStringList{u"A4"_s});

    m_form->btn5->click();
    // Statistics follow the last search and not the shown day. Only the searched employee appears,
    // with one person, and the outsider of A4 is left out.
    QVERIFY2(printed.contains(u"张三"_s) && printed.contains(u"共 1 人"_s) && !printed.contains(u"外来工"_s),
             qPrintable(printed));
    QVERIFY2(printed.contains(u"统计范围：查找条件：员工姓名含“张”"_s), qPrintable(printed));
    // The employee's phone number from User appears in the printout.
    QVERIFY(printed.contains(u"138"_s));

    // The chart draws the entries of the same search.
    ChartBars charted;
    QString chartScope;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, m_form.get(), [&] {
        // The chart is modal; the poll finds it while btnChart's click is blocked, takes its bars
        // and scope text, and accepts it.
        if (auto* chart = qobject_cast<TChartfrm*>(QApplication::activeModalWidget())) {
            poll.stop();
            charted = chart->MonthBars;
            chartScope = chart->lblScope->text();
            chart->accept();
        }
    });
    poll.start();
    Clerk::click(m_form->btnChart);
    QCOMPARE(charted.labels, QStringList{u"2026-12"_s});
    // One month bar: A3 and A1 sum to 15+5 = 20.
    QCOMPARE(charted.amounts, QList<double>{20});
    QCOMPARE(chartScope, u"图表范围：查找条件：员工姓名含“张”"_s);

    // A search with an empty name clears the filter. Statistics then cover the two users and A4's
    // outsider: three people.
    QTimer::singleShot(0, m_search.get(), [this] { m_search->btn2->click(); });
    m_form->btn1->click();
    m_form->btn5->click();
    QVERIFY2(printed.contains(u"外来工"_s) && printed.contains(u"共 3 人"_s), qPrintable(printed));
    QVERIFY2(printed.contains(u"统计范围：全部计件记录"_s), qPrintable(printed));
}

void TestDataCentre::managementTabSetsPasswords()
{
    // Saving with the fields as they come must show no box.
    m_form->btn7->click();
    QVERIFY(m_boxes->shown().isEmpty());
    // The delivered accounts' passwords on a server are every test database's: tst_Accounts sets
    // those of accounts of its own.
    if (!m_db->onServer()) {
        // A file database delivers two accounts in Power. The operator's key is shown in edt2 and
        // can be changed there without touching the administrator's.
        QCOMPARE(m_db->scalar(u"select count(*) from Power"_s).toInt(), 2);
        m_form->cbx1->setCurrentIndex(m_form->cbx1->findText(u"操作员"_s));
        QCOMPARE(m_form->edt2->text(), u"1234"_s);
        m_form->edt2->setText(u"5678"_s);
        m_form->btn7->click();
        QCOMPARE(m_boxes->texts(), QStringList{u"设置成功"_s});
        QCOMPARE(m_db->scalar(u"select PowerKey from Power where PowerName='操作员'"_s).toString(),
                 u"5678"_s);
        QCOMPARE(m_db->scalar(u"select PowerKey from Power where PowerName='系统管理员'"_s).toString(),
                 u"admin"_s);
        m_boxes->clear();
    } else {
        // The server's password cannot be shown; the empty field is no wish to remove it.
        QCOMPARE(m_form->edt1->text(), QString());
        Clerk::click(m_form->btn6);
        QCOMPARE(m_boxes->texts(), QStringList{u"请先输入新的单据修改密码，再点“设定”。"_s});
        QVERIFY(!PasswordRules::modifyPasswordIsSet());
        m_boxes->clear();
    }

    m_form->edt1->setText(u"mod"_s);
    // btn6 stores the modification password typed in edt1.
    m_form->btn6->click();
    QCOMPARE(m_boxes->texts(), QStringList{u"设置成功"_s});
    QVERIFY(PasswordRules::modifyPasswordMatches(u"mod"_s));
    // The comparison is case-sensitive.
    QVERIFY(!PasswordRules::modifyPasswordMatches(u"Mod"_s));
    // Only the file keeps it as text, as the management tab shows it.
    QCOMPARE(m_db->scalar(u"select count(*) from Parameter where ParameterValue='mod'"_s).toInt(),
             m_db->onServer() ? 0 : 1);
}

void TestDataCentre::managementTabAddsChangesAndRemovesAccounts()
{
    // The account buttons are on tab4.
    m_form->pag1->setCurrentWidget(m_form->tab4);
    QTimer::singleShot(0, m_form.get(), [] {
        auto* dialog = qobject_cast<TAddUserfrm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        Clerk::click(dialog->edtName);
        Clerk::type(u"出纳"_s);
        Clerk::click(dialog->edtPassword);
        Clerk::type(u"c1"_s);
        Clerk::click(dialog->chkManages);
        Clerk::click(dialog->btnOk);
        // A refusal is told in a box and leaves the window open: it is closed, so the refusal
        // shows in the comparisons below instead of a test that waits for ever.
        if (dialog->isVisible())
            dialog->reject();
    });
    Clerk::click(m_form->btnAddUser);
    // The new account becomes the selected one, with its manage flag shown.
    QCOMPARE(m_form->cbx1->currentText(), u"出纳"_s);
    QVERIFY(m_form->chkManages->isChecked());
    QVERIFY(Accounts::mayManage(u"出纳"_s));
    QCOMPARE(m_boxes->texts(), QStringList{u"已添加用户“出纳”。"_s});

    // Unchecking the flag and saving with btn7 takes management away from the account.
    Clerk::click(m_form->chkManages);
    Clerk::click(m_form->btn7);
    QVERIFY(!Accounts::mayManage(u"出纳"_s));

    // Deleting asks first; Cancel keeps the account.
    m_boxes->clear();
    // The first delete is answered Cancel, so the account stays. The second click has no answer
    // queued and removes it, leaving cbx1 with no selection.
    m_boxes->queueAnswer(MessageBox::Answer::Cancel);
    Clerk::click(m_form->btnDeleteUser);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().kind, MessageBox::Kind::AskYesCancel);
    QVERIFY(m_boxes->shown().first().text.contains(u"出纳"_s));
    QCOMPARE(m_form->cbx1->findText(u"出纳"_s) >= 0, true);
    Clerk::click(m_form->btnDeleteUser);
    QCOMPARE(m_form->cbx1->findText(u"出纳"_s), -1);
    QCOMPARE(m_form->cbx1->currentIndex(), -1);
    // Adding, changing and deleting are each logged once, in that order.
    QCOMPARE(m_db->texts(u"select LogAction from ChangeLog where LogNew like '%出纳%' order by LogIndex"_s),
             (QStringList{u"添加用户"_s, u"修改用户"_s, u"删除用户"_s}));
    if (!m_db->onServer())
        QCOMPARE(m_db->scalar(u"select count(*) from Power"_s).toInt(), 2);
}

void TestDataCentre::printedListHoldsTheShownRows()
{
    copyTemplate(u"Report.frf"_s);
    const QString pdf = m_db->folder() + u"list.pdf"_s;
    // The preview handler writes the prepared pages to a PDF instead of showing them.
    ReportComponent::setPreviewHandler(
        [&pdf](const ReportComponent& report) { ReportPainter::writePdf(report.preparedPages(), pdf); });
    m_form->btn4->click();
    QVERIFY(m_boxes->shown().isEmpty());
    // After printing, the query's current row is 1.
    QCOMPARE(m_form->ADOQueryCenter->currentRow(), 1);
    const std::optional<QString> extracted = PdfText(pdf);
    // Without the text extractor the test is skipped; only the print itself has been checked
    // above.
    if (!extracted)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = *extracted;
    QVERIFY2(text.contains(u"A1"_s) && text.contains(u"A2"_s) && text.contains(u"共2条"_s), qPrintable(text));
    // The printout holds only the day's shown rows: A3 is from another day and A5 is not in the
    // list.
    QVERIFY(!text.contains(u"A3"_s) && !text.contains(u"A5"_s));
}

QTEST_MAIN(TestDataCentre)
#include "tst_DataCentre.moc"
