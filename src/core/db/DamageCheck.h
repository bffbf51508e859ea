#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

struct sqlite3;
class QThread;

// Looks the whole database file over soon after start-up, on a connection and a thread of its own,
// so the login window never waits for it: a file with a few damaged pages still opens, and may
// answer some reads with nothing, which must never pass for an empty list.
class DamageCheck : public QObject
{
    Q_OBJECT

public:
    explicit DamageCheck(QObject* parent = nullptr);
    // A check still running is stopped.
    ~DamageCheck() override;

    void start(const QString& path);
    // Whether a check was started and goes on.
    bool running() const;
    // What SQLite's quick check finds wrong with the file, a few lines at most; empty when nothing.
    // opened, when given, is told the connection while the check runs, for stopping it.
    static QString findDamage(const QString& path, const std::function<void(sqlite3*)>& opened = {});

signals:
    void damaged(const QString& path, const QString& found);

private:
    QThread* m_thread = nullptr;
    QMutex m_running;
    sqlite3* m_checking = nullptr;
};
