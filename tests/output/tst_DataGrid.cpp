/*
 * Exercises DataGrid and its QueryTableModel against a Query opened on a fresh test database. It
 * checks what the grid shows, how its footers total, how keys and clicks move the query's current
 * row or change its state, and what reaches the table. init creates three jcheng rows, with 10,
 * -2.5 and null in jchengSum, and one Query on the database's connection. Each test builds its
 * grid on that query before calling OpenTable, so the grid has to follow the query's later opens,
 * appends, posts and removals. cleanup drops the query before the database.
 */
#include "Clerk.h"
#include "DataGrid.h"
#include "FooterAggregates.h"
#include "HeldStore.h"
#include "MessageBoxRecorder.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ShareDMUnit.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelPassesTester();
    void footersFollowTheQuery();
    void wholeNumbersAndTotalsAreNeverCut();
    void moneyLinesUpWithItsDecimals();
    void highlightedRowIsCurrentRow();
    void downOnLastRowAppendsOnlyInEditGrids();
    void homeAndEndInAListGoToFirstAndLastRow();
    void clickingACellOpensNoEditor();
    void insertAndEscape();
    void typedCellIsPostedOnRowChange();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void untouchedNewRowIsDroppedOnExit();
    void doubleClickOnRowOnly();
    void windowedFootersEqualTheDatabase();
    void unreadablePageIsToldOnceAndTheListStaysUsable();

private:
    // Builds a plain column titled with its own field name, with no footer unless one is passed.
    static GridColumn column(const QString& field, GridColumn::Footer footer = GridColumn::Footer::None);
    // The three columns most tests use: a count footer, no footer, then a sum footer, so
    // footerTexts() has three entries and the middle one is empty.
    QList<GridColumn> rewardColumns() const;
    Query& query() { return *m_query; }

    std::unique_ptr<TestDatabase> m_db;
    // The one query every grid in a test is built on; tests also drive it directly, bypassing the
    // grid, to check that the grid follows.
    std::unique_ptr<Query> m_query;
};

void TestDataGrid::init()
{
    m_db = std::make_unique<TestDatabase>();
    // The null in the third row stays out of the sum, so over all rows the count footer is 3 and
    // the sum is 10 + -2.5 = 7.5.
    m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values ('a', 10), ('b', -2.5), ('c', null)"_s);
    // Built on the database's own connection, which is why cleanup releases it before m_db.
    m_query = std::make_unique<Query>(m_db->shareDM().ADOConnection1);
}

void TestDataGrid::cleanup()
{
    // The query goes first because it was built on the database's connection.
    m_query.reset();
    m_db.reset();
}

GridColumn TestDataGrid::column(const QString& field, GridColumn::Footer footer)
{
    GridColumn result;
    result.fieldName = field;
    result.title = field;
    result.footer = footer;
    return result;
}

QList<GridColumn> TestDataGrid::rewardColumns() const
{
    return {column(u"jchengUser"_s, GridColumn::Footer::Count), column(u"jchengReson"_s),
            column(u"jchengSum"_s, GridColumn::Footer::Sum)};
}

// Qt's model checker watches every change while the query appends, posts, removes, reopens with a
// filter and closes; the row count must follow each step: 3, 4, back to 3, 1 under the filter and
// 0 after close.
void TestDataGrid::modelPassesTester()
{
    QueryTableModel model(query());
    model.setColumns(rewardColumns());
    model.setEditable(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QCOMPARE(model.rowCount(), 3);
    query().append();
    QCOMPARE(model.rowCount(), 4);
    query().setValue(u"jchengUser"_s, u"d"_s);
    query().post();
    query().remove();
    QCOMPARE(model.rowCount(), 3);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng where jchengSum>0"_s);
    QCOMPARE(model.rowCount(), 1);
    // Column 2 is jchengSum; the only positive value is 10, shown as "10" and centred.
    QCOMPARE(model.data(model.index(0, 2)).toString(), u"10"_s);
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    query().close();
    QCOMPARE(model.rowCount(), 0);
}

// 375.2, 810 and 83.7 in one column line up, as does their sum; typing starts from the stored value.
void TestDataGrid::moneyLinesUpWithItsDecimals()
{
    // Replaces the three default rows so the money column holds 375.2, 810, 83.7 and a null.
    m_db->exec(u"delete from jcheng"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values ('a', 375.2), ('b', 810), ('c', 83.7), "
               u"('d', null)"_s);
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(
        {column(u"jchengUser"_s), MoneyColumn(u"jchengSum"_s, u"金额"_s, 80, GridColumn::Footer::Sum)});
    grid.setFooterVisible(true);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng order by jchengUser"_s);
    const QAbstractItemModel* model = grid.findChild<QTableView*>()->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 1).data().toString();
    // Display pads every number to three decimals and shows nothing for null, while EditRole gives
    // the stored value unpadded, so an edit starts from 375.2.
    QCOMPARE(shown, (QStringList{u"375.200"_s, u"810.000"_s, u"83.700"_s, QString()}));
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), u"375.2"_s);
    // 375.2 + 810 + 83.7 = 1268.9, padded to the same three decimals as the rows.
    QCOMPARE(grid.footerTexts().last(), u"1268.900"_s);
}

// An identity-card number is read whole or not at all, and a wage or total cut at either end is a
// wrong one.
void TestDataGrid::wholeNumbersAndTotalsAreNeverCut()
{
    const QString cardNumber = u"44010619900307123X"_s;
    m_db->exec(u"delete from jcheng"_s);
    m_db->exec(u"insert into jcheng (jchengUser, jchengReson, jchengSum) values ('a', ?, 20034350.19)"_s,
               {cardNumber});
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns({column(u"jchengUser"_s), WholeColumn(u"jchengReson"_s, u"身份证"_s, 40, cardNumber),
                     MoneyColumn(u"jchengSum"_s, u"合计"_s, 30, GridColumn::Footer::Sum)});
    grid.setFooterVisible(true);
    // Sized and shown so the view lays its columns out and their widths can be measured.
    grid.resize(600, 300);
    grid.show();
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    const QTableView* view = grid.findChild<QTableView*>();
    // The view's width must exceed the text's own advance, whatever width the column was declared
    // with.
    QVERIFY(view->columnWidth(1) > view->fontMetrics().horizontalAdvance(cardNumber));
    // A worker's wage, however narrow its column was given.
    QVERIFY(view->columnWidth(2) > view->fontMetrics().horizontalAdvance(u"-123456.500"_s));
    const QWidget* footer = grid.findChild<QWidget*>(u"footer"_s);
    QCOMPARE(grid.footerTexts().last(), u"20034350.190"_s);
    // The footer's text is measured in the footer widget's own font, not the view's.
    QVERIFY(view->columnWidth(2) > footer->fontMetrics().horizontalAdvance(u"20034350.190"_s));
}

// Footers recompute on every reopen and also on each append, value change, post and remove made
// without a reopen.
void TestDataGrid::footersFollowTheQuery()
{
    MessageBoxRecorder boxes;
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    grid.setFooterVisible(true);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    // Count 3, no footer for jchengReson, and 10 + -2.5 = 7.5 with the null skipped.
    QCOMPARE(grid.footerTexts(), (QStringList{u"3"_s, QString(), u"7.5"_s}));

    OpenTable(query(), u"jcheng"_s, u"select * from jcheng where jchengSum<0"_s);
    QCOMPARE(grid.footerTexts(), (QStringList{u"1"_s, QString(), u"-2.5"_s}));
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng where 0=1"_s);
    // An empty result gives "0" for both the count and the sum, not empty text.
    QCOMPARE(grid.footerTexts(), (QStringList{u"0"_s, QString(), u"0"_s}));

    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    query().append();
    query().setValue(u"jchengSum"_s, 0.25);
    // The unposted 0.25 already counts in the sum (7.5 + 0.25 = 7.75); the count is checked at 4
    // only after post.
    QCOMPARE(grid.footerTexts().last(), u"7.75"_s);
    query().post();
    QCOMPARE(grid.footerTexts().first(), u"4"_s);
    query().first();
    query().edit();
    query().setValue(u"jchengSum"_s, 100);
    query().post();
    // The first row held 10, so 7.75 - 10 + 100 = 97.75.
    QCOMPARE(grid.footerTexts().last(), u"97.75"_s);
    query().remove();
    // Removing that row takes its 100 away: 97.75 - 100 = -2.25 over the 3 rows left.
    QCOMPARE(grid.footerTexts(), (QStringList{u"3"_s, QString(), u"-2.25"_s}));
}

// Current row and highlight follow each other both ways: moving the query moves the view's current
// index, and setting the view's index moves the query and selects the whole row.
void TestDataGrid::highlightedRowIsCurrentRow()
{
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QCOMPARE(grid.view()->currentIndex().row(), 0);
    query().last();
    QCOMPARE(grid.view()->currentIndex().row(), 2);
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, 0));
    QCOMPARE(query().currentRow(), 1);
    QVERIFY(grid.view()->selectionModel()->isRowSelected(1, {}));
}

void TestDataGrid::downOnLastRowAppendsOnlyInEditGrids()
{
    // Both kinds run on the same query in turn; only the Edit kind turns Down on the last row into
    // an append, leaving Insert state and 4 records.
    for (const DataGrid::Kind kind : {DataGrid::Kind::List, DataGrid::Kind::Edit}) {
        DataGrid grid(kind, query());
        grid.setColumns(rewardColumns());
        OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
        query().last();
        QTest::keyClick(grid.view(), Qt::Key_Down);
        const bool appends = kind == DataGrid::Kind::Edit;
        QCOMPARE(query().recordCount(), appends ? 4 : 3);
        QCOMPARE(query().state(), appends ? Query::State::Insert : Query::State::Browse);
        // A second press on the untouched new row adds no further row.
        QTest::keyClick(grid.view(), Qt::Key_Down);
        QCOMPARE(query().recordCount(), appends ? 4 : 3);
        // Cancel drops the Edit grid's new row and leaves Browse before the next kind reopens the
        // table.
        query().cancel();
    }
}

// From a click on the middle row, End and Home go to rows 2 and 0, the last and first of three,
// and select them.
void TestDataGrid::homeAndEndInAListGoToFirstAndLastRow()
{
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    QVERIFY(Clerk::showActive(&grid));
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    Clerk::clickCell(grid.view(), 1, 1);
    Clerk::press(Qt::Key_End);
    QCOMPARE(query().currentRow(), 2);
    QVERIFY(grid.view()->selectionModel()->isRowSelected(2, {}));
    Clerk::press(Qt::Key_Home);
    QCOMPARE(query().currentRow(), 0);
    QVERIFY(grid.view()->selectionModel()->isRowSelected(0, {}));
}

// A click only makes the cell current; typing, F2 or a double click open its editor.
void TestDataGrid::clickingACellOpensNoEditor()
{
    DataGrid grid(DataGrid::Kind::Edit, query());
    grid.setColumns(rewardColumns());
    QVERIFY(Clerk::showActive(&grid));
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QTableView* view = grid.view();
    Clerk::clickCell(view, 1, 1);
    // The click leaves focus on the view itself, so no editor is open.
    QCOMPARE(QApplication::focusWidget(), view);
    Clerk::press(Qt::Key_F2);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    Clerk::press(Qt::Key_Escape);
    Clerk::clickCell(view, 2, 0);
    QCOMPARE(QApplication::focusWidget(), view);
    // A printable key both opens the editor and becomes its whole text, so the cell's old value is
    // replaced by "x", not extended.
    Clerk::type(u"x"_s);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"x"_s);
    Clerk::press(Qt::Key_Escape);
    Clerk::doubleClickCell(view, 0, 0);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
}

void TestDataGrid::insertAndEscape()
{
    DataGrid grid(DataGrid::Kind::Edit, query());
    grid.setColumns(rewardColumns());
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    // Insert puts the new record at the current position, not at the end: the current row stays 1
    // while the count rises to 4.
    query().setCurrentRow(1);
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    QCOMPARE(query().state(), Query::State::Insert);
    QCOMPARE(query().currentRow(), 1);
    QCOMPARE(query().recordCount(), 4);
    // Escape cancels the insert; nothing was written, so both the query and the table count 3.
    QTest::keyClick(grid.view(), Qt::Key_Escape);
    QCOMPARE(query().state(), Query::State::Browse);
    QCOMPARE(query().recordCount(), 3);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), 3);
}

// Typed text is posted when Down leaves the row, without an explicit post; the apostrophe checks
// the value reaches the table exactly as typed.
void TestDataGrid::typedCellIsPostedOnRowChange()
{
    DataGrid grid(DataGrid::Kind::Edit, query());
    grid.setColumns(rewardColumns());
    QVERIFY(Clerk::showActive(&grid));
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    Clerk::clickCell(grid.view(), 0, 1);
    Clerk::press(Qt::Key_F2);
    Clerk::type(u"全勤'奖"_s);
    Clerk::press(Qt::Key_Down);
    QCOMPARE(query().currentRow(), 1);
    QCOMPARE(query().state(), Query::State::Browse);
    QCOMPARE(m_db->scalar(u"select jchengReson from jcheng where jchengUser='a'"_s).toString(), u"全勤'奖"_s);
}

void TestDataGrid::ctrlDeleteAsksFirst_data()
{
    // Each row pairs the answer queued for the confirmation with the rows left afterwards: Ok
    // deletes the current one of 3, Cancel keeps all 3.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("OK deletes") << int(MessageBox::Answer::Ok) << 2;
    QTest::newRow("Cancel keeps") << int(MessageBox::Answer::Cancel) << 3;
}

void TestDataGrid::ctrlDeleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    MessageBoxRecorder boxes;
    boxes.queueAnswer(MessageBox::Answer(answer));
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    // Ctrl+Delete must ask once with an Ok/Cancel box before touching the record; the recorder
    // supplies the queued answer.
    QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.texts(), QStringList{u"Delete record?"_s});
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::AskOkCancel);
    QCOMPARE(query().recordCount(), rowsLeft);
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng"_s).toInt(), rowsLeft);
}

void TestDataGrid::untouchedNewRowIsDroppedOnExit()
{
    QWidget window;
    // The grid is a child of window, which deletes it; the line edit gives focus somewhere else to
    // go.
    auto* grid = new DataGrid(DataGrid::Kind::Edit, query(), &window);
    grid->setColumns(rewardColumns());
    auto* elsewhere = new QLineEdit(&window);
    QVERIFY(Clerk::showActive(&window));
    QSignalSpy exited(grid, &DataGrid::exited);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    Clerk::clickCell(grid->view(), 2, 0);
    // Down on the last row, row 2, appends a new record that nothing is typed into.
    Clerk::press(Qt::Key_Down);
    QCOMPARE(query().state(), Query::State::Insert);
    Clerk::click(elsewhere);
    // exited may come only after the click returns, hence QTRY; the untouched record is then
    // dropped, leaving Browse and 3 records.
    QTRY_COMPARE(exited.count(), 1);
    QCOMPARE(query().state(), Query::State::Browse);
    QCOMPARE(query().recordCount(), 3);
}

void TestDataGrid::doubleClickOnRowOnly()
{
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    grid.resize(400, 300);
    QVERIFY(Clerk::showActive(&grid));
    QSignalSpy clicks(&grid, &DataGrid::dblClick);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QTableView* view = grid.view();
    const QRect second = view->visualRect(view->model()->index(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    // A single click followed by a double click on the same row must emit dblClick exactly once
    // and leave row 1 current.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(query().currentRow(), 1);
    // A point 5 pixels inside the viewport's bottom-left corner lies on no row, so a double click
    // there must emit nothing more.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 5));
    QCOMPARE(clicks.count(), 1);
}

// A list far longer than its window of rows: its footers are the database's own count and sum after
// it opens, after the clerk deletes a row far down, and after rows were added and changed elsewhere.
void TestDataGrid::windowedFootersEqualTheDatabase()
{
    // 300 more rows w0 to w299 with sums i * 0.7 - 50, from -50 for w0 to 159.3 for w299, give 303
    // rows in all.
    for (int i = 0; i < 300; ++i)
        m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values (?, ?)"_s,
                   {u"w%1"_s.arg(i), i * 0.7 - 50});
    // Expected footers read straight from the database; total() gives 0.0 rather than null when no
    // value is non-null, and formatSum produces the text compared against the footer.
    const auto database = [this] {
        return QStringList{
            m_db->scalar(u"select count(*) from jcheng"_s).toString(), QString(),
            FooterAggregates::formatSum(m_db->scalar(u"select total(jchengSum) from jcheng"_s).toDouble())};
    };
    MessageBoxRecorder boxes;
    // A window of 16 rows keyed on rowid, far fewer than the 303 rows, yet the footers must equal
    // the whole table's count and sum.
    query().setWindowed(u"rowid"_s, 16);
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    grid.setFooterVisible(true);
    QVERIFY(Clerk::showActive(&grid));
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QCOMPARE(grid.footerTexts(), database());

    // Row 250 lies far beyond the first window of 16; its name is kept to check afterwards that it
    // left the table.
    Clerk::clickCell(grid.view(), 250, 0);
    const QString doomed = query().value(u"jchengUser"_s).toString();
    Clerk::press(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.texts(), QStringList{u"Delete record?"_s});
    QCOMPARE(m_db->scalar(u"select count(*) from jcheng where jchengUser=?"_s, {doomed}).toInt(), 0);
    QCOMPARE(grid.footerTexts(), database());

    m_db->exec(u"insert into jcheng (jchengUser, jchengSum) values ('new', 12.125)"_s);
    // 'w1%' matches w1, w10 to w19 and w100 to w199, 111 rows, each raised by 1; with the row
    // 'new', the reopened footers must match the database again.
    m_db->exec(u"update jcheng set jchengSum=jchengSum+1 where jchengUser like 'w1%'"_s);
    OpenTable(query(), u"jcheng"_s, u"select * from jcheng"_s);
    QCOMPARE(grid.footerTexts(), database());
    Clerk::clickCell(grid.view(), 1, 0);
    Clerk::press(Qt::Key_End);
    // 'new' was inserted last, so End must land on it even though the query holds only a window of
    // rows.
    QCOMPARE(query().value(u"jchengUser"_s).toString(), u"new"_s);
}

// The server restarted, or another program holds the file's write lock, while the clerk scrolls to
// rows not read yet: the grid draws what it can, tells the cause once, and reads on afterwards.
void TestDataGrid::unreadablePageIsToldOnceAndTheListStaysUsable()
{
    // A recursive query adds 3000 rows named 'w' with sum 1, 3003 rows in all, far beyond one
    // window.
    m_db->exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
               u"insert into jcheng (jchengUser, jchengSum) select 'w', 1 from n"_s);
    // This time the query is opened before the grid exists, and the window keeps its default size.
    query().setWindowed(u"rowid"_s);
    query().setTableSql(u"jcheng"_s, u"select * from jcheng"_s);
    query().open();
    MessageBoxRecorder boxes;
    DataGrid grid(DataGrid::Kind::List, query());
    grid.setColumns(rewardColumns());
    grid.resize(400, 300);
    QVERIFY(Clerk::showActive(&grid));
    Clerk::clickCell(grid.view(), 0, 0);

    // otherProgram plays the other program of the comment above until release(); Ctrl+End then
    // jumps to rows not yet read.
    HeldStore otherProgram(*m_db);
    Clerk::press(Qt::Key_End, Qt::ControlModifier);
    // Exactly one Error box must appear, and the 50 ms wait shows that no second box follows for
    // the same failure.
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Error);
    QVERIFY2(boxes.texts().first().startsWith(u"列表中的记录暂时无法读取"_s),
             qPrintable(boxes.texts().first()));
    QTest::qWait(50);
    QCOMPARE(boxes.shown().size(), 1);

    // After release, going home and back to the end reads again with no new box, and row 1002
    // shows its stored 'w'.
    otherProgram.release();
    Clerk::press(Qt::Key_Home, Qt::ControlModifier);
    Clerk::press(Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(grid.view()->model()->index(1002, 0).data().toString(), u"w"_s);
}

QTEST_MAIN(TestDataGrid)
#include "tst_DataGrid.moc"
