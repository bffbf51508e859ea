/*
 * Adds, removes and changes login accounts and reads back a stored password. On a server each
 * change is one call to a qirvo_ function, with the password sent as a verifier computed here. On
 * the file the Power table is edited inside a Transaction, and each change writes a ChangeLog line
 * before commit. The public methods run each step through saying, so any QirvoError comes back
 * prefixed with what was not done. run is the shared statement helper that turns database errors
 * into QirvoError.
 */
#include "AccountStore.h"

#include "Accounts.h"
#include "ChangeLog.h"
#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A role's name on the server is at most 63 bytes; the file keeps to the same, so a backup of
// either restores into the other.
constexpr int LongestName = 63;

// A server is in use exactly when the connection's server() holds a value.
bool onServer()
{
    return ShareDM->ADOConnection1.server().has_value();
}

// Checks run in order: blank, then edge spaces, then byte length, then control characters. The
// limit counts UTF-8 bytes, so 21 Chinese characters of three bytes fit and 22, at 66 bytes, are
// refused.
void refuseUnusableName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw QirvoError(u"请输入用户名。"_s);
    if (name != name.trimmed())
        throw QirvoError(u"用户名的开头和结尾不能有空格。"_s);
    if (name.toUtf8().size() > LongestName)
        throw QirvoError(u"用户名太长：最多 21 个汉字或 63 个字母。"_s);
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            throw QirvoError(u"用户名中不能有控制字符。"_s);
}

// Values bind to the ? marks in order. The executed query is returned so callers can read its rows
// or numRowsAffected.
QSqlQuery run(const QString& sql, const QVariantList& values)
{
    QSqlQuery statement(ShareDM->ADOConnection1.database());
    statement.prepare(sql);
    for (const QVariant& value : values)
        statement.addBindValue(value);
    if (!statement.exec())
        throw QirvoError(DescribeDatabaseError(statement.lastError()));
    return statement;
}

// Every failure of a change, the transaction's own included, says what was not done.
void saying(const QString& failure, const std::function<void()>& change)
{
    try {
        change();
    } catch (const QirvoError& error) {
        throw QirvoError(u"%1：%2"_s.arg(failure, error.message()));
    }
}

// What the server stores for the password, made here, so that the password itself never travels
// in a statement the server might write to its log.
QVariant serverVerifier(const QString& account, const QString& password)
{
    // An empty password gives a null string value instead of a verifier.
    if (password.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const QVariant handle = ShareDM->ADOConnection1.database().driver()->handle();
    // The driver's handle is libpq's connection, named by the struct behind the typedef.
    const QByteArray kind = handle.typeName();
    // Any handle type other than these two spellings is treated as no connection.
    PGconn* const connection =
        kind == "pg_conn*" || kind == "PGconn*" ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
    if (!connection)
        throw QirvoError(u"无法处理登录密码：没有与数据库服务器的连接。"_s);
    // The account name is the user name the SCRAM-SHA-256 verifier is built for. libpq allocates
    // the result, so it is copied into a QString before PQfreemem.
    char* const verifier = PQencryptPasswordConn(connection, password.toUtf8().constData(),
                                                 account.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        throw QirvoError(u"无法处理登录密码：%1"_s.arg(QString::fromUtf8(PQerrorMessage(connection))));
    const QString text = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return text;
}

QString shownRight(bool manages)
{
    return manages ? u"有管理权限"_s : u"无管理权限"_s;
}

void addAccount(const QString& name, const QString& password, bool manages)
{
    refuseUnusableName(name);
    if (onServer()) {
        // Only adding on the server refuses an empty password; changing passes a null verifier
        // instead.
        if (password.isEmpty())
            throw QirvoError(u"服务器上的登录密码不能为空。"_s);
        run(u"select qirvo_add_account(?, ?, ?)"_s, {name, manages, serverVerifier(name, password)});
        return;
    }
    // The check, the insert and the log line commit together, and a throw before commit() leaves
    // the commit undone.
    Transaction transaction(ShareDM->ADOConnection1);
    QSqlQuery existing = run(u"select count(*) from Power where PowerName = ?"_s, {name});
    if (existing.next() && existing.value(0).toInt() > 0)
        throw QirvoError(u"已有同名的登录用户。"_s);
    // On the file the password goes into PowerKey as typed, and the right becomes 1 or 0 in
    // PowerSet.
    run(u"insert into Power (PowerName, PowerKey, PowerSet) values (?, ?, ?)"_s,
        {name, password, manages ? 1 : 0});
    ChangeLog::writeAction(u"添加用户"_s, u"%1（%2）"_s.arg(name, shownRight(manages)));
    transaction.commit();
}

void removeAccount(const QString& name)
{
    if (onServer()) {
        run(u"select qirvo_remove_account(?)"_s, {name});
        return;
    }
    Transaction transaction(ShareDM->ADOConnection1);
    // No affected row means the name is no longer there.
    if (run(u"delete from Power where PowerName = ?"_s, {name}).numRowsAffected() == 0)
        throw QirvoError(u"没有这个登录用户，它可能已被另一个窗口删除。"_s);
    ChangeLog::writeAction(u"删除用户"_s, name);
    transaction.commit();
}

void changeAccount(const QString& name, bool manages, const QString& password)
{
    if (onServer()) {
        run(u"select qirvo_change_account(?, ?, ?)"_s, {name, manages, serverVerifier(name, password)});
        return;
    }
    Transaction transaction(ShareDM->ADOConnection1);
    // If a name occurs more than once, the earliest row by rowid is compared, but the updates
    // below touch every row with that name.
    QSqlQuery stored =
        run(u"select PowerSet, PowerKey from Power where PowerName = ? order by rowid limit 1"_s, {name});
    if (!stored.next())
        throw QirvoError(u"没有这个登录用户，它可能已被另一个窗口删除。"_s);
    const bool managed = stored.value(0).toBool();
    const QString storedPassword = VariantToText(stored.value(1));
    // Ends the select before the updates run on the same connection.
    stored.finish();
    // Each part is updated and logged only when it differs, so with nothing changed the commit
    // writes nothing.
    if (managed != manages) {
        run(u"update Power set PowerSet = ? where PowerName = ?"_s, {manages ? 1 : 0, name});
        ChangeLog::writeAction(u"修改用户"_s, u"%1：%2"_s.arg(name, shownRight(manages)));
    }
    if (storedPassword != password) {
        run(u"update Power set PowerKey = ? where PowerName = ?"_s, {password, name});
        ChangeLog::writeAction(u"修改密码"_s, u"登录密码：%1"_s.arg(name));
    }
    transaction.commit();
}

} // namespace

void AccountStore::add(const QString& name, const QString& password, bool manages)
{
    saying(u"没有添加用户“%1”"_s.arg(name), [&] { addAccount(name, password, manages); });
}

void AccountStore::remove(const QString& name)
{
    saying(u"没有删除用户“%1”"_s.arg(name), [&] { removeAccount(name); });
}

void AccountStore::change(const QString& name, bool manages, const QString& password)
{
    saying(u"用户“%1”没有设置成功"_s.arg(name), [&] { changeAccount(name, manages, password); });
}

QString AccountStore::shownPassword(const QString& name)
{
    // Returns an empty string when passwords are not readable, without querying Power.
    if (!Accounts::passwordsReadable())
        return {};
    return VariantToText(LookupFieldValue(u"Power"_s, u"PowerKey"_s, Condition(u"PowerName=?"_s, {name})));
}
