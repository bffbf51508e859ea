/*
 * Runs SQLite's quick check on a database file on a low-priority thread of its own, and reports
 * damage through the damaged signal, which is queued back to the object's own thread. start
 * launches the thread. findDamage does the work and, through its opened callback, stores the open
 * connection in m_checking under m_running. The destructor uses that stored connection to
 * interrupt a running check before it waits for the thread.
 */
#include "DamageCheck.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

DamageCheck::DamageCheck(QObject* parent) : QObject(parent) {}

DamageCheck::~DamageCheck()
{
    if (!m_thread)
        return;
    {
        // The lock keeps the handle from being closed between reading m_checking and interrupting
        // it, because findDamage clears it under the same lock before closing.
        const QMutexLocker locked(&m_running);
        if (m_checking)
            sqlite3_interrupt(m_checking);
    }
    m_thread->wait();
    delete m_thread;
}

bool DamageCheck::running() const
{
    return m_thread && !m_thread->isFinished();
}

QString DamageCheck::findDamage(const QString& path, const std::function<void(sqlite3*)>& opened)
{
    sqlite3* file = nullptr;
    // A file that cannot be opened at all reports no damage: the result is empty.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(file);
        return {};
    }
    // Another program's write may hold the file a moment.
    sqlite3_busy_timeout(file, 10000);
    if (opened)
        opened(file);
    QStringList found;
    sqlite3_stmt* check = nullptr;
    // At most three rows come back, so a badly damaged file gives a few lines rather than
    // thousands.
    if (sqlite3_prepare_v2(file, "pragma quick_check(3)", -1, &check, nullptr) == SQLITE_OK) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(check)) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        // A check cut short (stopped, or the file held too long) found nothing either way.
        if (step != SQLITE_DONE && (sqlite3_errcode(file) & 0xff) == SQLITE_CORRUPT)
            found << QString::fromUtf8(sqlite3_errmsg(file));
        else if (step != SQLITE_DONE)
            found.clear();
    } else if ((sqlite3_errcode(file) & 0xff) == SQLITE_CORRUPT ||
               (sqlite3_errcode(file) & 0xff) == SQLITE_NOTADB) {
        found << QString::fromUtf8(sqlite3_errmsg(file));
    }
    sqlite3_finalize(check);
    // Cleared before the connection closes, so the destructor can never interrupt a closed handle.
    if (opened)
        opened(nullptr);
    sqlite3_close(file);
    // A healthy file answers with the single row "ok", which counts as no damage.
    if (found == QStringList{u"ok"_s})
        return {};
    return found.join(u'\n');
}

void DamageCheck::start(const QString& path)
{
    // One start per object: m_thread is never reset, so a second call does nothing.
    if (m_thread)
        return;
    m_thread = QThread::create([this, path] {
        const QString found = findDamage(path, [this](sqlite3* file) {
            const QMutexLocker locked(&m_running);
            m_checking = file;
        });
        if (!found.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, path, found] { emit damaged(path, found); }, Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
}
