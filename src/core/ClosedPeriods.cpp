/*
 * Reads the ClosedPeriod table and turns an overlap with it into a QirvoError that names the
 * period and who closed it. periods() runs a kept, prepared select through Connection::execKept,
 * ordered newest ClosedEnd first. all() and overlapping() call it with their filters. The refuse
 * helpers find the day or range in question and throw when overlapping() returns a period.
 */
#include "ClosedPeriods.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Always throws; every read or write failure in this file leaves through here.
[[noreturn]] void refuseUnreadable(const QSqlError& cause)
{
    throw QirvoError(u"无法读写结账记录：%1"_s.arg(DescribeDatabaseError(cause)));
}

QList<ClosedPeriod> periods(const QString& where, const QVariantList& params)
{
    // Asked before every save, so kept prepared; read to its end and finished, it holds no read open.
    Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery& rows =
        connection.execKept(connection.dialect().translate(
                                u"select ClosedIndex, ClosedStart, ClosedEnd, ClosedAccount, ClosedTime "
                                u"from ClosedPeriod "_s +
                                where + u" order by ClosedEnd desc"_s),
                            params);
    // execKept hands back the query rather than a success flag, so its error has to be read from
    // lastError.
    if (rows.lastError().isValid())
        refuseUnreadable(rows.lastError());
    QList<ClosedPeriod> found;
    while (rows.next())
        found << ClosedPeriod{rows.value(0).toInt(), ClosedPeriods::dayOf(rows.value(1)),
                              ClosedPeriods::dayOf(rows.value(2)), rows.value(3).toString(),
                              rows.value(4).toString()};
    rows.finish();
    return found;
}

} // namespace

QSqlQuery ClosedPeriods::run(const QString& sql, const QVariantList& params)
{
    Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery statement(connection.database());
    statement.prepare(connection.dialect().translate(sql));
    for (const QVariant& value : params)
        statement.addBindValue(value);
    if (!statement.exec())
        refuseUnreadable(statement.lastError());
    return statement;
}

QDate ClosedPeriods::dayOf(const QVariant& value)
{
    // left(10) keeps the "YYYY-MM-DD" part of a value that also carries a time; an empty or
    // unparsable value gives an invalid QDate.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString ClosedPeriods::range(const QDate& start, const QDate& end)
{
    return u"%1 至 %2"_s.arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate));
}

QString ClosedPeriod::shown() const
{
    return u"%1（%2 于 %3 结账）"_s.arg(ClosedPeriods::range(start, end), account, time);
}

QList<ClosedPeriod> ClosedPeriods::all()
{
    return periods({}, {});
}

std::optional<ClosedPeriod> ClosedPeriods::overlapping(const QDate& start, const QDate& end)
{
    // Two ranges overlap when each starts no later than the other ends. For example, a closed
    // period of days 1–30 and an asked range of days 25–35 give 1 <= 35 and 30 >= 25, so they
    // overlap.
    const QList<ClosedPeriod> found = periods(u"where ClosedStart <= ? and ClosedEnd >= ?"_s, {end, start});
    if (found.isEmpty())
        return std::nullopt;
    // When several periods overlap, the first one, the period with the latest ClosedEnd, is the
    // one reported.
    return found.first();
}

void ClosedPeriods::refuseChangeOfRow(const QString& table, const QString& dateColumn,
                                      const QString& keyColumn, int key)
{
    // When the lookup gives an empty value, dayOf yields an invalid day and refuseChangeOn lets
    // the change through.
    refuseChangeOn(dayOf(LookupFieldValue(table, dateColumn, Condition(keyColumn + u"=?"_s, {key}))));
}

void ClosedPeriods::refuseChangeOn(const QDate& day)
{
    if (!day.isValid())
        return;
    // A single day is checked as the range from that day to itself.
    if (const std::optional<ClosedPeriod> closed = overlapping(day, day))
        throw QirvoError(
            u"%1 在已结账的时间段内：%2。\n结账后这段时间的计件记录和奖惩不能新增、修改或删除。"
            u"如确需修改，请管理员在“工资统计”中反结账。"_s.arg(day.toString(Qt::ISODate), closed->shown()));
}

void ClosedPeriods::refusePayrollOver(const QDate& start, const QDate& end)
{
    if (const std::optional<ClosedPeriod> closed = overlapping(start, end))
        throw QirvoError(
            u"所选时间段 %1 与已结账的时间段重叠：%2。\n已结账的工资不能重新生成；"
            u"如确需重新生成，请管理员在“工资统计”中反结账。"_s.arg(range(start, end), closed->shown()));
}

void ClosedPeriods::refuseChangeOfPayrollRow(int index)
{
    QSqlQuery row = run(u"select payforStartDate, payforEndDate from Payfor where PayforIndex=?"_s, {index});
    // A payroll row that isn't found, or that lacks either date, is not refused here.
    if (!row.next())
        return;
    const QDate start = dayOf(row.value(0));
    const QDate end = dayOf(row.value(1));
    if (!start.isValid() || !end.isValid())
        return;
    // The whole generated range is tested, so a payroll only partly inside a closed period is
    // refused as well.
    if (const std::optional<ClosedPeriod> closed = overlapping(start, end))
        throw QirvoError(
            u"这条工资记录（%1）在已结账的时间段内：%2。\n已结账的工资不能修改、撤销或删除；"
            u"如确需修改，请管理员在“工资统计”中反结账。"_s.arg(range(start, end), closed->shown()));
}
