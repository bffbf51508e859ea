// How long a 200,000-row list takes to open, total its footers and scroll, in a real grid.
#include "DataGrid.h"
#include "Query.h"
#include "Schema.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rows = 200000;

void fill(const Connection& connection)
{
    QSqlDatabase db = connection.database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(u"insert into jcheng (jchengUser, jchengDate, jchengReson, jchengSum, jchengRemark) "
                   u"values (?, ?, ?, ?, ?)"_s);
    for (int i = 0; i < Rows; ++i) {
        insert.addBindValue(u"工人%1"_s.arg(i % 2000));
        // Months cycle 1 to 12 and days 1 to 28, so every date exists. For example, i = 13 gives
        // 2026-02-14.
        insert.addBindValue(QDate(2026, 1 + i % 12, 1 + i % 28).toString(Qt::ISODate));
        // Every third row, counting i = 0, is the 迟到 row at -20.0. That gives 66,667 such rows and
        // 133,333 rows at 50.5, so jchengSum totals 5,399,976.5. The iif in the select splits the
        // rows on the same sign.
        insert.addBindValue(i % 3 == 0 ? u"迟到"_s : u"全勤"_s);
        insert.addBindValue(i % 3 == 0 ? -20.0 : 50.5);
        insert.addBindValue(QString());
        insert.exec();
    }
    db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Qirvo.mdb"_s);
    Schema::createDatabase(path);
    TShareDM shareDM;
    shareDM.ADOConnection1.setConnectionString(BuildConnectionString(path, DatabasePassword));
    shareDM.ADOConnection1.open();
    fill(shareDM.ADOConnection1);

    // The grid is bound to the query before the query opens, so the open timed below includes
    // whatever the grid does in response.
    Query rewards(shareDM.ADOConnection1);
    DataGrid grid(DataGrid::Kind::List, rewards);
    grid.setColumns({ListColumn(u"jchengUser"_s, u"员工姓名"_s, 100, GridColumn::Footer::Count, Qt::blue),
                     ListColumn(u"jchengSum"_s, u"金额"_s, 100, GridColumn::Footer::Sum, Qt::magenta)});
    grid.setFooterVisible(true);
    grid.resize(800, 600);
    grid.show();
    // Lets the shown, still empty grid lay itself out and paint now, so this work is not counted
    // in the open time.
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    OpenQuery(rewards, u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s);
    // Events are processed inside the timed span, so painting and footer work queued by the open
    // count toward openMs.
    app.processEvents();
    const qint64 openMs = timer.restart();

    // Runs the same select through a plain forward-only QSqlQuery that only counts rows. This
    // baseline is the divisor of the ratio printed below.
    QSqlQuery bare(shareDM.ADOConnection1.database());
    bare.setForwardOnly(true);
    bare.exec(u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s);
    int bareRows = 0;
    while (bare.next())
        ++bareRows;
    const qint64 bareMs = timer.restart();

    QScrollBar* scroll = grid.view()->verticalScrollBar();
    // Walks 21 positions from 0 to the maximum in twentieths, so step 20 lands exactly on the
    // maximum. repaint() paints each position at once instead of queuing an update.
    for (int step = 0; step <= 20; ++step) {
        scroll->setValue(scroll->maximum() * step / 20);
        // Puts every row under a single commit, and prepares one insert that is rebound for each
        // row. With i % 2000 the 200,000 rows share 2,000 worker names.
        grid.view()->viewport()->repaint();
    }
    rewards.last();
    app.processEvents();
    const qint64 scrollMs = timer.restart();

    // Prints the grid's record count next to the bare count, so the two can be checked for the
    // same rows.
    out << "rows: " << rewards.recordCount() << " (bare " << bareRows << ")\n";
    out << "footers: " << grid.footerTexts().join(u" | "_s) << '\n';
    // std::max keeps the divisor at least 1 when the bare select rounds to 0 ms. With one decimal,
    // 900 ms over 300 ms prints 3.0.
    out << "open list with footers: " << openMs << " ms; bare select of the same rows: " << bareMs
        << " ms; ratio " << QString::number(double(openMs) / std::max<qint64>(1, bareMs), 'f', 1) << '\n';
    out << "scroll through 21 positions and jump to the last row: " << scrollMs << " ms\n";
    return 0;
}
