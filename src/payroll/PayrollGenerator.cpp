#include "PayrollGenerator.h"

#include "ChangeLog.h"
#include "ClosedPeriods.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "Query.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString VersionName = u"工资表版本"_s;

// The names travel as one JSON array, so that a payroll of thousands of workers stays one bound
// value and a name with a quote is data like any other.
QString namesAsJson(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QSqlQuery prepare(const QString& sql)
{
    Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery statement(connection.database());
    if (!statement.prepare(connection.dialect().translate(sql)))
        throw QirvoError(u"写入工资记录失败：%1"_s.arg(DescribeDatabaseError(statement.lastError())));
    return statement;
}

} // namespace

QString PayrollGenerator::computationSql()
{
    // The zeros are applied after the joins, so a worker without entries, rewards or punishments
    // in the range gets 0 rather than an empty value.
    return uR"(select t1.*,
  ifnull(t2.jjianSum, 0) as jjianSum,
  ifnull(t4.jliSum, 0) as jliSum,
  ifnull(t6.cfaSum, 0) as cfaSum,
  ifnull(t1.UserBase, 0) + ifnull(t2.jjianSum, 0) + ifnull(t4.jliSum, 0) + ifnull(t6.cfaSum, 0) as TotalSum
from (select * from [User] where UserName in (select value from json_each(?))) as t1
left join (select RecordUser, Round(sum(RecordSum), 3) as jjianSum from RecordTable
           where RecordRecordDate between ? and ? group by RecordUser) as t2
  on t1.UserName = t2.RecordUser
left join (select jchengUser, Round(sum(jchengSum), 3) as jliSum from jcheng
           where jchengSum > 0 and jchengDate between ? and ? group by jchengUser) as t4
  on t1.UserName = t4.jchengUser
left join (select jchengUser, Round(sum(jchengSum), 3) as cfaSum from jcheng
           where jchengSum < 0 and jchengDate between ? and ? group by jchengUser) as t6
  on t1.UserName = t6.jchengUser)"_s;
}

QVariantList PayrollGenerator::computationParams(const QStringList& names, const QDate& start,
                                                 const QDate& end)
{
    return {namesAsJson(names), start, end, start, end, start, end};
}

qint64 PayrollGenerator::storedVersion()
{
    return LookupFieldValue(u"Parameter"_s, u"ParameterValue"_s,
                            Condition(u"ParameterName=?"_s, {VersionName}))
        .toLongLong();
}

std::optional<std::pair<QDate, QDate>> PayrollGenerator::storedRange()
{
    Query& range = ShareDM->ADOQueryTemp1;
    OpenQuery(range,
              u"select min(payforStartDate), max(payforEndDate) from Payfor where PayforEnable=True"_s);
    const QDate start = QDate::fromString(VariantToText(range.value(0, 0)).left(10), Qt::ISODate);
    const QDate end = QDate::fromString(VariantToText(range.value(0, 1)).left(10), Qt::ISODate);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return std::pair{start, end};
}

int PayrollGenerator::generate(const QStringList& names, const QDate& start, const QDate& end)
{
    return generateOver(names, start, end, storedVersion()).rows;
}

PayrollGenerator::Written PayrollGenerator::generateOver(const QStringList& names, const QDate& start,
                                                         const QDate& end, qint64 seenVersion)
{
    if (names.isEmpty())
        throw QirvoError(u"没有可计算工资的员工，请先在“员工管理”中录入员工。"_s);
    if (start > end)
        throw QirvoError(u"开始日期不能晚于结束日期，请重新选择时间范围。"_s);

    Transaction transaction(ShareDM->ADOConnection1);
    // One payroll at a time on the database: two workstations generating at once get one whole
    // result each in turn, never a mix of both.
    ShareDM->ADOConnection1.claim(u"payroll"_s);
    ClosedPeriods::refusePayrollOver(start, end);
    // The log holds one line for the generation, not one per row it rewrites.
    ShareDM->ADOConnection1.setLogQuiet(true);
    Written written;
    const qint64 previous = storedVersion();
    written.version = previous + 1;
    written.replacedAnother = previous != seenVersion;
    QString failure;
    if (!UpdateTwoFields(u"Parameter"_s, Condition(u"ParameterName=?"_s, {VersionName}), u"ParameterName"_s,
                         VersionName, u"ParameterValue"_s, QString::number(written.version), &failure))
        throw QirvoError(u"写入工资记录失败：%1"_s.arg(failure));
    Query& stored = ShareDM->ADOQueryTemp2;
    stored.setSql(u"update  payfor set PayforEnable=False"_s);
    stored.execute();

    // The stored rows in the table's order take the new rows in the roster's name order; the rest
    // are appended. Two statements, so a payroll of thousands of workers is not thousands of trips
    // to a server.
    const QString numbered = u"(select row_number() over (order by UserName) as Place, * from ("_s +
                             computationSql() + u") as c) as n"_s;
    const QVariantList params = QVariantList{start, end} + computationParams(names, start, end);
    QSqlQuery overwrite = prepare(
        u"update Payfor set PayforEnable=True, payforUser=n.UserName, payforStartDate=?, payforEndDate=?, "
        u"payforBase=ifnull(n.UserBase, 0) + 0.0, payforjli=n.jliSum, payforcfa=n.cfaSum, "
        u"payforjjian=n.jjianSum, payforSum=n.TotalSum from "_s +
        numbered +
        u", (select row_number() over (order by PayforIndex) as Place, PayforIndex as Stored from Payfor) as "
        u"s "
        u"where n.Place = s.Place and Payfor.PayforIndex = s.Stored"_s);
    QSqlQuery append =
        prepare(u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
                u"payforjli, payforcfa, payforjjian, payforSum) select True, UserName, ?, ?, "
                u"ifnull(UserBase, 0) + 0.0, "
                u"jliSum, cfaSum, jjianSum, TotalSum from "_s +
                numbered + u" where Place > (select count(*) from Payfor) order by Place"_s);
    int rows = 0;
    for (QSqlQuery* write : {&overwrite, &append}) {
        for (int i = 0; i < params.size(); ++i)
            write->bindValue(i, params[i]);
        if (!write->exec())
            throw QirvoError(u"写入工资记录失败：%1"_s.arg(DescribeDatabaseError(write->lastError())));
        rows += write->numRowsAffected();
    }
    ShareDM->ADOConnection1.setLogQuiet(false);
    ChangeLog::writeAction(
        u"生成工资表"_s,
        u"%1 至 %2，%3 名员工"_s.arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate)).arg(rows));
    transaction.commit();
    written.rows = rows;
    return written;
}
