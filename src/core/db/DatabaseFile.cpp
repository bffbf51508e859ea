/*
 * Checks a would-be Qirvo database before anything opens it, and builds the operator's messages
 * about it. verify reads only the first 100 bytes. It refuses, in order, a missing path, a
 * non-file, an unreadable file, an Access file, a non-SQLite file, and a SQLite file whose
 * application id differs from QirvoApplicationId. verifyWritable checks the file and then its
 * folder. createFromTemplate makes a first database by copying and renaming. damagedMessage
 * explains a damaged file and lists the safety copies kept beside it.
 */
#include "DatabaseFile.h"

#include "QirvoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int SqliteHeaderSize = 100;
// Offset of the application_id field in the SQLite header, a big-endian 32-bit integer.
constexpr int ApplicationIdOffset = 68;

bool isAccessFile(const QByteArray& head)
{
    // Jet and ACE files name their engine right after the first four bytes.
    const QByteArray engine = head.mid(4, 15);
    // Fifteen bytes are compared from offset 4; a shorter header yields a shorter slice that never
    // matches.
    return engine == "Standard Jet DB" || engine == "Standard ACE DB";
}

// As the running program's user sees it, read-only file systems included.
bool writable(const QString& path)
{
    // AT_EACCESS makes the check use the effective user and group ids rather than the real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

void DatabaseFile::verifyWritable(const QString& path)
{
    const QFileInfo info(path);
    const QString shownFile = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!writable(info.absoluteFilePath()))
        throw QirvoError(u"数据库文件是只读的，本软件不能往里保存记录：\n%1\n"
                         u"请让管理员给这个文件加上写入权限后再启动本软件。"_s.arg(shownFile));
    const QString folder = info.absolutePath();
    // Checked only once the file itself passed, so the operator meets one cause at a time.
    if (!writable(folder))
        throw QirvoError(
            u"数据库文件所在的文件夹不能写入：\n%1\n"
            u"每次保存时本软件都要在这个文件夹里建立一个临时日志文件。"
            u"请让管理员给这个文件夹加上写入权限后再启动本软件。"_s.arg(QDir::toNativeSeparators(folder)));
}

QString DatabaseFile::damagedMessage(const QString& path, const QString& reason)
{
    const QFileInfo info(path);
    QString message = u"数据库文件已损坏，无法使用：\n%1\n（%2）\n\n"
                      u"请用最近的备份恢复数据：关闭本软件，把备份文件复制到数据库所在的文件夹 %3，"
                      u"改名为 Qirvo.mdb，覆盖这个损坏的文件，再启动本软件。"_s.arg(
                          QDir::toNativeSeparators(info.absoluteFilePath()), reason,
                          QDir::toNativeSeparators(info.absolutePath()));
    // A restore and an upgrade keep the database as it was beside it: the newest such copy may be
    // the best one.
    const QStringList safetyCopies =
        QDir(info.absolutePath())
            .entryList({u"Qirvo恢复前备份*.mdb"_s, u"Qirvo升级前备份*.mdb"_s}, QDir::Files, QDir::Time);
    // QDir::Time sorts newest first; a folder without such copies leaves the message as already
    // built.
    if (!safetyCopies.isEmpty())
        message += u"\n这个文件夹中还有恢复或升级数据库前自动保留的副本（最新的在前），也可以这样使用：\n"_s +
                   safetyCopies.join(u'\n');
    return message;
}

void DatabaseFile::verify(const QString& path)
{
    const QString shownPath = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(path);
    if (!info.exists())
        throw QirvoError(u"找不到数据库文件：\n%1\n请确认数据库文件 Qirvo.mdb 在这个位置。"_s.arg(shownPath));
    if (!info.isFile())
        throw QirvoError(u"数据库路径不是一个文件：\n%1"_s.arg(shownPath));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QirvoError(u"无法读取数据库文件：\n%1\n%2"_s.arg(shownPath, file.errorString()));
    const QByteArray head = file.read(SqliteHeaderSize);

    // Checked before the SQLite signature, so an Access file gets its own explanation instead of
    // the generic refusal.
    if (isAccessFile(head))
        throw QirvoError(
            u"数据库文件是 Microsoft Access 格式：\n%1\n"
            u"本软件只能打开 SQLite 格式的 Qirvo 数据库，请换用本软件附带的数据库文件。"_s.arg(shownPath));
    // A file shorter than the 100-byte header is refused here, which also keeps the read at offset
    // 68 inside the data.
    if (head.size() < SqliteHeaderSize || !head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw QirvoError(u"该文件不是数据库文件：\n%1"_s.arg(shownPath));
    const qint32 applicationId = qFromBigEndian<qint32>(head.constData() + ApplicationIdOffset);
    if (applicationId != QirvoApplicationId)
        throw QirvoError(u"该文件不是 Qirvo 计件工资数据库：\n%1"_s.arg(shownPath));
}

void DatabaseFile::createFromTemplate(const QString& templatePath, const QString& path)
{
    const QFileInfo target(path);
    const QString shownPath = QDir::toNativeSeparators(target.absoluteFilePath());
    if (!QFile::exists(templatePath))
        throw QirvoError(
            u"无法建立数据库文件：\n%1\n找不到程序自带的空数据库：\n%2\n请重新安装本软件。"_s.arg(
                shownPath, QDir::toNativeSeparators(templatePath)));
    if (!QDir().mkpath(target.absolutePath()))
        throw QirvoError(
            u"无法建立数据库文件夹：\n%1"_s.arg(QDir::toNativeSeparators(target.absolutePath())));
    // Copied beside the target and renamed into place, so a failure never leaves half a database.
    const QString partial = path + u".part"_s;
    // A leftover from an earlier failed attempt is removed first, because QFile::copy does not
    // overwrite.
    QFile::remove(partial);
    // QFile::rename does not replace an existing file, so a database already at path is never
    // overwritten: the copy is removed and the error thrown instead. The copy is made readable and
    // writable by its owner only.
    if (!QFile::copy(templatePath, partial) ||
        !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner) ||
        !QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw QirvoError(u"无法建立数据库文件：\n%1"_s.arg(shownPath));
    }
}
