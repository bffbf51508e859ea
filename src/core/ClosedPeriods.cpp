#include "ClosedPeriods.h"

#include "ChangeLog.h"
#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "TableDefinitions.h"
#include "Transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void refuseUnreadable(const QSqlError& cause)
{
    throw QirvoError(u"无法读写结账记录：%1"_s.arg(DescribeDatabaseError(cause)));
}

QSqlQuery run(const QString& sql, const QVariantList& params = {})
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

// A stored day, ISO text on the file or a date on the server; no day for an empty value.
QDate dayOf(const QVariant& value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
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
    if (rows.lastError().isValid())
        refuseUnreadable(rows.lastError());
    QList<ClosedPeriod> found;
    while (rows.next())
        found << ClosedPeriod{rows.value(0).toInt(), dayOf(rows.value(1)), dayOf(rows.value(2)),
                              rows.value(3).toString(), rows.value(4).toString()};
    rows.finish();
    return found;
}

QString range(const QDate& start, const QDate& end)
{
    return u"%1 至 %2"_s.arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate));
}

} // namespace

QString ClosedPeriod::shown() const
{
    return u"%1（%2 于 %3 结账）"_s.arg(range(start, end), account, time);
}

QList<ClosedPeriod> ClosedPeriods::all()
{
    return periods({}, {});
}

std::optional<ClosedPeriod> ClosedPeriods::overlapping(const QDate& start, const QDate& end)
{
    const QList<ClosedPeriod> found = periods(u"where ClosedStart <= ? and ClosedEnd >= ?"_s, {end, start});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void ClosedPeriods::refuseChangeOfRow(const QString& table, const QString& dateColumn,
                                      const QString& keyColumn, int key)
{
    refuseChangeOn(dayOf(LookupFieldValue(table, dateColumn, Condition(keyColumn + u"=?"_s, {key}))));
}

void ClosedPeriods::refuseChangeOn(const QDate& day)
{
    if (!day.isValid())
        return;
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
    if (!row.next())
        return;
    const QDate start = dayOf(row.value(0));
    const QDate end = dayOf(row.value(1));
    if (!start.isValid() || !end.isValid())
        return;
    if (const std::optional<ClosedPeriod> closed = overlapping(start, end))
        throw QirvoError(
            u"这条工资记录（%1）在已结账的时间段内：%2。\n已结账的工资不能修改、撤销或删除；"
            u"如确需修改，请管理员在“工资统计”中反结账。"_s.arg(range(start, end), closed->shown()));
}

QString ClosedPeriods::paidPayrollSql()
{
    return u"select * from PaidPayroll where PaidStart=? order by PaidIndex"_s;
}

ClosedPeriod ClosedPeriods::close(const QDate& start, const QDate& end, const QString& modifyPassword)
{
    if (!start.isValid() || !end.isValid() || start > end)
        throw QirvoError(u"结账的开始日期不能晚于结束日期。"_s);
    Connection& connection = ShareDM->ADOConnection1;
    Transaction transaction(connection);
    // Two administrators closing at once must not both find the range free.
    connection.claim(u"closed periods"_s);
    if (const std::optional<ClosedPeriod> closed = overlapping(start, end))
        throw QirvoError(u"%1 与已结账的时间段重叠：%2。\n结账的时间段不能重叠，未结账。"_s.arg(
            range(start, end), closed->shown()));
    if (connection.server()) {
        QSqlQuery closing = run(u"select qirvo_close_period(?, ?, ?)"_s, {start, end, modifyPassword});
        closing.next();
        const int paidRows = closing.value(0).toInt();
        ClosedPeriod period = *overlapping(start, end);
        period.paidRows = paidRows;
        transaction.commit();
        return period;
    }
    ClosedPeriod period{0, start, end, connection.account(),
                        QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)};
    // The payroll listed now is what the period paid: it is kept as it is and leaves the working
    // list, before the period is closed and nothing of it can be written any more.
    const QString paidColumns = PaidPayrollCopiedColumns().join(u", "_s);
    ChangeLog::setQuiet(connection, true);
    run(u"insert into PaidPayroll (PaidStart, PaidEnd, %1) select ?, ?, %1 from Payfor where "
        u"PayforEnable=True order by PayforIndex"_s.arg(paidColumns),
        {start, end});
    period.paidRows =
        run(u"update Payfor set PayforEnable=False where PayforEnable=True"_s).numRowsAffected();
    ChangeLog::setQuiet(connection, false);
    run(u"insert into ClosedPeriod (ClosedStart, ClosedEnd, ClosedAccount, ClosedTime) values (?, ?, ?, ?)"_s,
        {start, end, period.account, period.time});
    ChangeLog::writeAction(u"结账"_s, u"%1，工资表 %2 名员工"_s.arg(range(start, end)).arg(period.paidRows));
    transaction.commit();
    return period;
}

ClosedPeriod ClosedPeriods::reopenLast(const QString& modifyPassword)
{
    Connection& connection = ShareDM->ADOConnection1;
    Transaction transaction(connection);
    connection.claim(u"closed periods"_s);
    if (connection.server()) {
        QSqlQuery reopening = run(u"select * from qirvo_reopen_last(?)"_s, {modifyPassword});
        reopening.next();
        const ClosedPeriod reopened{reopening.value(0).toInt(),    dayOf(reopening.value(1)),
                                    dayOf(reopening.value(2)),     reopening.value(3).toString(),
                                    reopening.value(4).toString(), reopening.value(5).toInt()};
        transaction.commit();
        return reopened;
    }
    const QList<ClosedPeriod> closed = all();
    if (closed.isEmpty())
        throw QirvoError(u"没有已结账的时间段，无需反结账。"_s);
    ClosedPeriod last = closed.first();
    run(u"delete from ClosedPeriod where ClosedIndex=?"_s, {last.index});
    // The period's paid payroll becomes the working one again, in the rows it was taken from.
    ChangeLog::setQuiet(connection, true);
    run(u"update Payfor set PayforEnable=False where PayforEnable=True"_s);
    QStringList assignments;
    const QStringList rowColumns = PaidPayrollCopiedColumns().mid(1);
    for (const QString& column : rowColumns)
        assignments << u"%1=p.%1"_s.arg(column);
    run(u"update Payfor set PayforEnable=True, %1 from PaidPayroll as p where "
        u"Payfor.PayforIndex=p.PayforIndex "
        u"and p.PaidStart=?"_s.arg(assignments.join(u", "_s)),
        {last.start});
    run(u"insert into Payfor (PayforEnable, %1) select True, %1 from PaidPayroll where PaidStart=? and "
        u"PayforIndex not in (select PayforIndex from Payfor) order by PaidIndex"_s.arg(
            rowColumns.join(u", "_s)),
        {last.start});
    last.paidRows = run(u"delete from PaidPayroll where PaidStart=?"_s, {last.start}).numRowsAffected();
    ChangeLog::setQuiet(connection, false);
    ChangeLog::writeAction(u"反结账"_s,
                           u"%1，工资表 %2 名员工回到当前工资表"_s.arg(last.shown()).arg(last.paidRows));
    transaction.commit();
    return last;
}
