#include "PasswordRules.h"

#include "ChangeLog.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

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
    try {
        Transaction transaction(ShareDM->ADOConnection1);
        QString failure;
        if (!UpdateTwoFields(u"Parameter"_s, modifyRow(), u"ParameterName"_s, ModifyParameter,
                             u"ParameterValue"_s, password, &failure))
            throw QirvoError(failure);
        // The log says that it changed, never what it is.
        ChangeLog::writeAction(u"修改密码"_s, u"单据修改密码"_s);
        transaction.commit();
    } catch (const QirvoError& failure) {
        throw QirvoError(u"单据修改密码没有设置成功：%1"_s.arg(failure.message()));
    }
}

void PasswordRules::setLoginPassword(const QString& name, const QString& password)
{
    try {
        Transaction transaction(ShareDM->ADOConnection1);
        QString failure;
        if (!UpdateTwoFields(u"Power"_s, account(name), u"PowerName"_s, name, u"PowerKey"_s, password,
                             &failure))
            throw QirvoError(failure);
        ChangeLog::writeAction(u"修改密码"_s, u"登录密码：%1"_s.arg(name));
        transaction.commit();
    } catch (const QirvoError& failure) {
        throw QirvoError(u"登录密码没有设置成功：%1"_s.arg(failure.message()));
    }
}

QString PasswordRules::loginPassword(const QString& name)
{
    return VariantToText(LookupFieldValue(u"Power"_s, u"PowerKey"_s, account(name)));
}
