#include "PasswordRules.h"

#include "ChangeLog.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString ModifyParameter = u"修改"_s;

Condition modifyRow()
{
    return Condition(u"ParameterName=?"_s, {ModifyParameter});
}

Condition account(const QString& name)
{
    return Condition(u"PowerName=?"_s, {name});
}

// Writes a password and its log line in one transaction (the log says that it changed, never what
// it is); any failure, the transaction's own included, says which password was not set.
void writePassword(const QString& which, const QString& logged, const std::function<bool(QString*)>& write)
{
    try {
        Transaction transaction(ShareDM->ADOConnection1);
        QString failure;
        if (!write(&failure))
            throw QirvoError(failure);
        ChangeLog::writeAction(u"修改密码"_s, logged);
        transaction.commit();
    } catch (const QirvoError& failure) {
        throw QirvoError(u"%1没有设置成功：%2"_s.arg(which, failure.message()));
    }
}

} // namespace

QString PasswordRules::modifyPassword()
{
    return VariantToText(LookupFieldValue(u"Parameter"_s, u"ParameterValue"_s, modifyRow()));
}

bool PasswordRules::modifyPasswordMatches(const QString& typed)
{
    return modifyPassword() == typed;
}

void PasswordRules::setModifyPassword(const QString& password)
{
    writePassword(u"单据修改密码"_s, u"单据修改密码"_s, [&](QString* failure) {
        return UpdateTwoFields(u"Parameter"_s, modifyRow(), u"ParameterName"_s, ModifyParameter,
                               u"ParameterValue"_s, password, failure);
    });
}

void PasswordRules::setLoginPassword(const QString& name, const QString& password)
{
    writePassword(u"登录密码"_s, u"登录密码：%1"_s.arg(name), [&](QString* failure) {
        return UpdateTwoFields(u"Power"_s, account(name), u"PowerName"_s, name, u"PowerKey"_s, password,
                               failure);
    });
}

QString PasswordRules::loginPassword(const QString& name)
{
    return VariantToText(LookupFieldValue(u"Power"_s, u"PowerKey"_s, account(name)));
}
