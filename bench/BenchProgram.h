#pragma once

// What the benchmarks share: the database's days, timing, and the program started on a store.
#include "Condition.h"
#include "MainUnit.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

class DataGrid;

// The newest day of the benchmark database (qirvo-makedemo --last-day).
inline const QDate LastDay(2026, 11, 30);
inline const QDate YearStart = LastDay.addYears(-1).addDays(1);

template <typename Work> double medianMs(int runs, Work&& work)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The search filter for one worker's, or every worker's, entries from start to the last day.
Condition entriesFrom(const QDate& start, const QString& worker = AllChoice);
QStringList allWorkers();
// The process's peak resident memory so far.
long peakKilobytes();

bool isServer(const QString& store);
// Points the program at the store: a file's path or a server's postgresql:// address.
void useStore(const QString& store);
// The main window, logged in as the administrator.
std::unique_ptr<TQirvofrm> startProgram();
// The program started up to its login window, which is then closed.
void startToLogin();
// The two words a child run of this benchmark with the arguments prints; a child that fails or
// says otherwise ends the benchmark.
QList<QByteArray> childWords(const QStringList& arguments);
// What the clerk waits for: the list's first page drawn on the screen, its cells read to draw it.
void paint(DataGrid* grid);
