/*
 * Checks that a closed pay period stops every change to its entries, rewards and payroll until it
 * is reopened, while changes outside it still go through. init seeds one piecework entry and one
 * reward on each side of the November boundary, logs in an administrator through start and
 * generates November's payroll. Most tests call closeNovember, which answers the modification
 * password with a stub. They then drive a form through withDialog or a direct click and compare
 * digest before and after. The password asker is a global hook that tests replace, and cleanup
 * must clear it.
 */
#include "Clerk.h"
#include "Clock.h"
#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "InputUnit.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "PasswordRules.h"
#include "PasswordUnit.h"
#include "PayrollGenerator.h"
#include "PeriodClosing.h"
#include "QirvoError.h"
#include "Query.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"
#include "gJiSearchUnit.h"
#include "jChengUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// November is paid and closed: nothing in it changes from any form until an administrator reopens it.
class TestClosedPeriods : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closingAsksTheModificationPassword();
    void changesInsideAreRefusedNamingThePeriod_data();
    void changesInsideAreRefusedNamingThePeriod();
    void changesOutsideGoOn();
    void reopeningTheLastPeriodLetsChangesThrough();
    void closedPeriodsNeverOverlap();
    void onlyAdministratorsClose();

public:
    // Runs the trigger with the modal dialog it opens acted on by act, and closes that dialog
    // afterwards if the act left it open, as a clerk gives up after a refusal.
    void withDialog(QDialog* dialog, const std::function<void()>& trigger, const std::function<void()>& act);
    void openEntry(const QDate& day);
    void openNovemberReward();
    // Opens the day's first entry in the entry form, types the pieces and saves.
    void changePieces(const QDate& day, const QString& pieces);
    QString digest();
    void closeNovember();
    void start(const QString& account);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
    std::unique_ptr<TInputfrm> m_input;
    std::unique_ptr<Tjchengfrm> m_reward;
    std::unique_ptr<TgJifrm> m_choice;
};

void TestClosedPeriods::init()
{
    // Today is frozen in December so that the seeded November rows fall in a finished month and
    // the December rows fall in the current one.
    Clock::setToday(QDate(2026, 12, 10));
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(
        u"insert into [Counter] (CounterSerial, CounterName, CounterUnit) values ('01', '车工', '件')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 0.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000), ('李四', 800)"_s);
    // A1 is in November and A2 in December; each is priced 0.5 per piece, so 10 pieces give a sum
    // of 5.
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 0.5, 10, 5, '2026-11-05'), "
        u"('A2', '李四', 1, 0.5, 20, 10, '2026-12-02')"_s);
    // One reward sits inside the closed month and one outside it, so the reward rows of the data
    // table have a target on each side.
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum) values "
               u"('张三', '2026-11-10', '全勤', 100), ('李四', '2026-12-03', '加班', 50)"_s);
    // The right password is known here, so closingAsksTheModificationPassword can type both a
    // wrong one and the right one.
    PasswordRules::setModifyPassword(u"mod"_s);
    start(u"系统管理员"_s);
    // The payroll is generated before the close; the closing log checked in
    // closingAsksTheModificationPassword reports how many employees it holds, here two.
    PayrollGenerator::generate({u"张三"_s, u"李四"_s}, QDate(2026, 11, 1), QDate(2026, 11, 30));
    m_form->RefreshPayrollList();
}

void TestClosedPeriods::start(const QString& account)
{
    // The dialogs are Qt children of m_form, so they are freed before it. Deleting the form first
    // would delete them, and their unique_ptrs would then delete them a second time.
    m_choice.reset();
    m_reward.reset();
    m_input.reset();
    m_form.reset();
    // A fresh recorder per login means boxes from an earlier start are not counted.
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    m_input = std::make_unique<TInputfrm>(m_form.get());
    m_reward = std::make_unique<Tjchengfrm>(m_form.get());
    m_choice = std::make_unique<TgJifrm>(m_form.get());
    // Stands in for the login dialog: it sets the global LoginName to the given account and
    // reports acceptance, so FormShow runs without user input.
    m_form->setLoginRunner([account] {
        LoginName = account;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    QVERIFY(Clerk::showActive(m_form.get()));
}

void TestClosedPeriods::cleanup()
{
    // Cleared first, because an asker left over from a test may capture that test's locals by
    // reference.
    SetModifyPasswordAsker({});
    // Same child-before-parent order as in start. The database goes last, after every form that
    // queries it.
    m_choice.reset();
    m_reward.reset();
    m_input.reset();
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    Clock::setToday(std::nullopt);
}

void TestClosedPeriods::withDialog(QDialog* dialog, const std::function<void()>& trigger,
                                   const std::function<void()>& act)
{
    bool acted = false;
    // The dialog may open only after the trigger's own events; the act waits for it.
    QTimer poll;
    // Polls because trigger usually blocks in the dialog's exec. The timer keeps firing inside
    // that nested event loop and finds the dialog once it is shown.
    poll.setInterval(10);
    // The dialog is the context object, so the connection dies with it. acted makes act run only
    // once, even if the dialog is shown again.
    connect(&poll, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible() || acted)
            return;
        acted = true;
        poll.stop();
        // The guard rejects the dialog if act leaves it open, for example after a refused save.
        // The nested exec then returns and trigger can finish instead of waiting forever.
        const auto giveUp = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        act();
    });
    poll.start();
    trigger();
    poll.stop();
    // Fails when the dialog never appeared, for instance when a refusal comes before the form
    // opens.
    QVERIFY(acted);
}

void TestClosedPeriods::openEntry(const QDate& day)
{
    // On tab2 the grid lists the entries of dtRecord's day, so setting the date chooses which
    // entries row 0 can be.
    m_form->pag1->setCurrentWidget(m_form->tab2);
    m_form->dtRecord->setDate(day);
    // Opening an entry asks for the modification password first. The stub accepts so the entry
    // form opens.
    SetModifyPasswordAsker([](QWidget*) { return int(QDialog::Accepted); });
    Clerk::doubleClickCell(m_form->DBGridEh3->view(), 0, 1);
}

void TestClosedPeriods::changePieces(const QDate& day, const QString& pieces)
{
    withDialog(
        m_input.get(), [this, day] { openEntry(day); },
        [this, pieces] {
            m_input->edtNumber->setText(pieces);
            Clerk::click(m_input->btn2);
        });
}

void TestClosedPeriods::openNovemberReward()
{
    // tab5 lists rewards; the first row is double-clicked and the tests treat it as the November
    // reward.
    m_form->pag1->setCurrentWidget(m_form->tab5);
    Clerk::doubleClickCell(m_form->DBGridEh2->view(), 0, 0);
}

QString TestClosedPeriods::digest()
{
    // One row that changes with any of the acts below. A count changes on an add or delete, a
    // total on a new amount, and the latest entry date when the December entry moves back. The
    // earliest enabled payroll start changes on a regeneration, and the ChangeLog count on any
    // logged change. A move from December to November keeps both counts and totals, and only the
    // date column catches it.
    return m_db->rowText(
        u"select (select count(*) from RecordTable), (select total(RecordSum) from RecordTable), "
        u"(select max(RecordRecordDate) from RecordTable), (select count(*) from jcheng), "
        u"(select total(jchengSum) from jcheng), (select min(payforStartDate) from Payfor where "
        u"PayforEnable=1), (select count(*) from ChangeLog)"_s);
}

void TestClosedPeriods::closeNovember()
{
    // The stub skips the real password dialog, and it is removed straight away so the test's own
    // asker decides later prompts.
    SetModifyPasswordAsker([](QWidget*) { return int(QDialog::Accepted); });
    m_form->pag1->setCurrentWidget(m_form->tab6);
    Clerk::click(m_form->btnClosePeriod);
    SetModifyPasswordAsker({});
    // Exactly one period must exist after the click; a refusal here would make every later
    // comparison meaningless.
    QCOMPARE(ClosedPeriods::all().size(), 1);
    // Boxes from the close are dropped, so the test's checks see only the messages of its own act.
    m_boxes->clear();
}

void TestClosedPeriods::closingAsksTheModificationPassword()
{
    m_form->pag1->setCurrentWidget(m_form->tab6);
    QCOMPARE(m_form->lblClosedPeriods->text(), u"尚未结账。"_s);
    // A wrong password is refused and the clerk gives up: nothing is closed.
    TPasswordfrm* dialog = nullptr;
    SetModifyPasswordAsker([&](QWidget* parent) {
        // A real dialog is used here, unlike the stubs elsewhere, so the typed text goes through
        // the same check the clerk meets.
        TPasswordfrm asked(parent);
        dialog = &asked;
        const int result = asked.exec();
        // The dialog ends with this call; a poll still running must not reach it.
        dialog = nullptr;
        return result;
    });
    // Clicks the close button while a poll waits for the password dialog. It types into the dialog
    // and confirms, and the guard rejects the dialog if it stays open after a refusal.
    const auto typeIn = [this, &dialog](const QString& password) {
        QTimer poll;
        poll.setInterval(10);
        bool typed = false;
        connect(&poll, &QTimer::timeout, [&] {
            // The null test comes first: outside the asker's exec the pointer is null, and the
            // dialog it pointed at no longer exists.
            if (!dialog || !dialog->isVisible() || typed)
                return;
            typed = true;
            const auto giveUp = qScopeGuard([&dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QVERIFY(Clerk::showActive(dialog));
            Clerk::type(password);
            Clerk::click(dialog->btn1);
        });
        poll.start();
        Clerk::click(m_form->btnClosePeriod);
        QVERIFY(typed);
    };
    typeIn(u"nod"_s);
    QCOMPARE(m_boxes->texts().value(0), u"密码输入有误，请重新输入"_s);
    // After the refusal nothing is closed and nothing of kind 结账 is logged.
    QVERIFY(ClosedPeriods::all().isEmpty());
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog where LogKind='结账'"_s).toInt(), 0);

    typeIn(u"mod"_s);
    const QList<ClosedPeriod> closed = ClosedPeriods::all();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().start, QDate(2026, 11, 1));
    QCOMPARE(closed.first().end, QDate(2026, 11, 30));
    QCOMPARE(closed.first().account, u"系统管理员"_s);
    // Only the prefix is compared; the rest of the label, after the closing account, is not
    // checked.
    QVERIFY2(
        m_form->lblClosedPeriods->text().startsWith(u"已结账：2026-11-01 至 2026-11-30（系统管理员 于 "_s),
        qPrintable(m_form->lblClosedPeriods->text()));
    QCOMPARE(m_db->rowText(u"select LogAccount, LogNew from ChangeLog where LogKind='结账'"_s),
             u"系统管理员|2026-11-01 至 2026-11-30，工资表 2 名员工"_s);
}

void TestClosedPeriods::changesInsideAreRefusedNamingThePeriod_data()
{
    using Act = std::function<void(TestClosedPeriods*)>;
    // Each row is an action on the fixture. Together they cover adding, changing, deleting and
    // moving entries in the entry form, the reward editor, deleting from the reward list, and a
    // payroll regeneration.
    QTest::addColumn<Act>("act");
    QTest::newRow("entry form adds a November entry") << Act([](TestClosedPeriods* t) {
        t->m_form->dtRecord->setDate(QDate(2026, 11, 6));
        t->withDialog(
            t->m_input.get(), [t] { Clerk::click(t->m_form->btn3); },
            [t] {
                t->m_input->cbxName->setEditText(u"张三"_s);
                t->m_input->cbxWorkSerial->setEditText(u"01"_s);
                t->m_input->cbxPrice->setEditText(u"0.5"_s);
                t->m_input->edtNumber->setText(u"4"_s);
                Clerk::click(t->m_input->btn2);
            });
    });
    QTest::newRow("entry form changes a November entry")
        << Act([](TestClosedPeriods* t) { t->changePieces(QDate(2026, 11, 5), u"11"_s); });
    QTest::newRow("entry form deletes a November entry") << Act([](TestClosedPeriods* t) {
        t->withDialog(
            t->m_input.get(), [t] { t->openEntry(QDate(2026, 11, 5)); },
            [t] { Clerk::click(t->m_input->btnDel); });
    });
    // The entry starts outside the closed month, but its new date is inside, so the target date
    // must be checked as well as the old one.
    QTest::newRow("entry form moves a December entry into November") << Act([](TestClosedPeriods* t) {
        t->withDialog(
            t->m_input.get(), [t] { t->openEntry(QDate(2026, 12, 2)); },
            [t] {
                t->m_input->dtDate->setDate(QDate(2026, 11, 20));
                Clerk::click(t->m_input->btn2);
            });
    });
    QTest::newRow("reward editor adds a November reward") << Act([](TestClosedPeriods* t) {
        t->m_form->pag1->setCurrentWidget(t->m_form->tab5);
        t->withDialog(
            t->m_reward.get(), [t] { Clerk::click(t->m_form->btn12); },
            [t] {
                t->m_reward->cbx1->setCurrentText(u"李四"_s);
                t->m_reward->DateTimePicker1->setDate(QDate(2026, 11, 12));
                t->m_reward->dbNum1->setText(u"10"_s);
                Clerk::click(t->m_reward->btn2);
            });
    });
    QTest::newRow("reward editor changes a November reward") << Act([](TestClosedPeriods* t) {
        t->withDialog(
            t->m_reward.get(), [t] { t->openNovemberReward(); },
            [t] {
                t->m_reward->dbNum1->setText(u"20"_s);
                Clerk::click(t->m_reward->btn2);
            });
    });
    QTest::newRow("reward editor deletes a November reward") << Act([](TestClosedPeriods* t) {
        t->withDialog(
            t->m_reward.get(), [t] { t->openNovemberReward(); }, [t] { Clerk::click(t->m_reward->btn3); });
    });
    // Deleting from the list with Ctrl+Delete goes through a different path than the editor's
    // delete button, so it gets its own row.
    QTest::newRow("reward list deletes a November reward") << Act([](TestClosedPeriods* t) {
        t->m_form->pag1->setCurrentWidget(t->m_form->tab5);
        Clerk::clickCell(t->m_form->DBGridEh2->view(), 0, 0);
        Clerk::press(Qt::Key_Delete, Qt::ControlModifier);
    });
    // The new range only overlaps November from its middle into December, so a partial overlap
    // must be refused as well.
    QTest::newRow("payroll regenerated over part of November") << Act([](TestClosedPeriods* t) {
        t->m_form->pag1->setCurrentWidget(t->m_form->tab6);
        t->withDialog(
            t->m_choice.get(), [t] { Clerk::click(t->m_form->btn14); },
            [t] {
                t->m_choice->DateTimePicker1->setDate(QDate(2026, 11, 15));
                t->m_choice->DateTimePicker2->setDate(QDate(2026, 12, 15));
                Clerk::click(t->m_choice->btn1);
            });
    });
}

void TestClosedPeriods::changesInsideAreRefusedNamingThePeriod()
{
    QFETCH(std::function<void(TestClosedPeriods*)>, act);
    // The period is closed first, so every act meets it. The digest is taken afterwards, so the
    // close's own log row is not counted as a change.
    closeNovember();
    const QString before = digest();
    act(this);
    QCOMPARE(digest(), before);
    // All boxes are joined, since the refusal may not be the only message shown. It must name the
    // period's range and the account that closed it.
    const QString shown = m_boxes->texts().join(u'\n');
    QVERIFY2(shown.contains(u"2026-11-01 至 2026-11-30"_s) && shown.contains(u"系统管理员"_s),
             qPrintable(shown));
}

void TestClosedPeriods::changesOutsideGoOn()
{
    closeNovember();
    // The December entry is outside the closed month, so it saves with no box at all.
    changePieces(QDate(2026, 12, 2), u"30"_s);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    QCOMPARE(m_db->scalar(u"select RecordNumber from RecordTable where RecordSerial='A2'"_s).toDouble(),
             30.0);
}

void TestClosedPeriods::reopeningTheLastPeriodLetsChangesThrough()
{
    closeNovember();
    // A rejected password keeps the period closed.
    SetModifyPasswordAsker([](QWidget*) { return int(QDialog::Rejected); });
    Clerk::click(m_form->btnReopenPeriod);
    QCOMPARE(ClosedPeriods::all().size(), 1);

    SetModifyPasswordAsker([](QWidget*) { return int(QDialog::Accepted); });
    Clerk::click(m_form->btnReopenPeriod);
    QVERIFY(ClosedPeriods::all().isEmpty());
    QCOMPARE(m_form->lblClosedPeriods->text(), u"尚未结账。"_s);
    // The reopening is logged with the period and who closed it.
    QVERIFY(m_db->rowText(u"select LogNew from ChangeLog where LogKind='反结账'"_s)
                .startsWith(u"2026-11-01 至 2026-11-30（系统管理员 于 "_s));

    m_boxes->clear();
    // After reopening, the November entry saves again.
    changePieces(QDate(2026, 11, 5), u"11"_s);
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
    QCOMPARE(m_db->scalar(u"select RecordNumber from RecordTable where RecordSerial='A1'"_s).toDouble(),
             11.0);
    // The change is logged as exactly one modification of the piecework kind.
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog where LogKind='计件记录' and LogAction='修改'"_s)
                 .toInt(),
             1);
}

void TestClosedPeriods::closedPeriodsNeverOverlap()
{
    // PeriodClosing is called directly, with an empty account and no form, to test only its range
    // rules.
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), {});
    // Refused because it starts on November's last day, which is already closed; a shared boundary
    // day counts as an overlap.
    QVERIFY_THROWS_EXCEPTION(QirvoError, PeriodClosing::close(QDate(2026, 11, 30), QDate(2026, 12, 15), {}));
    // Refused because the range encloses November completely.
    QVERIFY_THROWS_EXCEPTION(QirvoError, PeriodClosing::close(QDate(2026, 10, 1), QDate(2026, 12, 31), {}));
    // Refused because it starts after it ends, even though it lies outside November.
    QVERIFY_THROWS_EXCEPTION(QirvoError, PeriodClosing::close(QDate(2026, 12, 31), QDate(2026, 12, 1), {}));
    // December touches November without overlapping it, so it is accepted.
    PeriodClosing::close(QDate(2026, 12, 1), QDate(2026, 12, 31), {});
    QCOMPARE(ClosedPeriods::all().size(), 2);
    // reopenLast removes and returns the latest period, December, and leaves November in place.
    QCOMPARE(PeriodClosing::reopenLast({}).start, QDate(2026, 12, 1));
    QCOMPARE(ClosedPeriods::all().first().start, QDate(2026, 11, 1));
}

void TestClosedPeriods::onlyAdministratorsClose()
{
    // Logs in again as an operator; start rebuilds the forms for that account.
    start(u"操作员"_s);
    // isVisibleTo checks against the form, so the result holds even while tab6 is not the current
    // tab.
    QVERIFY(!m_form->btnClosePeriod->isVisibleTo(m_form.get()));
    QVERIFY(!m_form->btnReopenPeriod->isVisibleTo(m_form.get()));
}

QTEST_MAIN(TestClosedPeriods)
#include "tst_ClosedPeriods.moc"
