// The program's everyday operations on a factory-sized database, each beside the bare SQL statement
// on the same store (the lower bound for this design), on the file and, when one is named, on a
// server holding the same rows. Writes a Markdown table of the times and their ratios.
#include "BareStatements.h"
#include "BenchProgram.h"
#include "ChangeLogUnit.h"
#include "ChartUnit.h"
#include "Clock.h"
#include "Condition.h"
#include "DataGrid.h"
#include "EntryStore.h"
#include "FooterAggregates.h"
#include "MainUnit.h"
#include "MonthlyRegister.h"
#include "MonthlyRegisterUnit.h"
#include "PayrollGenerator.h"
#include "QirvoError.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ReportLayout.h"
#include "ReportPageView.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "SearchFilter.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"

#include <xlsxwriter.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// One row of the results table: program and bare are measured in unit on one store, and main
// prints their ratio as program over bare unless rate is set.
struct Figure
{
    QString operation;
    QString unit;
    double program;
    double bare;
    QString note;
    // A rate, where more is better: its ratio is bare over program, so that above 1 is slower.
    bool rate = false;
};

// The floor of a PDF: a minimal QPdfWriter and QPainter program writing the same texts, each
// placed in its box as its glyphs' advances say, a page's glyphs of one font as one run and its
// frames' edges as one set of lines, on the same pages at the same resolution.
double minimalPdf(const ReportLayout& pages)
{
    // The pages are fetched before the clock starts, so only the writing is timed.
    QList<ReportPage> laidOut;
    for (int i = 0; i < pages.pageCount(); ++i)
        laidOut << pages.page(i);
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    QPdfWriter writer(folder.filePath(u"minimal.pdf"_s));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(pages.pageSizeMm(), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    QFont font;
    font.setFamilies({u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    // 300 dots per inch over 25.4 mm gives about 11.81 dots per mm; a 20 mm wide cell becomes
    // about 236 dots.
    const double dotsPerMm = 300 / 25.4;
    // Frame lines are 0.2 mm wide, about 2.36 dots at this resolution.
    painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
    // Raw fonts are cached by pixel size and boldness across all pages, so each is made once; a
    // default QRawFont is invalid, which is how a new entry is recognised below.
    std::map<std::pair<int, bool>, QRawFont> fonts;
    for (qsizetype i = 0; i < laidOut.size(); ++i) {
        if (i > 0)
            writer.newPage();
        // Glyphs and positions are gathered per font for this page alone, so each font becomes one
        // glyph run.
        std::map<std::pair<int, bool>, std::pair<QList<quint32>, QList<QPointF>>> runs;
        QList<QLineF> frames;
        for (const ReportItem& item : laidOut[i].items) {
            const QRectF rect(item.rectMm.x() * dotsPerMm, item.rectMm.y() * dotsPerMm,
                              item.rectMm.width() * dotsPerMm, item.rectMm.height() * dotsPerMm);
            if (item.boxed)
                frames << QLineF(rect.topLeft(), rect.topRight())
                       << QLineF(rect.topRight(), rect.bottomRight())
                       << QLineF(rect.bottomRight(), rect.bottomLeft())
                       << QLineF(rect.bottomLeft(), rect.topLeft());
            if (item.text.isEmpty())
                continue;
            // Points become pixels through millimetres: 9 pt is 9 × 25.4 / 72 ≈ 3.18 mm, times
            // 11.81 ≈ 37.5, truncated to 37; the max keeps a tiny size from becoming 0.
            const std::pair size{std::max(1, int(item.fontPt * 25.4 / 72 * dotsPerMm)), item.bold};
            QRawFont& raw = fonts[size];
            if (!raw.isValid()) {
                font.setPixelSize(size.first);
                font.setBold(size.second);
                raw = QRawFont::fromFont(font);
            }
            const QList<quint32> glyphs = raw.glyphIndexesForString(item.text);
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            double width = 0;
            for (const QPointF& advance : advances)
                width += advance.x();
            // Right-aligned text ends at the box's right edge, centred text starts half its
            // advance width left of the centre, and anything else starts at the left edge.
            double x = item.align & Qt::AlignRight     ? rect.right() - width
                       : item.align & Qt::AlignHCenter ? rect.center().x() - width / 2
                                                       : rect.left();
            // Places the baseline so the span from ascent to descent is centred in the box: with
            // ascent 30 and descent 8 the baseline sits 11 dots below the box's centre.
            const double y = rect.center().y() + (raw.ascent() - raw.descent()) / 2;
            // Positions are absolute page coordinates, which is why each run is drawn at origin
            // (0, 0) below.
            auto& [indexes, positions] = runs[size];
            indexes << glyphs;
            for (const QPointF& advance : advances) {
                positions << QPointF(x, y);
                x += advance.x();
            }
        }
        // All of the page's frame edges go out in one drawLines call, before its text.
        painter.drawLines(frames);
        for (const auto& [size, run] : runs) {
            QGlyphRun glyphs;
            glyphs.setRawFont(fonts[size]);
            glyphs.setGlyphIndexes(run.first);
            glyphs.setPositions(run.second);
            painter.drawGlyphRun(QPointF(0, 0), glyphs);
        }
    }
    // Ending the painter finishes writing the file, so that work is part of the time.
    painter.end();
    return clock.nsecsElapsed() / 1e6;
}

// 打印列表 of the listed entries: the report prepared and its preview showing the first page, then
// the whole report written as a PDF, the median of pdfRuns writes, and, when asked, the same pages
// written by a minimal program. Returns the three times in milliseconds.
std::tuple<double, double, double> printList(TQirvofrm& form, int pdfRuns, bool withMinimal)
{
    ReportComponent& report = *form.frReport1;
    QElapsedTimer clock;
    clock.start();
    // Loading the report definition from the build's report folder and preparing it both count
    // toward the preview time; either failing ends the process.
    if (!report.LoadFromFile(QStringLiteral(QIRVO_FRF_DIR) + u"/Report.frf"_s) ||
        !report.PrepareReport(nullptr))
        qFatal("the list could not be prepared");
    {
        // The preview lives only in this block, so it is closed before the PDF writes are timed;
        // events are processed until its page view reports page 0 as the first drawn.
        ReportPreview preview(report.preparedPages());
        preview.show();
        while (preview.pageView()->pagesDrawn().first != 0)
            QApplication::processEvents();
    }
    const double shown = clock.nsecsElapsed() / 1e6;
    QTemporaryDir folder;
    // Every write goes to the same path, replacing the previous file; the median of pdfRuns is
    // kept.
    const double written = medianMs(
        pdfRuns, [&] { ReportPainter::writePdf(report.preparedPages(), folder.filePath(u"list.pdf"_s)); });
    // The minimal writer runs once, and only when asked; otherwise its time is 0.
    const double minimal = withMinimal ? minimalPdf(report.preparedPages()) : 0;
    // Released after the last use of the prepared pages.
    report.releasePages();
    return {shown, written, minimal};
}

// 导出 of the listed entries to a workbook; returns the time in milliseconds.
double exportList(TQirvofrm& form)
{
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    // Writes the grid's columns over ADOQueryCenter's rows; a false return ends the process.
    if (!SpreadsheetExport::writeWorkbook(form.DBGridEh3->columns(), *form.ADOQueryCenter, LastDay,
                                          folder.filePath(u"list.xlsx"_s)))
        qFatal("the export stopped");
    return clock.nsecsElapsed() / 1e6;
}

// The floor of the export: a minimal libxlsxwriter program writing the same cells, held in memory
// beforehand, as text and numbers.
double minimalWorkbook(const TQirvofrm& form)
{
    const Query& rows = *form.ADOQueryCenter;
    // Only the visible columns are kept, in the grid's order, as field indexes into the query.
    QList<int> fields;
    for (const GridColumn& column : form.DBGridEh3->columns())
        if (column.visible)
            fields << rows.fieldIndex(column.fieldName);
    // Every cell is copied into memory before the clock starts, so only the workbook writing is
    // timed.
    QList<QVariantList> cells;
    for (int row = 0; row < rows.recordCount(); ++row) {
        QVariantList values;
        for (const int field : std::as_const(fields))
            values << rows.value(row, field);
        cells << values;
    }
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    lxw_workbook_options options{};
    // libxlsxwriter's constant-memory mode flushes each row as the next one begins, which works
    // here because rows are written in increasing order.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book =
        workbook_new_opt(QFile::encodeName(folder.filePath(u"minimal.xlsx"_s)).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (qsizetype row = 0; row < cells.size(); ++row)
        for (qsizetype column = 0; column < cells[row].size(); ++column) {
            const QVariant& value = cells[row][column];
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                value.typeId() == QMetaType::Int)
                worksheet_write_number(sheet, lxw_row_t(row + 3), lxw_col_t(column), value.toDouble(),
                                       nullptr);
            else if (!value.isNull())
                worksheet_write_string(sheet, lxw_row_t(row + 3), lxw_col_t(column),
                                       value.toString().toUtf8().constData(), nullptr);
        }
    // Closing the workbook writes the file, so it is inside the time; a failure ends the process.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the minimal workbook could not be written");
    return clock.nsecsElapsed() / 1e6;
}

// QIRVO_BENCH_ONLY, a list of the figures' words (start, day, worker, statistics, payroll,
// register, chart, save, workstations, search, log, memory, print), measures only those.
bool wanted(const char* figure)
{
    // An unset or empty variable measures everything; otherwise the value is split on commas and
    // matched word for word, so "day,search" measures those two, while "day, search" would miss
    // search because of its space.
    const QByteArray only = qgetenv("QIRVO_BENCH_ONLY");
    return only.isEmpty() || only.split(',').contains(figure);
}

// The floor of the start-up: a minimal Qt program's dialog of a choice, a password and two buttons
// shown, and the accounts read from the store.
double minimalStart(const QString& store)
{
    QElapsedTimer clock;
    clock.start();
    QDialog dialog;
    // The widgets are owned by the dialog and go with it when it leaves scope.
    auto* layout = new QVBoxLayout(&dialog);
    auto* accounts = new QComboBox(&dialog);
    layout->addWidget(accounts);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPushButton(u"确定"_s, &dialog));
    layout->addWidget(new QPushButton(u"取消"_s, &dialog));
    // The connection is opened, the statement run and the connection closed again at the end of
    // this line, when the temporary goes away; on a server only select 1 is run.
    BareStatements::open(store)->run(isServer(store) ? u"select 1"_s : u"select * from Power"_s);
    dialog.show();
    // One round of events lets the dialog be shown before the clock is read.
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

// The floor of a painted list: a minimal program reading the statement's rows as texts into a
// plain table model, summing the columns a footer totals, and drawing the first screen of a
// table view of the program's grid's size and columns.
class MinimalList : public QAbstractTableModel
{
public:
    // Copies the grid's visible columns, as field indexes and widths, and the grid's size, then
    // shows the view and processes events so that its first display is outside any timing.
    MinimalList(BareStatements& bare, const DataGrid& grid, QList<int> summedColumns = {})
        : m_bare(bare), m_summedColumns(std::move(summedColumns))
    {
        const Query& rows = grid.query();
        QList<int> widths;
        for (qsizetype i = 0; i < grid.columns().size(); ++i)
            if (!grid.view()->isColumnHidden(int(i))) {
                m_fields << rows.fieldIndex(grid.columns()[i].fieldName);
                widths << grid.view()->columnWidth(int(i));
            }
        m_view.setModel(this);
        for (qsizetype i = 0; i < widths.size(); ++i)
            m_view.setColumnWidth(int(i), widths[i]);
        m_view.resize(grid.view()->size());
        m_view.show();
        QApplication::processEvents();
    }

    // m_count can exceed the rows held: after showFirstPage the view spans the whole count while
    // only the first page has texts.
    int rowCount(const QModelIndex& = {}) const override { return m_count; }
    int columnCount(const QModelIndex& = {}) const override { return int(m_fields.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows beyond those read give an empty value; a view column is mapped through m_fields to
        // the matching text of the full row.
        return role == Qt::DisplayRole && index.row() < m_rows.size()
                   ? m_rows[index.row()].value(m_fields[index.column()])
                   : QVariant();
    }

    // Milliseconds from the statement's start to the first screen drawn.
    double show(const QString& sql, const QVariantList& params)
    {
        QElapsedTimer clock;
        clock.start();
        // The reset brackets the new rows, so the view drops its old ones before data is asked for
        // again.
        beginResetModel();
        m_rows = m_bare.table(sql, params);
        m_count = int(m_rows.size());
        // Sums restart from 0 on each call; each summed column is an index into a row's texts, and
        // a text that is not a number adds 0.
        m_sums.fill(0, m_summedColumns.size());
        for (const QStringList& row : std::as_const(m_rows))
            for (qsizetype i = 0; i < m_summedColumns.size(); ++i)
                m_sums[i] += row[m_summedColumns[i]].toDouble();
        endResetModel();
        // A synchronous repaint puts the drawing of the first screen inside the time.
        m_view.viewport()->repaint();
        return clock.nsecsElapsed() / 1e6;
    }

    // A list of countSql's rows of which only the first page, firstPageSql's, is read and drawn.
    void showFirstPage(const QString& countSql, const QString& firstPageSql)
    {
        beginResetModel();
        // The first column of the count's single row, read as a double and cut to int, becomes the
        // row count; a result with no columns would give 0.
        m_count = int(m_bare.numbers(countSql).value(0));
        m_rows = m_bare.table(firstPageSql);
        endResetModel();
        m_view.viewport()->repaint();
    }

private:
    BareStatements& m_bare;
    QList<int> m_summedColumns;
    QList<int> m_fields;
    int m_count = 0;
    QList<QStringList> m_rows;
    QList<double> m_sums;
    QTableView m_view;
};

// Run in a child process of its own, so that its peak memory is the listing's alone.
int measureMemory(const QString& mode, const QString& store, const QDate& start)
{
    const Condition filter = entriesFrom(start);
    int rows = 0;
    if (mode == u"bare") {
        // The bare mode only runs the select on its own connection, without starting the program.
        rows = BareStatements::open(store)->run(SearchResultSql(filter), filter.params);
    } else {
        // The program mode starts the program on the store and lists the search result, then for
        // print or export does that on top of the listing in the same process.
        useStore(store);
        TShareDM shareDM;
        const auto form = startProgram();
        form->show();
        form->OpenSearchResult(filter);
        QApplication::processEvents();
        rows = form->ADOQueryCenter->recordCount();
        if (mode == u"print")
            printList(*form, 1, false);
        else if (mode == u"export")
            exportList(*form);
    }
    // Prints the row count and the peak kilobytes as the two words childWords expects, such as
    // 100000 524288.
    QTextStream(stdout) << rows << ' ' << peakKilobytes() << '\n';
    return 0;
}

std::pair<int, double> childPeak(const QString& mode, const QString& store, const QDate& start)
{
    const QList<QByteArray> words = childWords({u"--memory"_s, mode, store, start.toString(Qt::ISODate)});
    // Turns kilobytes into megabytes: 524288 kB is 512.0 MB.
    return {words[0].toInt(), words[1].toLong() / 1024.0};
}

// Concurrent clients: each saves entries for workers of its own, on the days after the last one.
constexpr int Clients = 8;
// Clients × WorkersPerClient is 2,000 workers, so the worker list must hold at least that many;
// each client's 500 entries give each of its 250 workers one entry on each of two days.
constexpr int WorkersPerClient = 250;
constexpr int EntriesPerClient = 500;

EntryFields clientEntry(const QStringList& workers, int client, int entry)
{
    // Client c's entry e goes to worker c × 250 + e mod 250 on the day 1 + e / 250 after LastDay:
    // client 2's entry 260 is serial C2-260 for worker 510, two days after LastDay. No two clients
    // share a worker, and no worker gets two entries on one day.
    return EntryFields{u"C%1-%2"_s.arg(client).arg(entry),
                       workers.at(client * WorkersPerClient + entry % WorkersPerClient),
                       1,
                       0.5,
                       10,
                       5,
                       LastDay.addDays(1 + entry / WorkersPerClient),
                       QString()};
}

// One workstation of the concurrent figure, a program of its own: says "ready" once started,
// saves its entries as the entry form does when told to go, and says how many it saved.
int saveAsClient(const QString& store, int client, int entries)
{
    // Runs in its own process, started by concurrentSaves with --client.
    useStore(store);
    TShareDM shareDM;
    const auto form = startProgram();
    const QStringList workers = allWorkers();
    QTextStream out(stdout);
    // endl flushes the line at once, so the parent sees it while waiting; the start-up is over
    // before any timing.
    out << "ready" << Qt::endl;
    // Blocks until the parent writes its go line, so all clients begin saving together.
    QTextStream(stdin).readLine();
    int saved = 0;
    int refused = 0;
    for (int entry = 0; entry < entries; ++entry) {
        // A refused save is what a clerk would be shown; it is counted, and the next one goes on.
        try {
            // A save the day check turns down returns false and is counted in neither total, so
            // the parent's sum check then fails.
            saved += EntryStore::addIfDayFree(clientEntry(workers, client, entry)) ? 1 : 0;
        } catch (const QirvoError&) {
            ++refused;
        }
    }
    // Two words, saved then refused, read by the parent.
    out << saved << ' ' << refused << Qt::endl;
    return 0;
}

// Entries per second of eight workstations saving at once; the bare partner is eight
// connections inserting the same rows. Every entry must be there afterwards.
Figure concurrentSaves(const QString& store, const QStringList& workers)
{
    // Counts only the rows dated after LastDay, the ones this figure adds, through the shared
    // temporary query.
    const auto countNew = [] {
        Query& count = ShareDM->ADOQueryTemp1;
        OpenQuery(count, u"select count(*) from RecordTable where RecordRecordDate>?"_s, {LastDay});
        return count.value(0, 0).toInt();
    };
    const auto removeNew = [] {
        ExecSQLText(ShareDM->ADOQueryTemp1, u"delete from RecordTable where RecordRecordDate>?"_s, {LastDay});
    };
    const int expected = Clients * EntriesPerClient;

    // Each client is a copy of this benchmark run with --client; their start-ups overlap.
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int client = 0; client < Clients; ++client) {
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->start(
            QCoreApplication::applicationFilePath(),
            {u"--client"_s, store, QString::number(client), QString::number(EntriesPerClient)});
    }
    // Waits for each client's ready line, each wait lasting up to 60 s; a client that stays silent
    // ends the benchmark.
    for (const auto& client : clients)
        while (!client->canReadLine())
            if (!client->waitForReadyRead(60000))
                qFatal("a client did not start: %s", client->readAllStandardError().constData());
    // The clock starts only once every client is ready, so start-up is excluded.
    QElapsedTimer clock;
    clock.start();
    for (const auto& client : clients) {
        // The ready line is consumed so that the output read later holds only the counts.
        client->readLine();
        client->write("go\n");
    }
    int saved = 0;
    int refused = 0;
    for (const auto& client : clients) {
        client->waitForFinished(-1);
        const QStringList counts = QString::fromUtf8(client->readAllStandardOutput().trimmed()).split(u' ');
        saved += counts.value(0).toInt();
        refused += counts.value(1).toInt();
    }
    // The rate divides the expected entries by the seconds elapsed: 4,000 entries in 2.5 s give
    // 1,600 per second.
    const double programRate = expected / (clock.nsecsElapsed() / 1e9);
    // Refused saves are reported, not hidden; a save said to be done must be there.
    if (saved + refused != expected || countNew() != saved)
        qFatal("%d of %d concurrent entries saved, %d refused, %d found", saved, expected, refused,
               countNew());
    // The program's rows are deleted so that the bare inserts add the same rows to an unchanged
    // table.
    removeNew();

    const QString insert = u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, "
                           u"RecordNumber, RecordSum, RecordRecordDate, RecordSystemDate, RecordRemark) "
                           u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    // Connections are opened before the clock restarts, one per thread, so no connection is shared
    // between threads.
    std::vector<std::unique_ptr<BareStatements>> connections;
    for (int client = 0; client < Clients; ++client)
        connections.push_back(BareStatements::open(store));
    clock.restart();
    {
        // The jthreads join when this block ends, so the clock read after it covers every insert.
        std::vector<std::jthread> threads;
        for (int client = 0; client < Clients; ++client)
            threads.emplace_back([&, client] {
                for (int entry = 0; entry < EntriesPerClient; ++entry) {
                    const EntryFields fields = clientEntry(workers, client, entry);
                    // RecordSystemDate receives the entry's date too, and each insert runs on its
                    // own, without an explicit transaction.
                    connections[client]->run(insert, {fields.serial, fields.user, fields.counter,
                                                      fields.price, fields.number, fields.amount, fields.date,
                                                      fields.date, fields.remark});
                }
            });
    }
    const double bareRate = expected / (clock.nsecsElapsed() / 1e9);
    // Every bare row must be found, otherwise the benchmark ends.
    if (countNew() != expected)
        qFatal("bare concurrent entries lost");
    removeNew();
    return Figure{u"8 workstations saving entries at once"_s,
                  u"/s"_s,
                  programRate,
                  bareRate,
                  u"entries per second, %1 saved, %2 refused, none lost"_s.arg(saved).arg(refused),
                  true};
}

// Every figure of one store: the file's path or a server's address.
QList<Figure> measure(const QString& store)
{
    // The store is chosen before anything of the program touches it.
    useStore(store);
    QList<Figure> figures;
    // One bare connection serves every figure measured here in turn; the concurrent figure opens
    // its own.
    const auto bare = BareStatements::open(store);

    if (wanted("start")) {
        // Each start-up builds its own data module and form, before the long-lived ones below
        // exist.
        const double program = medianMs(5, startToLogin);
        QList<double> starts;
        for (int i = 0; i < 5; ++i)
            starts << minimalStart(store);
        // With five sorted times, index 2 is the median.
        std::sort(starts.begin(), starts.end());
        figures << Figure{u"start-up to the login window"_s, u"ms"_s, program, starts[2],
                          u"open the store and read the accounts; bare: a minimal Qt program showing a "
                          u"dialog, the store opened"_s};
    }

    // The shared data module and the started form last through every remaining figure.
    TShareDM shareDM;
    const auto form = startProgram();
    form->show();
    QApplication::processEvents();
    const QStringList workers = allWorkers();

    // The footer sums are taken over RecordNumber and RecordSum, found by their field indexes in
    // the program's query.
    MinimalList minimalList(*bare, *form->DBGridEh3,
                            {form->ADOQueryCenter->fieldIndex(u"RecordNumber"_s),
                             form->ADOQueryCenter->fieldIndex(u"RecordSum"_s)});
    // The median of nine lists, the parameters of each given by its number.
    const auto minimalMs = [&](const QString& sql, const std::function<QVariantList(int)>& params) {
        QList<double> times;
        for (int i = 0; i < 9; ++i)
            times << minimalList.show(sql, params(i));
        // Nine sorted times put the median at index 4.
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    if (wanted("day")) {
        int day = 0;
        const double program = medianMs(9, [&] {
            // Alternates the day so that each run lists something new: the first run shows LastDay
            // − 2, the second LastDay, and so on; the bare side alternates the same way starting
            // from LastDay.
            form->dtRecord->setDate(LastDay.addDays(-2 * (++day % 2)));
            paint(form->DBGridEh3);
        });
        const double lower =
            minimalMs(DayListSql(), [](int i) { return QVariantList{LastDay.addDays(-2 * (i % 2))}; });
        figures << Figure{
            u"the day list, painted"_s, u"ms"_s, program, lower,
            u"%1 rows; the grid's first page drawn; bare: a minimal program reading the rows into a table view of the same size, drawn"_s
                .arg(form->ADOQueryCenter->recordCount())};
    }
    if (wanted("worker")) {
        // The worker at index 1234 of the account list, which needs at least 1,235 accounts.
        const Condition filter = entriesFrom(YearStart, workers.at(1234));
        const double program = medianMs(9, [&] {
            form->OpenSearchResult(filter);
            paint(form->DBGridEh3);
        });
        const double lower = minimalMs(SearchResultSql(filter), [&](int) { return filter.params; });
        figures << Figure{
            u"one worker's year, painted"_s, u"ms"_s, program, lower,
            u"%1 rows; the grid's first page drawn; bare: a minimal program reading the rows into a table view of the same size, drawn"_s
                .arg(form->ADOQueryCenter->recordCount())};
    }
    if (wanted("statistics")) {
        const Condition filter = entriesFrom(YearStart);
        // Program and bare each take the median of three runs.
        const double program = medianMs(3, [&] { form->OpenStatistics(filter); });
        const double lower = medianMs(3, [&] { bare->run(StatisticsSql(filter), filter.params); });
        figures << Figure{u"per-worker statistics of a year"_s, u"ms"_s, program, lower,
                          u"%1 workers"_s.arg(form->ADOQueryStat->recordCount())};
    }
    // The payroll is measured twice, from the first of LastDay's month and from YearStart, each up
    // to LastDay.
    if (wanted("payroll"))
        for (const auto& [name, start] :
             {std::pair{u"payroll of all workers, one month"_s, QDate(LastDay.year(), LastDay.month(), 1)},
              std::pair{u"payroll of all workers, one year"_s, YearStart}}) {
            const double program = medianMs(5, [&] {
                // Each program run writes the payroll and refreshes its list, whose row count
                // gives the note; the bare side only runs the computation's statement.
                PayrollGenerator::generate(workers, start, LastDay);
                form->RefreshPayrollList();
            });
            const double lower = medianMs(5, [&] {
                bare->run(PayrollGenerator::computationSql(),
                          PayrollGenerator::computationParams(workers, start, LastDay));
            });
            figures << Figure{name, u"ms"_s, program, lower,
                              u"%1 rows written"_s.arg(form->ADOQueryPayfor->recordCount())};
        }
    if (wanted("register")) {
        TMonthlyRegisterfrm window(form.get());
        window.show();
        QApplication::processEvents();
        // The year is set before the timing, so each timed run is only the query button.
        window.spnYear->setValue(LastDay.year());
        const double program = medianMs(3, [&] { window.btnQueryClick(); });
        const Condition statement = MonthlyRegisterStatement({LastDay.year(), AllChoice, AllChoice});
        const double lower = medianMs(3, [&] { bare->run(statement.text, statement.params); });
        // Counts the entries of LastDay's calendar year for the note; this is not timed.
        const int entries =
            bare->run(u"select RecordIndex from RecordTable where RecordRecordDate between ? and ?"_s,
                      {QDate(LastDay.year(), 1, 1), QDate(LastDay.year(), 12, 31)});
        figures << Figure{
            u"月度汇总 of a year, with its footers"_s, u"ms"_s, program, lower,
            u"%1 workers, %2 entries"_s.arg(window.ADOQueryRegister->recordCount()).arg(entries)};
    }
    if (wanted("chart")) {
        const Condition filter = entriesFrom(YearStart);
        const double program = medianMs(3, [&] {
            // Each run builds, shows and destroys its own chart window.
            TChartfrm chart(form.get());
            chart.FilterText = filter;
            chart.show();
            QApplication::processEvents();
        });
        const double lower = medianMs(3, [&] {
            bare->run(AmountByMonthSql(filter), filter.params);
            bare->run(AmountByWorkTypeSql(filter), filter.params);
        });
        figures << Figure{u"图表 of a year, by month and by work type"_s, u"ms"_s, program, lower,
                          u"the window shown with both charts; bare: their two statements"_s};
    }
    if (wanted("save")) {
        int serial = 0;
        // Each call makes the next serial, B1, B2 and so on, for the next worker in turn on the
        // day after LastDay; the program's 21 runs and the bare 21 share the counter, so no serial
        // repeats.
        const auto entry = [&] {
            return EntryFields{u"B%1"_s.arg(++serial),
                               workers.at(serial % workers.size()),
                               1,
                               0.5,
                               10,
                               5,
                               LastDay.addDays(1),
                               QString()};
        };
        const double program = medianMs(21, [&] {
            const EntryFields fields = entry();
            // The work type lookup and the day-checked insert make up the program's save; either
            // failing is fatal.
            if (!EntryStore::workTypeBySerial(u"G001"_s) || !EntryStore::addIfDayFree(fields))
                qFatal("unexpected entry state");
        });
        const double lower = medianMs(21, [&] {
            const EntryFields fields = entry();
            // The bare save is one transaction: begin, the insert, on the file also the log line,
            // then commit.
            bare->run(u"begin"_s);
            bare->run(
                u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, "
                u"RecordNumber, "
                u"RecordSum, RecordRecordDate, RecordSystemDate, RecordRemark) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {fields.serial, fields.user, fields.counter, fields.price, fields.number, fields.amount,
                 fields.date, fields.date, fields.remark});
            // The server's own triggers write its log line; on the file the program writes it.
            if (!isServer(store))
                bare->run(
                    u"insert into ChangeLog (LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, "
                    u"LogNew) values (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), ?, '计件记录', "
                    u"'新增', 'RecordTable', last_insert_rowid(), ?)"_s,
                    {u"系统管理员"_s,
                     u"单据编号=%1；员工姓名=%2；工种=1；单价=0.5；件数=10；金额=5；"
                     u"日期=%3"_s.arg(fields.serial, fields.user, fields.date.toString(Qt::ISODate))});
            bare->run(u"commit"_s);
        });
        // Removes both sides' entries, all dated after LastDay.
        ExecSQLText(ShareDM->ADOQueryTemp1, u"delete from RecordTable where RecordRecordDate>?"_s, {LastDay});
        figures << Figure{u"save one entry"_s, u"ms"_s, program, lower,
                          u"checks, the day check and insert as one step, committed; bare: the insert "
                          u"with its log line, committed"_s};
    }
    if (wanted("workstations"))
        figures << concurrentSaves(store, workers);
    if (wanted("search")) {
        // 查找 over every entry: the list shows with its footers, which must be the database's own.
        const QString totals =
            u"select count(*), total(RecordNumber), total(RecordSum) from RecordTable,[Counter] "
            u"where RecordCounter=CounterIndex"_s;
        // An empty Condition lists every entry.
        const double program = medianMs(3, [&] { form->OpenSearchResult(Condition()); });
        const double lower = medianMs(3, [&] { bare->numbers(totals); });
        // The totals are read again untimed and compared with the grid's footers: the count at
        // footer 0, the summed numbers at footer 7 and the summed amounts at footer 8, each
        // formatted as the program formats them.
        const QList<double> expected = bare->numbers(totals);
        const QStringList footers = form->DBGridEh3->footerTexts();
        if (footers.value(0) != QString::number(qint64(expected[0])) ||
            footers.value(7) != FooterAggregates::formatSum(expected[1]) ||
            footers.value(8) != FooterAggregates::formatSum(expected[2], MoneyDecimals))
            qFatal("footers %s differ from the database's totals", qPrintable(footers.join(u' ')));
        figures << Figure{u"查找 over every entry, list with its footers"_s, u"ms"_s, program, lower,
                          u"%1 rows; bare: count and sums"_s.arg(form->ADOQueryCenter->recordCount())};

        // The first jump to the end reads the keys from there.
        Query& entries = *form->ADOQueryCenter;
        // The list of every entry, from the search just run.
        const int rows = entries.recordCount();
        QElapsedTimer firstJump;
        firstJump.start();
        // A single run, since a repeat would no longer be a first jump.
        entries.setCurrentRow(rows - 1);
        form->DBGridEh3->view()->scrollTo(form->DBGridEh3->view()->model()->index(rows - 1, 0));
        paint(form->DBGridEh3);
        const double toTheEnd = firstJump.nsecsElapsed() / 1e6;
        const QString lastRows =
            u"select * from RecordTable,[Counter] where RecordCounter=CounterIndex order by "
            u"RecordRecordDate desc, RecordIndex desc limit 256"_s;
        // The bare side is the minimal list over the last 256 rows, as a median of nine.
        const double lastPage = minimalMs(lastRows, [](int) { return QVariantList(); });
        figures << Figure{
            u"first jump to the last of every entry, painted"_s, u"ms"_s, toTheEnd, lastPage,
            u"reads the last keys, the order turned round; bare: the minimal program's table view "
            u"of the last 256 rows, drawn"_s};

        // Jumps across the whole list, each to rows no page read so far holds.
        int jump = 0;
        const double scroll = medianMs(9, [&] {
            // Odd jumps count back from the end in steps of 997, even ones step forward by 104729
            // modulo the row count; with 1,000,000 rows the rows are 0, 999,002, 209,458, 997,008
            // and so on.
            const int row = jump % 2 ? rows - 1 - jump * 997 : jump * 104729 % rows;
            ++jump;
            entries.setCurrentRow(row);
            form->DBGridEh3->view()->scrollTo(form->DBGridEh3->view()->model()->index(row, 0));
            // Reading a field of the current row makes the query fetch the page holding it.
            entries.value(u"RecordSerial"_s);
        });
        jump = 0;
        const double read = medianMs(9, [&] {
            // Keys first to first + 255, with first = jump × 104729 modulo (rows − 256); with
            // 1,000,000 rows the first run reads keys 104,729 to 104,984.
            const int first = (++jump * 104729) % (rows - 256);
            bare->run(u"select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordIndex "
                      u"between ? and ?"_s,
                      {first, first + 255});
        });
        figures << Figure{u"jump to a far row of every entry"_s, u"ms"_s, scroll, read,
                          u"reads its page of 256 rows; bare: 256 joined rows by key"_s};
    }
    if (wanted("log")) {
        // 操作日志 of a million lines: the window opened on every line, newest first with the count.
        const double program = medianMs(5, [&] {
            // Each run opens, shows and draws a new log window, which closes again when the run
            // ends.
            TChangeLogfrm window(form.get());
            window.show();
            paint(window.DBGridLog);
        });
        // A window kept open supplies the grid's size and columns to each minimal list.
        TChangeLogfrm shown(form.get());
        shown.show();
        const double lower = medianMs(5, [&] {
            // A new minimal list for each run, reading the count and then only the newest 256
            // lines.
            MinimalList list(*bare, *shown.DBGridLog);
            list.showFirstPage(
                u"select count(*) from ChangeLog"_s,
                u"select LogIndex, LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, "
                u"LogOld, LogNew from ChangeLog order by LogTime desc, LogIndex desc limit 256"_s);
        });
        figures << Figure{
            u"操作日志 of every line, painted"_s, u"ms"_s, program, lower,
            u"%1 lines; bare: a minimal program reading their count and first page into a table view, drawn"_s
                .arg(qint64(bare->numbers(u"select count(*) from ChangeLog"_s).value(0)))};
    }
    // The last 50 working days of 2,000 workers make a list of 100,000 rows.
    QDate fiftyDays = LastDay;
    // Steps back a day at a time and counts only days that are not Sunday, LastDay being the
    // first; it stops on the 50th counted day, so Sundays inside the range are included without
    // being counted.
    for (int days = 1; days < 50; fiftyDays = fiftyDays.addDays(-1))
        if (fiftyDays.addDays(-1).dayOfWeek() != Qt::Sunday)
            ++days;
    if (wanted("memory"))
        for (const auto& [name, start] :
             {std::pair{u"peak memory, a 100,000-row search result listed"_s, fiftyDays},
              std::pair{u"peak memory, a year's search result listed"_s, YearStart},
              std::pair{u"peak memory, every entry listed"_s, QDate(1900, 1, 1)}}) {
            // Each figure starts two children, program and bare, and compares their peaks; the
            // program's child also gives the row count, and the last start reaches back before
            // every entry.
            const auto [rows, program] = childPeak(u"program"_s, store, start);
            const double lower = childPeak(u"bare"_s, store, start).second;
            figures << Figure{name, u"MB"_s, program, lower, u"%1 rows; whole process"_s.arg(rows)};
        }
    if (wanted("print")) {
        const Condition filter = entriesFrom(fiftyDays);
        // The list opened here is the one that the preview, the PDF, the export and their minimal
        // partners all use.
        form->OpenSearchResult(filter);
        // Three PDF writes are timed, and the minimal writer runs once.
        const auto [shown, written, minimalWritten] = printList(*form, 3, true);
        // A single run of the bare select.
        const double lower = medianMs(1, [&] { bare->run(SearchResultSql(filter), filter.params); });
        const int rows = form->ADOQueryCenter->recordCount();
        figures << Figure{u"打印列表, preview showing its first page"_s, u"ms"_s, shown, lower,
                          u"%1 rows prepared; bare: their select"_s.arg(rows)};
        figures << Figure{
            u"打印列表, the whole list saved as PDF"_s, u"ms"_s, written, minimalWritten,
            u"%1 rows; bare: a minimal QPdfWriter program drawing the same texts as a page's glyph runs "
            u"and each cell's frame as four lines, on the same pages"_s.arg(rows)};
        // The program's export and the minimal workbook both read the list now held in
        // ADOQueryCenter.
        figures << Figure{
            u"export of a 100,000-row list to a workbook"_s, u"ms"_s, exportList(*form),
            minimalWorkbook(*form),
            u"%1 rows; bare: a minimal libxlsxwriter program writing the same cells"_s.arg(rows)};
        // The export's peak memory is measured in a child of its own, beside a fresh bare child's
        // peak.
        const auto [exported, exportPeak] = childPeak(u"export"_s, store, fiftyDays);
        figures << Figure{u"peak memory, export of a 100,000-row list"_s, u"MB"_s, exportPeak,
                          childPeak(u"bare"_s, store, fiftyDays).second,
                          u"%1 rows; whole process"_s.arg(exported)};
        const auto [printed, peak] = childPeak(u"print"_s, store, fiftyDays);
        figures << Figure{u"peak memory, 打印列表 of a 100,000-row list"_s, u"MB"_s, peak,
                          childPeak(u"bare"_s, store, fiftyDays).second,
                          u"%1 rows prepared, previewed and saved; whole process"_s.arg(printed)};
    }

    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes come first and need exactly four arguments after the program's name.
    if (args.size() == 5 && args[1] == u"--memory")
        return measureMemory(args[2], args[3], QDate::fromString(args[4], Qt::ISODate));
    if (args.size() == 5 && args[1] == u"--client")
        return saveAsClient(args[2], args[3].toInt(), args[4].toInt());
    // Otherwise the database file, the results file and, optionally, a server address are
    // expected.
    if (args.size() != 3 && args.size() != 4) {
        QTextStream(stderr) << "usage: bench_factory DATABASE RESULTS.md [SERVER-URL]\n";
        return 2;
    }
    // The program's notion of today is set to LastDay for every figure that follows.
    Clock::setToday(LastDay);
    // The file's figures come first; the server's are measured only when an address is given.
    const QList<Figure> file = measure(QFileInfo(args[1]).absoluteFilePath());
    const QList<Figure> server = args.size() == 4 ? measure(args[3]) : QList<Figure>();

    // Formats a value with one decimal and its unit, such as 12.3 ms, or a dash when the store has
    // no figure.
    const auto shown = [](const Figure* figure, double Figure::*value) {
        return figure ? QString::number(figure->*value, 'f', 1) + u' ' + figure->unit : u"—"_s;
    };
    const auto ratio = [](const Figure* figure) {
        if (!figure)
            return u"—"_s;
        // Two decimals: a program time of 30 ms over a bare 12 ms gives 2.50; for a rate, a bare
        // 1,500/s over a program 1,200/s gives 1.25.
        return QString::number(figure->rate ? figure->bare / figure->program : figure->program / figure->bare,
                               'f', 2);
    };
    QString table;
    QTextStream out(&table);
    out << "| operation | file: program | file: bare | ratio | server: program | server: bare | ratio | note "
           "|\n"
           "|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (qsizetype row = 0; row < file.size(); ++row) {
        const Figure& onFile = file[row];
        // Server figures are paired with file figures by position, which lines up because both
        // runs of measure choose the same figures in the same order.
        const Figure* onServer = row < server.size() ? &server[row] : nullptr;
        out << "| " << onFile.operation << " | " << shown(&onFile, &Figure::program) << " | "
            << shown(&onFile, &Figure::bare) << " | " << ratio(&onFile) << " | "
            << shown(onServer, &Figure::program) << " | " << shown(onServer, &Figure::bare) << " | "
            << ratio(onServer) << " | " << onFile.note << " |\n";
    }
    out.flush();
    QTextStream(stdout) << table;
    QFile results(args[2]);
    // The results file is truncated and rewritten with the table that was also printed to standard
    // output.
    if (!results.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(args[2]));
    results.write(table.toUtf8());
    return 0;
}
