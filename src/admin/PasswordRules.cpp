/*
 * Answers and sets the document-modify password, kept in one of two places. On a server it is
 * reached through server functions called by select; on the file it lives in the Parameter row
 * named 修改. onServer decides which place on every call. A server never hands the password back, so
 * it checks the password itself and nothing is shown for it. Setting runs in a transaction, writes
 * a log line on the file only, and rethrows any failure with NotSet in front.
 */
#include "PasswordRules.h"

#include "ChangeLog.h"
#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString ModifyParameter = u"修改"_s;
const QString NotSet = u"单据修改密码没有设置成功"_s;

Condition modifyRow()
{
    return Condition(u"ParameterName=?"_s, {ModifyParameter});
}

bool onServer()
{
    return ShareDM->ADOConnection1.server().has_value();
}

QString storedOnFile()
{
    return VariantToText(LookupFieldValue(u"Parameter"_s, u"ParameterValue"_s, modifyRow()));
}

// A function of the server's that answers about the password.
bool askServer(const QString& function, const QVariantList& values)
{
    QSqlQuery answer(ShareDM->ADOConnection1.database());
    answer.prepare(u"select %1"_s.arg(function));
    for (const QVariant& value : values)
        answer.addBindValue(value);
    if (!answer.exec() || !answer.next())
        ThrowDatabaseError(u"无法读取单据修改密码"_s, answer.lastError());
    return answer.value(0).toBool();
}

} // namespace

bool PasswordRules::modifyPasswordIsSet()
{
    // On the file an empty stored value counts as not set, so setting an empty password removes
    // it.
    return onServer() ? askServer(u"qirvo_modify_password_is_set()"_s, {}) : !storedOnFile().isEmpty();
}

bool PasswordRules::modifyPasswordMatches(const QString& typed)
{
    return onServer() ? askServer(u"qirvo_modify_password_matches(?)"_s, {typed}) : storedOnFile() == typed;
}

QString PasswordRules::shownModifyPassword()
{
    return onServer() ? QString() : storedOnFile();
}

void PasswordRules::setModifyPassword(const QString& password)
{
    try {
        Transaction transaction(ShareDM->ADOConnection1);
        if (onServer()) {
            QSqlQuery set(ShareDM->ADOConnection1.database());
            set.prepare(u"select qirvo_set_modify_password(?)"_s);
            set.addBindValue(password);
            if (!set.exec())
                throw QirvoError(DescribeDatabaseError(set.lastError()));
        } else {
            QString failure;
            if (!UpdateTwoFields(u"Parameter"_s, modifyRow(), u"ParameterName"_s, ModifyParameter,
                                 u"ParameterValue"_s, password, &failure))
                throw QirvoError(failure);
            // The log says that it changed, never what it is.
            ChangeLog::writeAction(u"修改密码"_s, u"单据修改密码"_s);
        }
        // Reached only after the write, and on the file its log line, succeeded, so both are
        // committed as one.
        transaction.commit();
    } catch (const QirvoError& failure) {
        throw QirvoError(u"%1：%2"_s.arg(NotSet, failure.message()));
    }
}
