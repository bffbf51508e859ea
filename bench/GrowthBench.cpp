// How what the clerk waits for grows with the entries: each operation in a program of its own on
// databases of growing size, its time and the process's peak memory, on the file and on a server
// holding the same rows. Writes a Markdown table.
#include "BenchProgram.h"
#include "Clock.h"
#include "EntryStore.h"
#include "MonthlyRegisterUnit.h"
#include "PayrollGenerator.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSpinBox>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// name labels the table's row. key is the word the child process receives after --operation and
// timeOperation matches.
struct Operation
{
    QString name;
    QString key;
};

// This order is the row order of the table, and each operation gets one row for the file and one
// for the server.
const QList<Operation> Operations{
    {u"start-up to the login window"_s, u"start"_s},
    {u"查找 over every entry, painted"_s, u"search"_s},
    {u"one worker's year, painted"_s, u"worker"_s},
    {u"payroll of all workers, one year"_s, u"payroll"_s},
    {u"月度汇总 of a year, with its footers"_s, u"register"_s},
    {u"save one entry"_s, u"save"_s},
};

// The operation's median time over its runs, in milliseconds, the program started beforehand.
double timeOperation(const QString& key)
{
    // Start-up is timed by startToLogin on its own, before any program is started here. It is the
    // one operation measured without a form.
    if (key == u"start")
        return medianMs(3, startToLogin);
    // The program is started, shown and given its events before any timing, so start-up is not
    // part of the other operations. shareDM lives until the measurement returns.
    TShareDM shareDM;
    const auto form = startProgram();
    form->show();
    QApplication::processEvents();
    const QStringList workers = allWorkers();
    if (key == u"search")
        return medianMs(3, [&] {
            form->OpenSearchResult(Condition());
            paint(form->DBGridEh3);
        });
    if (key == u"worker") {
        // A fixed index keeps the chosen worker the same across runs and sizes. With 1,000
        // workers, 1234 % 1000 picks index 234.
        const Condition filter = entriesFrom(YearStart, workers.at(1234 % workers.size()));
        return medianMs(5, [&] {
            form->OpenSearchResult(filter);
            paint(form->DBGridEh3);
        });
    }
    if (key == u"payroll")
        return medianMs(3, [&] {
            // The measured span holds both the generation and the refresh of the payroll list.
            PayrollGenerator::generate(workers, YearStart, LastDay);
            form->RefreshPayrollList();
        });
    if (key == u"register") {
        TMonthlyRegisterfrm window(form.get());
        window.show();
        QApplication::processEvents();
        // The year is set before timing, so only the query button's handler is measured.
        window.spnYear->setValue(LastDay.year());
        return medianMs(3, [&] { window.btnQueryClick(); });
    }
    // serial goes up once per run, giving codes G1 to G11 and a rotating worker. The date is the
    // day after LastDay, so each entry goes on a day beyond the existing data.
    int serial = 0;
    const double saved = medianMs(11, [&] {
        ++serial;
        const EntryFields entry{u"G%1"_s.arg(serial),
                                workers.at(serial % workers.size()),
                                1,
                                0.5,
                                10,
                                5,
                                LastDay.addDays(1),
                                QString()};
        // If work type G001 is missing or the day is taken, the child aborts. The parent then gets
        // no words to read.
        if (!EntryStore::workTypeBySerial(u"G001"_s) || !EntryStore::addIfDayFree(entry))
            qFatal("unexpected entry state");
    });
    // Deletes the entries saved past LastDay, so later children on the same store see the rows as
    // they were.
    ExecSQLText(ShareDM->ADOQueryTemp1, u"delete from RecordTable where RecordRecordDate>?"_s, {LastDay});
    return saved;
}

// In a child process, so that the peak memory is the operation's alone: "milliseconds kilobytes".
int runOperation(const QString& key, const QString& store)
{
    // Today is pinned to LastDay, so date-dependent work sees the same day on every database size.
    Clock::setToday(LastDay);
    useStore(store);
    const double ms = timeOperation(key);
    // Writes "milliseconds kilobytes" on one line; measured splits this line into words.
    QTextStream(stdout) << ms << ' ' << peakKilobytes() << '\n';
    return 0;
}

QString measured(const QString& key, const QString& store)
{
    // words[0] is milliseconds, shown with one decimal. words[1] is kilobytes, divided by 1024 and
    // shown whole, so 153,600 KB prints as 150 MB.
    const QList<QByteArray> words = childWords({u"--operation"_s, key, store});
    return u"%1 ms, %2 MB"_s.arg(words[0].toDouble(), 0, 'f', 1).arg(words[1].toLong() / 1024.0, 0, 'f', 0);
}

struct Size
{
    int entries;
    QString file;
    QString server;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly four arguments starting with --operation mean this process is the child running one
    // operation.
    if (args.size() == 4 && args[1] == u"--operation")
        return runOperation(args[2], args[3]);
    // After the program name and results path, arguments come in threes. So 5 arguments give one
    // size and 8 give two, while 6 or 7 are refused.
    if (args.size() < 5 || (args.size() - 2) % 3 != 0) {
        QTextStream(stderr) << "usage: bench_growth RESULTS.md ENTRIES FILE SERVER-URL|- [ENTRIES FILE "
                               "SERVER-URL|-]...\n";
        return 2;
    }
    QList<Size> sizes;
    for (qsizetype i = 2; i < args.size(); i += 3)
        sizes << Size{args[i].toInt(), args[i + 1], args[i + 2] == u"-" ? QString() : args[i + 2]};

    QString table;
    QTextStream out(&table);
    // The English locale adds thousands separators, so 10000 is written as 10,000.
    const QLocale numbers(QLocale::English);
    out << "| operation | store |";
    for (const Size& size : std::as_const(sizes))
        out << ' ' << numbers.toString(size.entries) << " |";
    // Gives one right-aligned column for each database size.
    out << "\n|---|---|" << QString(u"---:|"_s).repeated(sizes.size()) << '\n';
    for (const Operation& operation : Operations)
        for (const QString& store : {u"file"_s, u"server"_s}) {
            out << "| " << operation.name << " | " << store << " |";
            for (const Size& size : std::as_const(sizes)) {
                const QString& where = store == u"file" ? size.file : size.server;
                out << ' ' << (where.isEmpty() ? u"—"_s : measured(operation.key, where)) << " |";
            }
            out << '\n';
            out.flush();
            // After the flush the string ends with '\n', so section -2 is the row just finished.
            // It is echoed as progress while the file waits for the end.
            QTextStream(stdout) << table.section(u'\n', -2);
        }
    out.flush();
    QFile results(args[1]);
    // The results file is written only once every row is measured, and a file that cannot be
    // opened is fatal.
    if (!results.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(args[1]));
    results.write(table.toUtf8());
    return 0;
}
