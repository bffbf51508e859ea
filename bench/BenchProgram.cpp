/*
 * Helpers the benchmarks share for driving the program: pointing it at a file or server store,
 * starting its main window with the login dialog replaced by a fixed answer, reading the accounts
 * and the process's peak memory, running a copy of the benchmark as a child, and drawing a grid at
 * once.
 */
#include "BenchProgram.h"

#include "DamageCheck.h"
#include "DataGrid.h"
#include "LoginUnit.h"
#include "Query.h"
#include "SearchFilter.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "StoreChoice.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QThread>

using namespace Qt::StringLiterals;

Condition entriesFrom(const QDate& start, const QString& worker)
{
    return BuildFilter({worker, true, start, LastDay, QString(), AllChoice});
}

QStringList allWorkers()
{
    // Reuses the shared ADOQueryTemp1, so whatever that query held before is replaced.
    QStringList names;
    Query& users = ShareDM->ADOQueryTemp1;
    OpenQuery(users, u"select UserName from [User]"_s);
    for (int row = 0; row < users.recordCount(); ++row)
        names << users.value(row, 0).toString();
    return names;
}

long peakKilobytes()
{
    // Linux only: VmHWM is the resident high-water mark in kB. A line "VmHWM:   52344 kB" is cut
    // after its six-character label, trimmed to "52344 kB", and its first word parsed as 52344; an
    // unreadable file or a missing line gives -1.
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

bool isServer(const QString& store)
{
    return store.startsWith(u"postgresql://"_s);
}

void useStore(const QString& store)
{
    StoreChoice::setServer(isServer(store) ? std::optional(ServerAddress::parse(store)) : std::nullopt);
    // The file's folder is the program's folder.
    if (!isServer(store))
        SetAppDirForTesting(QFileInfo(store).absolutePath());
}

std::unique_ptr<TQirvofrm> startProgram()
{
    auto form = std::make_unique<TQirvofrm>();
    // The login dialog is replaced by this runner, which sets the login name and answers as if
    // accepted.
    form->setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    if (form->FormShow() != TQirvofrm::StartResult::Ready)
        qFatal("start-up failed");
    // The figures are the lists', not those of the look over the whole file that follows the
    // start-up on a thread of its own.
    if (const DamageCheck* check = form->findChild<DamageCheck*>())
        while (check->running())
            QThread::msleep(10);
    return form;
}

void startToLogin()
{
    TShareDM shareDM;
    bool reached = false;
    TQirvofrm form;
    // Answering Rejected stops the start at the login; the flag proves the runner was called.
    form.setLoginRunner([&] {
        reached = true;
        return int(QDialog::Rejected);
    });
    form.FormShow();
    if (!reached)
        qFatal("the login was not reached");
}

QList<QByteArray> childWords(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits without a time limit; an output of "100000 52344" passes, while a third word or a
    // non-zero exit ends the benchmark.
    child.waitForFinished(-1);
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || words.size() != 2)
        qFatal("%s failed: %s", qPrintable(arguments.join(u' ')), child.readAllStandardError().constData());
    return words;
}

void paint(DataGrid* grid)
{
    // repaint draws at once instead of scheduling an update, so a timer around this call includes
    // the drawing.
    grid->view()->viewport()->repaint();
}
