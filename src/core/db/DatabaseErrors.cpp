/*
 * Turns a QSqlError from either SQLite or the PostgreSQL server into a DatabaseFailure, and into
 * words the clerk can act on. Classification looks first for the program's own refusal markers in
 * the error text, then at the server's SQLSTATE or its lost-connection wording, and last at
 * SQLite's numeric result code. DescribeDatabaseError and ThrowDatabaseError build on that
 * classification. The context set through SetFailureContext lets the closed-period and
 * damaged-file messages name the periods and the file.
 */
#include "DatabaseErrors.h"

#include "DatabaseFile.h"
#include "QirvoError.h"
#include "RefusalMarkers.h"

#include <QSqlError>

#include <optional>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

using namespace RefusalMarkers;

namespace {

FailureContext& failureContext()
{
    // One context serves the whole program; SetFailureContext replaces it whole, so a later call
    // drops both callbacks given before.
    static FailureContext context;
    return context;
}

// The server reports five-character SQLSTATE codes; a connection that broke on the way has none,
// only libpq's words.
std::optional<DatabaseFailure> serverFailure(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText() + u' ' + error.driverText();
    // Matched against the database and driver texts joined together, so the words may come from
    // either.
    for (const char16_t* words :
         {u"server closed the connection", u"no connection to the server", u"terminating connection",
          u"could not send data to server", u"could not receive data from server"})
        if (text.contains(QStringView(words), Qt::CaseInsensitive))
            return DatabaseFailure::Lost;
    if (code.size() != 5)
        return std::nullopt;
    // Class 08 is connection exceptions and 57P is operator intervention, such as a server
    // shutting down; both mean the connection is gone.
    if (code.startsWith(u"08"_s) || code.startsWith(u"57P"_s))
        return DatabaseFailure::Lost;
    // Deadlock, serialization failure and lock not available: another session held what was
    // needed, so trying again may succeed.
    if (code == u"40P01" || code == u"40001" || code == u"55P03")
        return DatabaseFailure::Busy;
    if (code == u"53100")
        return DatabaseFailure::Full;
    if (code == u"42501")
        return DatabaseFailure::NotPermitted;
    // Any other five-character code, for example the unique violation 23505, stops here as Other
    // and never reaches the SQLite codes.
    return DatabaseFailure::Other;
}

// What the database's account rules refuse, in a clerk's words.
std::optional<QString> accountRefusal(const QSqlError& error)
{
    static const std::pair<QString, QString> refusals[] = {
        {NotAdministratorMarker, u"只有有管理权限的用户才能做这项操作。"_s},
        {WrongModifyPasswordMarker, u"单据修改密码不对或尚未设定，没有做这项操作。"_s},
        {OwnAccountMarker, u"不能删除正在使用的登录用户（您自己）。"_s},
        {LastAdministratorMarker,
         u"这是最后一个有管理权限的用户，不能删除它或取消它的管理权限，否则再没有人能进入“管理设置”。"_s},
        {AccountExistsMarker, u"已有同名的登录用户。"_s},
        {NoSuchAccountMarker, u"没有这个登录用户，它可能已被另一台电脑删除。"_s},
        {NameTakenMarker, u"这个名字已被数据库服务器自己的账户使用，请换一个用户名。"_s},
        {NothingClosedMarker, u"没有已结账的时间段，无需反结账。"_s},
    };
    // The first marker found in the text wins, so the order of this table decides when a text
    // carries two.
    for (const auto& [marker, refusal] : refusals)
        if (error.text().contains(marker))
            return refusal;
    return std::nullopt;
}

QString closedPeriodRefusal()
{
    QString refusal = u"这条记录的日期在已结账的时间段内，不能新增、修改或删除。"
                      u"如确需修改，请管理员在“工资统计”中反结账。"_s;
    // The periods are named when they can be read; a server transaction the refusal aborted
    // cannot read them, and the refusal stands without them.
    if (!failureContext().closedPeriods)
        return refusal;
    try {
        // Only the first three periods are shown, and a read that throws QirvoError is swallowed
        // so the refusal still comes out.
        const QStringList shown = failureContext().closedPeriods();
        if (!shown.isEmpty())
            refusal += u"\n已结账的时间段：\n"_s + shown.mid(0, 3).join(u'\n');
    } catch (const QirvoError&) {
    }
    return refusal;
}

} // namespace

void SetFailureContext(FailureContext context)
{
    failureContext() = std::move(context);
}

DatabaseFailure ClassifyDatabaseError(const QSqlError& error)
{
    // Markers come first, so the program's own refusals win over whatever code the same error
    // carries.
    if (error.text().contains(ClosedPeriodMarker))
        return DatabaseFailure::ClosedPeriod;
    if (error.text().contains(WorkerHasWorkMarker))
        return DatabaseFailure::WorkerHasWork;
    if (error.text().contains(WorkTypeInUseMarker))
        return DatabaseFailure::WorkTypeInUse;
    if (accountRefusal(error))
        return DatabaseFailure::AccountRule;
    if (const std::optional<DatabaseFailure> onServer = serverFailure(error))
        return *onServer;
    bool numeric = false;
    // The driver reports SQLite's extended result code; its low byte is the primary code.
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (!numeric)
        return DatabaseFailure::Other;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DatabaseFailure::ReadOnly;
    case SQLITE_FULL:
        return DatabaseFailure::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DatabaseFailure::Damaged;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return DatabaseFailure::Io;
    default:
        return DatabaseFailure::Other;
    }
}

void ThrowDatabaseError(const QString& failedAction, const QSqlError& error)
{
    // A damaged file gets its own exception type, without the action's name, so callers can tell
    // it apart from an ordinary failure.
    if (ClassifyDatabaseError(error) == DatabaseFailure::Damaged)
        throw DamagedDatabaseError(DescribeDatabaseError(error));
    throw QirvoError(u"%1：%2"_s.arg(failedAction, DescribeDatabaseError(error)));
}

QString DescribeDatabaseError(const QSqlError& error)
{
    // Uses the database's own text when there is one, and otherwise the whole text Qt composed.
    const QString original = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    QString meaning;
    // Refusals the clerk can act on return their words alone. Technical failures return the
    // meaning with the original text in parentheses on a second line. Other returns the original
    // text unchanged.
    switch (ClassifyDatabaseError(error)) {
    case DatabaseFailure::Busy:
        meaning = u"数据库正被另一个窗口或程序写入，请稍等片刻后再试一次。"_s;
        break;
    case DatabaseFailure::ReadOnly:
        meaning = u"没有写入数据库文件的权限（文件或它所在的文件夹是只读的），请让管理员加上写入权限。"_s;
        break;
    case DatabaseFailure::Full:
        meaning = u"磁盘已满，数据没有写入。请腾出磁盘空间后再试一次。"_s;
        break;
    case DatabaseFailure::Damaged:
        // The start-up's words: which file, and how to put a backup in its place.
        if (const QString file = failureContext().databaseFile ? failureContext().databaseFile() : QString();
            !file.isEmpty())
            return DatabaseFile::damagedMessage(file, original);
        meaning = u"数据库文件已损坏。请用最近的备份恢复数据。"_s;
        break;
    case DatabaseFailure::Io:
        meaning = u"读写数据库文件时出错，请检查磁盘或网络连接后再试一次。"_s;
        break;
    case DatabaseFailure::Lost:
        meaning = u"与数据库服务器的连接已中断（服务器重新启动或网络断开），刚才的操作没有完成。"
                  u"已保存的数据不受影响；本软件会重新连接，请稍后再操作一次。"_s;
        break;
    case DatabaseFailure::ClosedPeriod:
        return closedPeriodRefusal();
    case DatabaseFailure::WorkerHasWork:
        return u"这名员工还有不在已结账时间段内的计件记录或奖惩，删除后这些工资将无人领取，不能删除。"_s;
    case DatabaseFailure::WorkTypeInUse:
        return u"这个工种已有计件记录使用，不能删除。"_s;
    case DatabaseFailure::AccountRule:
        return *accountRefusal(error);
    case DatabaseFailure::NotPermitted:
        meaning = u"您的登录用户没有这项操作的权限，数据库服务器拒绝了它。"_s;
        break;
    case DatabaseFailure::Other:
        return original;
    }
    return u"%1\n（%2）"_s.arg(meaning, original);
}
