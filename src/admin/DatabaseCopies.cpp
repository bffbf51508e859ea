#include "DatabaseCopies.h"

#include "ChangeLog.h"
#include "Connection.h"
#include "DatabaseFile.h"
#include "QirvoError.h"
#include "Schema.h"
#include "ScratchConnection.h"
#include "SqliteHandle.h"
#include "TableDefinitions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The permissions a file written in place of target gets: those of modeFrom when it exists, else
// the ones a newly created file would get.
mode_t permissionsFor(const QString& modeFrom)
{
    struct stat existing;
    if (::stat(QFile::encodeName(modeFrom).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Partial copies carry the program's name, so that what a killed copy left behind is known as ours.
const QString& PartialPrefix = DatabaseCopies::PartialPrefix;
const QString JournalSuffix = u"-journal"_s;

// A new, empty file beside target that only this copy uses; removed again unless kept. While it
// lives it holds a lock, which tells a later cleanup that its owner is still at work.
class TemporaryFile
{
public:
    TemporaryFile(const QString& target, const QString& modeFrom)
    {
        const QFileInfo info(target);
        m_path =
            QFile::encodeName(info.absolutePath() + u'/' + PartialPrefix + info.fileName() + u".XXXXXX"_s);
        m_fd = mkstemp(m_path.data());
        if (m_fd < 0) {
            m_error = errno;
            m_path.clear();
            return;
        }
        if (::flock(m_fd, LOCK_EX) != 0 || ::fchmod(m_fd, permissionsFor(modeFrom)) != 0)
            m_error = errno;
    }
    ~TemporaryFile()
    {
        if (!m_path.isEmpty()) {
            ::unlink(m_path.constData());
            ::unlink((m_path + JournalSuffix.toUtf8()).constData());
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int error() const { return m_error; }
    const char* path() const { return m_path.constData(); }

    // Renames the file onto target; returns 0 or the system error number.
    int moveTo(const QString& target)
    {
        if (::rename(m_path.constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        m_path.clear();
        return 0;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
};

// A partial copy is stale when no live copy holds its lock any more.
bool isStale(const QString& partial)
{
    const int fd = ::open(QFile::encodeName(partial).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}

// The system error behind a failed copy. Where the system gave none (a short write on a full disk
// is SQLITE_FULL without errno), SQLite's code is turned into the system error it stands for.
int failureNumber(sqlite3* db, int result)
{
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system != 0)
        return system;
    switch (result & 0xff) {
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return EACCES;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EBUSY;
    case SQLITE_NOMEM:
        return ENOMEM;
    case SQLITE_CANTOPEN:
        return ENOENT;
    default:
        return EIO;
    }
}

// Copies the bytes of one file into another and flushes them to the disk.
int copyBytes(const QString& from, const char* to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
    if (in < 0)
        return errno;
    const int out = ::open(to, O_WRONLY | O_TRUNC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer + written, size_t(got - written));
            if (put < 0) {
                error = errno;
                break;
            }
            written += put;
        }
        if (error)
            break;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    return error;
}

// The database file through a read-only connection of its own, closed however the check ends.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString& path)
    {
        const QByteArray uri =
            "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro";
        if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            refuse(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    ~ReadOnlyDatabase() { sqlite3_close(m_db); }

    QStringList column(const char* sql, const QString& path) const
    {
        sqlite3_stmt* statement = nullptr;
        QStringList values;
        int step = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (step == SQLITE_OK)
            while ((step = sqlite3_step(statement)) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            refuse(path, error);
        return values;
    }

    [[noreturn]] static void refuse(const QString& path, const QString& reason)
    {
        throw QirvoError(
            u"该文件已损坏，不能用来恢复：\n%1\n%2"_s.arg(QDir::toNativeSeparators(path), reason));
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

QString DatabaseCopies::proposedBackupName(const QDate& day)
{
    return u"Qirvo计件统计"_s + day.toString(u"yyyy-M-d"_s) + u".mdb"_s;
}

void DatabaseCopies::removeStalePartials(const QString& folder)
{
    const QDir dir(folder);
    const QStringList partials = dir.entryList({PartialPrefix + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : partials) {
        const QString path = dir.filePath(name);
        if (name.endsWith(JournalSuffix)) {
            // A journal goes with its copy; one whose copy is gone is left over too.
            if (!QFile::exists(path.chopped(JournalSuffix.size())))
                QFile::remove(path);
        } else if (isStale(path)) {
            QFile::remove(path + JournalSuffix);
            QFile::remove(path);
        }
    }
}

QString DatabaseCopies::failureShown(const QString& action, int error)
{
    QString meaning;
    switch (error) {
    case ENOSPC:
        meaning = u"磁盘已满，文件没有写入。请腾出磁盘空间，或另选一个位置后再试一次。"_s;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        meaning = u"没有读写这个文件或文件夹的权限（它是只读的）。请另选一个位置，或让管理员加上权限。"_s;
        break;
    case ENOENT:
        meaning = u"文件或文件夹不存在。"_s;
        break;
    default:
        break;
    }
    const QString shown = u"数据库%1失败，失败号为：%2"_s.arg(action).arg(uint(error));
    return meaning.isEmpty() ? shown : shown + u'\n' + meaning;
}

int DatabaseCopies::backup(const Connection& live, const QString& target)
{
    sqlite3* source = SqliteHandleOf(live.database());
    if (!source)
        return EBADF;
    removeStalePartials(QFileInfo(target).absolutePath());
    TemporaryFile copy(target, target);
    if (copy.error())
        return copy.error();
    sqlite3* destination = nullptr;
    int result = sqlite3_open_v2(copy.path(), &destination, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        // One step copies every page under one read lock, so no half-written change gets in.
        sqlite3_backup* run = sqlite3_backup_init(destination, "main", source, "main");
        if (run) {
            sqlite3_backup_step(run, -1);
            sqlite3_backup_finish(run);
        }
        result = sqlite3_errcode(destination);
    }
    const int failure = result == SQLITE_OK ? 0 : failureNumber(destination, result);
    if (sqlite3_close(destination) != SQLITE_OK && failure == 0)
        return EIO;
    return failure ? failure : copy.moveTo(target);
}

void DatabaseCopies::examineBackup(const QString& path)
{
    DatabaseFile::verify(path);
    const ReadOnlyDatabase candidate(path);
    const QStringList integrity = candidate.column("pragma integrity_check", path);
    if (integrity != QStringList{u"ok"_s})
        ReadOnlyDatabase::refuse(path, integrity.mid(0, 3).join(u'\n'));
    const QString shownPath = QDir::toNativeSeparators(path);
    // A file of a version before the first numbered one is of the first.
    const int version = std::max(1, candidate.column("pragma user_version", path).value(0).toInt());
    if (version > Schema::CurrentVersion)
        throw QirvoError(
            u"该文件来自更新版本的本软件（数据库版本 %1，本软件只认识到版本 %2），不能用来恢复：\n%3"_s
                .arg(version)
                .arg(Schema::CurrentVersion)
                .arg(shownPath));
    // Every table and column of its version, as the program reads them after the upgrade.
    const QStringList tables = candidate.column("select name from sqlite_master where type='table'", path);
    QSet<QString> columns;
    for (const QString& column : candidate.column(
             "select lower(m.name || '.' || p.name) from sqlite_master as m, pragma_table_info(m.name) as p "
             "where m.type = 'table'",
             path))
        columns.insert(column);
    for (const TableDefinition& table : QirvoTables()) {
        if (table.since > version)
            continue;
        if (!tables.contains(table.name, Qt::CaseInsensitive))
            throw QirvoError(
                u"该文件缺少数据表“%1”，不是完整的 Qirvo 数据库：\n%2"_s.arg(table.name, shownPath));
        for (const ColumnDefinition& column : table.columns)
            if (!columns.contains((table.name + u'.' + column.name).toLower()))
                throw QirvoError(u"该文件的数据表“%1”缺少“%2”一栏，不是完整的 Qirvo 数据库：\n%3"_s.arg(
                    table.name, column.name, shownPath));
    }
}

QString DatabaseCopies::safetyCopyName(const QString& databasePath, const QDateTime& now)
{
    const QFileInfo info(databasePath);
    return info.absolutePath() + u"/Qirvo恢复前备份"_s + now.toString(u"yyyyMMdd-HHmmss"_s) + u".mdb"_s;
}

QString DatabaseCopies::upgradeCopyName(const QString& databasePath, const QDateTime& now)
{
    const QFileInfo info(databasePath);
    return info.absolutePath() + u"/Qirvo升级前备份"_s + now.toString(u"yyyyMMdd-HHmmss"_s) + u".mdb"_s;
}

void DatabaseCopies::upgradeCopy(const QString& path, const QString& backup)
{
    const ScratchConnection copy(path);
    try {
        // The backup itself is the copy of the file as it was.
        Schema::upgrade(copy.database(), [] {});
    } catch (const QirvoError& failure) {
        // The upgrade names the statement that failed; the clerk learns what the file is, and why
        // in SQLite's words alone.
        throw QirvoError(
            u"该文件的内容与它所写的数据库版本不符，无法升级，不能用来恢复。当前数据库没有任何改动：\n%1\n%2"_s
                .arg(QDir::toNativeSeparators(backup), failure.message().section(u'\n', 0, 0)));
    }
}

int DatabaseCopies::restore(const QString& backup, const QString& databasePath, const QDateTime& now,
                            const QString& account)
{
    TemporaryFile incoming(databasePath, databasePath);
    if (incoming.error())
        return incoming.error();
    if (const int error = copyBytes(backup, incoming.path()))
        return error;
    const QString incomingPath = QFile::decodeName(incoming.path());
    upgradeCopy(incomingPath, backup);
    {
        const ScratchConnection restored(incomingPath);
        ChangeLog::writeAction(restored.database(), SqlDialect(), account, u"恢复数据"_s,
                               u"从 %1 恢复"_s.arg(QDir::toNativeSeparators(backup)));
    }
    if (QFile::exists(databasePath)) {
        TemporaryFile safety(databasePath, databasePath);
        if (safety.error())
            return safety.error();
        if (const int error = copyBytes(databasePath, safety.path()))
            return error;
        if (const int error = safety.moveTo(safetyCopyName(databasePath, now)))
            return error;
    }
    return incoming.moveTo(databasePath);
}

bool DatabaseCopies::isSameFile(const QString& first, const QString& second)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
