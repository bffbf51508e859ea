/*
 * Drives the reward and punishment editor Tjchengfrm against a test database holding two workers
 * and two jcheng rows, one stored at -50 and one at 0. init fixes today at 2026-11-20 through
 * Clock, and cleanup clears it again after dropping the form, recorder and database. open sets the
 * edit mode, the punishment flag and the row index before showing the form, while saveAmount and
 * chooseWorkers work through real clicks and keys. The tests check that a stored amount's sign
 * comes from the kind and not from what is typed, and how the kind is displayed. They also check
 * that choosing several workers writes one row per worker or none at all.
 */
#include "Clerk.h"
#include "Clock.h"
#include "FailedOpening.h"
#include "MessageBoxRecorder.h"
#include "NumberEdit.h"
#include "TestDatabase.h"
#include "WorkerChoiceUnit.h"
#include "jChengUnit.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRewardEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesTheSignOfTheKind_data();
    void storesTheSignOfTheKind();
    void reopenedRowShowsAmountWithoutSign_data();
    void reopenedRowShowsAmountWithoutSign();
    void kindIsShownInWordsAndColour_data();
    void kindIsShownInWordsAndColour();
    void newRowStartsEmpty();
    void emptyAmountIsRefused();
    void deleteAsksFirst();
    void failedOpeningClosesTheEditor();
    void oneRowForEachChosenWorker_data();
    void oneRowForEachChosenWorker();
    void failureForOneWorkerWritesNone();
    void oneChosenWorkerIsAnOrdinaryRow();

private:
    // Clicks 多人 and, in the choice that opens, the rows with Ctrl held, then 确定.
    void chooseWorkers(const QList<int>& rows);
    // Types the amount into 金额 and presses 确定.
    void saveAmount(const QString& amount);
    void open(int mode, int punishFlag, int index = 0);
    double storedAmount(int index);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<Tjchengfrm> m_form;
};

void TestRewardEditor::init()
{
    // Without a fixed day, a new row's date, and the dates the tests compare against, would depend
    // on when the test runs.
    Clock::setToday(QDate(2026, 11, 20));
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [User] (UserName) values ('张三'), ('李四')"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum, jchengRemark) values "
               u"('张三', '2026-11-02', '迟到', -50, '一次'), ('李四', '2026-11-03', '全勤', 0, '')"_s);
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<Tjchengfrm>();
}

void TestRewardEditor::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    Clock::setToday({});
}

void TestRewardEditor::open(int mode, int punishFlag, int index)
{
    m_form->EditMode = mode;
    m_form->PunishFlag = punishFlag;
    m_form->EditIndex = index;
    QVERIFY(Clerk::showActive(m_form.get()));
}

double TestRewardEditor::storedAmount(int index)
{
    return m_db->scalar(u"select jchengSum from jcheng where jchengIndex=?"_s, {index}).toDouble();
}

void TestRewardEditor::storesTheSignOfTheKind_data()
{
    QTest::addColumn<int>("punishFlag");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    QTest::newRow("reward 50") << 0 << u"50"_s << 50.0;
    // For the same typed 50, punishFlag 1 makes the stored amount negative.
    QTest::newRow("punishment 50") << 1 << u"50"_s << -50.0;
    // The list shows punishments negative; a sign typed here would turn the kind round.
    QTest::newRow("sign typed for a reward is refused") << 0 << u"-50"_s << 50.0;
    QTest::newRow("sign typed for a punishment is refused") << 1 << u"-50"_s << -50.0;
}

void TestRewardEditor::storesTheSignOfTheKind()
{
    QFETCH(int, punishFlag);
    QFETCH(QString, typed);
    QFETCH(double, stored);

    open(0, punishFlag);
    // The apostrophe in the worker name checks that the name is stored with it intact.
    m_form->cbx1->setEditText(u"O'Neil"_s);
    m_form->cbx2->setEditText(u"加班"_s);
    m_form->edt2->setText(u"备注"_s);
    saveAmount(typed);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(m_boxes->shown().isEmpty());
    // The two seeded rows take indexes 1 and 2, so the new row is expected at 3.
    const int key = m_db->scalar(u"select max(jchengIndex) from jcheng"_s).toInt();
    QCOMPARE(key, 3);
    QCOMPARE(storedAmount(key), stored);
    // The concatenated columns show that the typed worker, the day fixed through Clock, the reason
    // and the remark all landed in one row.
    QCOMPARE(m_db->scalar(u"select jchengUser || jchengDate || jchengReson || jchengRemark from jcheng where "
                          u"jchengIndex=3"_s)
                 .toString(),
             u"O'Neil2026-11-20加班备注"_s);
}

void TestRewardEditor::kindIsShownInWordsAndColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("punishFlag");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("colour");
    QTest::newRow("添加奖励") << 0 << 0 << 0 << u"添加奖励"_s << u"blue"_s;
    QTest::newRow("添加惩罚") << 0 << 1 << 0 << u"添加惩罚"_s << u"red"_s;
    // Row 1 is stored at -50, so it opens as 修改惩罚 in red even though punishFlag 0 was passed. For
    // an existing row the stored sign decides the kind.
    QTest::newRow("修改惩罚") << 1 << 0 << 1 << u"修改惩罚"_s << u"red"_s;
}

void TestRewardEditor::kindIsShownInWordsAndColour()
{
    QFETCH(int, mode);
    QFETCH(int, punishFlag);
    QFETCH(int, index);
    QFETCH(QString, kind);
    QFETCH(QString, colour);
    m_db->exec(u"insert into jcheng (jchengUser, jchengDate, jchengSum) values ('张三', '2026-11-04', 80)"_s);
    open(mode, punishFlag, index);
    QCOMPARE(m_form->windowTitle(), kind);
    QCOMPARE(m_form->objectName(), u"jchengfrm"_s);
    QVERIFY2(m_form->lblKind->text().startsWith(kind), qPrintable(m_form->lblKind->text()));
    QVERIFY(m_form->lblKind->styleSheet().contains(colour));
    QVERIFY(m_form->lblKind->isVisible());
    m_form->reject();
    // The reward added above reopens as 修改奖励.
    open(1, 1, m_db->scalar(u"select max(jchengIndex) from jcheng"_s).toInt());
    QCOMPARE(m_form->windowTitle(), u"修改奖励"_s);
    m_form->reject();
}

void TestRewardEditor::reopenedRowShowsAmountWithoutSign_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("punishFlag");
    QTest::addColumn<double>("storedAgain");

    QTest::newRow("punishment -50") << 1 << u"50"_s << 1 << -50.0;
    // A stored 0 carries no sign; it is expected to reopen with PunishFlag 1 and to be saved again
    // as 0.
    QTest::newRow("zero reopens as a punishment") << 2 << u"0"_s << 1 << 0.0;
}

void TestRewardEditor::reopenedRowShowsAmountWithoutSign()
{
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(int, punishFlag);
    QFETCH(double, storedAgain);

    open(1, 0, index);
    QVERIFY(m_form->btn3->isVisible());
    QCOMPARE(m_form->dbNum1->text(), shown);
    QCOMPARE(m_form->PunishFlag, punishFlag);
    m_form->btn2->click();
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(storedAmount(index), storedAgain);
    // The row count stays at 2, so btn2 on an opened row updates it instead of adding one.
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 2);
}

void TestRewardEditor::newRowStartsEmpty()
{
    // Opening a stored row first gives the check its point: the new-row opening must clear what
    // the edit opening filled in.
    open(1, 0, 1);
    m_form->hide();
    open(0, 0);
    QVERIFY(!m_form->btn3->isVisible());
    QCOMPARE(m_form->cbx1->currentText(), QString());
    // The two entries in each combo match the two seeded workers and the two seeded reasons.
    QCOMPARE(m_form->cbx1->count(), 2);
    QCOMPARE(m_form->cbx2->count(), 2);
    QCOMPARE(m_form->DateTimePicker1->date(), QDate(2026, 11, 20));
    // A new row starts with 0 in the amount box, today from Clock in the date box, and no delete
    // button btn3.
    QCOMPARE(m_form->dbNum1->text(), u"0"_s);
    QCOMPARE(m_form->edt2->text(), QString());
}

void TestRewardEditor::emptyAmountIsRefused()
{
    open(0, 0);
    // An emptied amount is refused with 请输入金额; the form stays open and no row is added.
    m_form->dbNum1->clear();
    m_form->btn2->click();
    QCOMPARE(m_boxes->texts(), QStringList{u"请输入金额"_s});
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 2);
}

void TestRewardEditor::deleteAsksFirst()
{
    open(1, 0, 1);
    // Only the first question gets the queued Cancel. Both clicks show the same question, and only
    // the second deletes row 1.
    m_boxes->queueAnswer(MessageBox::Answer::Cancel);
    m_form->btn3->click();
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 2);

    m_form->btn3->click();
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_boxes->texts(), (QStringList{u"确定要删除该条奖惩吗？"_s, u"确定要删除该条奖惩吗？"_s}));
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng where jchengIndex=1"_s).toInt(), 0);
}

// A row that cannot be loaded is not shown half-filled, where 确定 would write the form's blanks.
void TestRewardEditor::failedOpeningClosesTheEditor()
{
    m_form->EditMode = 1;
    m_form->EditIndex = 99;
    ExpectFailedOpeningCloses(*m_form, *m_boxes);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 2);
}

void TestRewardEditor::chooseWorkers(const QList<int>& rows)
{
    bool chosen = false;
    // Clicking btnWorkers opens the choice as a modal window, so the choosing has to happen while
    // that window is open. The zero-delay timer is queued before the click so that the lambda runs
    // from the modal's event loop. A failed QVERIFY inside the lambda only leaves the lambda, so
    // chosen is checked afterwards to catch that case.
    QTimer::singleShot(0, m_form.get(), [&] {
        auto* choice = qobject_cast<TWorkerChoicefrm*>(QApplication::activeModalWidget());
        QVERIFY(choice);
        QVERIFY(QTest::qWaitForWindowActive(choice));
        for (int row : rows)
            Clerk::clickCell(choice->lbx1, row, 0, Qt::ControlModifier);
        Clerk::click(choice->btn1);
        chosen = true;
    });
    Clerk::click(m_form->btnWorkers);
    QVERIFY(chosen);
    // The editor is the active window again once the choice closes, as a desktop makes it.
    QVERIFY(Clerk::showActive(m_form.get()));
}

void TestRewardEditor::saveAmount(const QString& amount)
{
    Clerk::click(m_form->dbNum1);
    // Ctrl+A selects whatever the box holds, so the typed amount replaces it instead of being
    // appended.
    Clerk::press(Qt::Key_A, Qt::ControlModifier);
    Clerk::type(amount);
    Clerk::click(m_form->btn2);
}

void TestRewardEditor::oneRowForEachChosenWorker_data()
{
    QTest::addColumn<int>("punishFlag");
    QTest::addColumn<double>("stored");

    QTest::newRow("reward") << 0 << 30.0;
    QTest::newRow("punishment") << 1 << -30.0;
}

void TestRewardEditor::oneRowForEachChosenWorker()
{
    QFETCH(int, punishFlag);
    QFETCH(double, stored);

    // A third worker makes the choice three rows long; rows 0, 1 and 2 are 张三, 李四 and 王五.
    m_db->exec(u"insert into [User] (UserName) values ('王五')"_s);
    open(0, punishFlag);
    chooseWorkers({0, 1, 2});
    // With several workers chosen, cbx1 is disabled and shows a count and the names instead of one
    // editable name.
    QVERIFY(!m_form->cbx1->isEnabled());
    QCOMPARE(m_form->cbx1->currentText(), u"3 人：张三、李四、王五"_s);
    Clerk::click(m_form->edt2);
    Clerk::type(u"班组奖"_s);
    saveAmount(u"30"_s);

    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(m_boxes->shown().isEmpty());
    // Rows above index 2 are the new ones: one per worker in the order chosen, each with the same
    // amount, today's date and the remark.
    QCOMPARE(m_db->texts(u"select jchengUser from jcheng where jchengIndex>2 order by jchengIndex"_s),
             (QStringList{u"张三"_s, u"李四"_s, u"王五"_s}));
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng where jchengIndex>2 and jchengSum=? and "
                          u"jchengDate='2026-11-20' and jchengRemark='班组奖'"_s,
                          {stored})
                 .toInt(),
             3);

    // The next opening is for one worker again.
    m_form->hide();
    open(0, 0);
    // The next opening empties WorkerList and enables cbx1 again, so a later row does not inherit
    // the group.
    QVERIFY(m_form->cbx1->isEnabled());
    QVERIFY(m_form->WorkerList.isEmpty());
}

// All or none: a row the database refuses for the second worker takes the first one's back with it.
void TestRewardEditor::failureForOneWorkerWritesNone()
{
    m_db->exec(u"insert into [User] (UserName) values ('王五')"_s);
    const int logLines = m_db->scalar(u"select count(*) from ChangeLog"_s).toInt();
    // The refusal fails only the insert whose worker is 李四, the second of the three, with the
    // message disk full.
    m_db->refuse(u"refuse_li"_s, u"insert"_s, u"jcheng"_s, u"disk full"_s, u"new.jchengUser = '李四'"_s);
    open(0, 0);
    chooseWorkers({0, 1, 2});
    saveAmount(u"30"_s);

    QVERIFY(m_form->isVisible());
    // One box carries the database's message. jcheng still holds only its two rows and ChangeLog
    // gains no lines, so nothing from the group was kept.
    QCOMPARE(m_boxes->shown().size(), 1);
    QVERIFY(m_boxes->texts().first().contains(u"disk full"_s));
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 2);
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog"_s).toInt(), logLines);

    // Once the cause is gone, the same choice saves.
    m_db->stopRefusing(u"refuse_li"_s, u"jcheng"_s);
    // The form still holds the chosen workers and the amount, so pressing btn2 again writes all
    // three rows: 2 + 3 = 5.
    Clerk::click(m_form->btn2);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 5);
}

void TestRewardEditor::oneChosenWorkerIsAnOrdinaryRow()
{
    open(0, 0);
    chooseWorkers({1});
    // Choosing a single worker leaves cbx1 enabled with just that name, and the save writes one
    // ordinary row at index 3.
    QVERIFY(m_form->cbx1->isEnabled());
    QCOMPARE(m_form->cbx1->currentText(), u"李四"_s);
    saveAmount(u"12"_s);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_db->rowText(u"select jchengUser, jchengSum from jcheng where jchengIndex=3"_s), u"李四|12"_s);
}

QTEST_MAIN(TestRewardEditor)
#include "tst_RewardEditor.moc"
