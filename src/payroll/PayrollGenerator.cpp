#include "PayrollGenerator.h"

#include "ChangeLog.h"
#include "ChangeLogSchema.h"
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

// A stored row of a range a closed period covers stays as it is: no generation takes it over.
const QString FrozenRow =
    ChangeLogSchema::closedOverlaps(u"Payfor.payforStartDate"_s, u"Payfor.payforEndDate"_s);

// The names travel as one JSON array, so that a payroll of thousands of workers stays one bound
// value and a name with a quote is data like any other.
QString namesAsJson(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

int scalarCount(const QString& sql)
{
    QSqlQuery count(ShareDM->ADOConnection1.database());
    if (!count.exec(sql) || !count.next())
        throw QirvoError(u"写入工资记录失败：%1"_s.arg(DescribeDatabaseError(count.lastError())));
    return count.value(0).toInt();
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
    Written written;
    const qint64 previous = storedVersion();
    written.version = previous + 1;
    written.replacedAnother = previous != seenVersion;
    QString failure;
    if (!UpdateTwoFields(u"Parameter"_s, Condition(u"ParameterName=?"_s, {VersionName}), u"ParameterName"_s,
                         VersionName, u"ParameterValue"_s, QString::number(written.version), &failure))
        throw QirvoError(u"写入工资记录失败：%1"_s.arg(failure));
    // The new rows are computed once, numbered in the roster's name order, into a temporary table
    // of the payroll's columns together with the stored row each takes (the stored rows in the
    // table's order); the stored rows left over are set aside and the rest appended. A handful of
    // statements, so a payroll of thousands of workers is not thousands of trips to a server.
    const QVariantList range{start, end};
    const std::pair<QString, QVariantList> steps[] = {
        {u"create temp table PayrollRows as select *, PayforIndex as Stored from Payfor where 0=1"_s, {}},
        {u"insert into PayrollRows (PayforIndex, Stored, payforUser, payforBase, payforjli, payforcfa, "
         u"payforjjian, payforSum) select n.Place, s.Stored, n.UserName, ifnull(n.UserBase, 0) + 0.0, "
         u"n.jliSum, "
         u"n.cfaSum, n.jjianSum, n.TotalSum from (select row_number() over (order by UserName) as Place, * from ("_s +
             computationSql() +
             u") as c) as n left join (select row_number() over (order by PayforIndex) as Place, PayforIndex "
             u"as Stored from Payfor where not "_s +
             FrozenRow + u") as s on s.Place = n.Place"_s,
         computationParams(names, start, end)},
        {u"update Payfor set PayforEnable=True, payforUser=n.payforUser, payforStartDate=?, payforEndDate=?, "
         u"payforBase=n.payforBase, payforjli=n.payforjli, payforcfa=n.payforcfa, payforjjian=n.payforjjian, "
         u"payforSum=n.payforSum from PayrollRows as n where Payfor.PayforIndex = n.Stored"_s,
         range},
        {u"update Payfor set PayforEnable=False where PayforEnable=True and not "_s + FrozenRow +
             u" and PayforIndex not in (select Stored from PayrollRows where Stored is not null)"_s,
         {}},
        {u"insert into Payfor (PayforEnable, payforUser, payforStartDate, payforEndDate, payforBase, "
         u"payforjli, "
         u"payforcfa, payforjjian, payforSum) select True, payforUser, ?, ?, payforBase, payforjli, "
         u"payforcfa, "
         u"payforjjian, payforSum from PayrollRows where Stored is null order by PayforIndex"_s,
         range},
    };
    // The first two steps only compute; the log line goes before the rows are written.
    constexpr size_t firstWrite = 2;
    int rows = 0;
    for (size_t step = 0; step < std::size(steps); ++step) {
        const auto& [sql, params] = steps[step];
        if (step == firstWrite) {
            // The log holds one line for the generation, not one per row it rewrites.
            rows = scalarCount(u"select count(*) from PayrollRows"_s);
            ChangeLog::logPayrollQuietly(
                ShareDM->ADOConnection1, u"生成工资表"_s,
                u"%1 至 %2，%3 名员工"_s.arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate))
                    .arg(rows));
        }
        QSqlQuery write(ShareDM->ADOConnection1.database());
        const QString translated = ShareDM->ADOConnection1.dialect().translate(sql);
        // The server prepares no schema statement; the one without values goes as it is.
        bool done = params.isEmpty() ? write.exec(translated) : write.prepare(translated);
        for (int i = 0; done && i < params.size(); ++i)
            write.bindValue(i, params[i]);
        if (done && !params.isEmpty())
            done = write.exec();
        if (!done)
            throw QirvoError(u"写入工资记录失败：%1"_s.arg(DescribeDatabaseError(write.lastError())));
    }
    QSqlQuery drop(ShareDM->ADOConnection1.database());
    if (!drop.exec(u"drop table PayrollRows"_s))
        throw QirvoError(u"写入工资记录失败：%1"_s.arg(DescribeDatabaseError(drop.lastError())));
    ChangeLog::setQuiet(ShareDM->ADOConnection1, false);
    transaction.commit();
    written.rows = rows;
    return written;
}
