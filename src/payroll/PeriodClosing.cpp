/*
 * Closes a pay period and reopens the newest one, each inside one transaction that first claims
 * "closed periods" on the shared connection. On a server connection the whole step runs in a
 * database function and only its result is read back. On the file, the steps run here as separate
 * statements. Closing copies the enabled Payfor rows into PaidPayroll and disables them; reopening
 * copies them back and deletes them from PaidPayroll. A throw before commit() leaves the
 * transaction uncommitted.
 */
#include "PeriodClosing.h"

#include "ChangeLog.h"
#include "Connection.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "TableDefinitions.h"
#include "Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

QString PeriodClosing::paidPayrollSql()
{
    return u"select * from PaidPayroll where PaidStart=? order by PaidIndex"_s;
}

ClosedPeriod PeriodClosing::close(const QDate& start, const QDate& end, const QString& modifyPassword)
{
    // An invalid date is refused like a start after the end. A single day, with start equal to
    // end, is allowed.
    if (!start.isValid() || !end.isValid() || start > end)
        throw QirvoError(u"结账的开始日期不能晚于结束日期。"_s);
    Connection& connection = ShareDM->ADOConnection1;
    Transaction transaction(connection);
    // Two administrators closing at once must not both find the range free.
    connection.claim(u"closed periods"_s);
    if (const std::optional<ClosedPeriod> closed = ClosedPeriods::overlapping(start, end))
        throw QirvoError(u"%1 与已结账的时间段重叠：%2。\n结账的时间段不能重叠，未结账。"_s.arg(
            ClosedPeriods::range(start, end), closed->shown()));
    // The database function does the copying and checks the password; only the paid row count
    // comes back, and the period it stored is read back through overlapping().
    if (connection.server()) {
        QSqlQuery closing =
            ClosedPeriods::run(u"select qirvo_close_period(?, ?, ?)"_s, {start, end, modifyPassword});
        closing.next();
        const int paidRows = closing.value(0).toInt();
        ClosedPeriod period = *ClosedPeriods::overlapping(start, end);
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
    // The copy must come before the update below, which disables the same rows. PaidStart and
    // PaidEnd tag each copied row with the period, and rows are copied in PayforIndex order.
    ClosedPeriods::run(u"insert into PaidPayroll (PaidStart, PaidEnd, %1) select ?, ?, %1 from Payfor where "
                       u"PayforEnable=True order by PayforIndex"_s.arg(paidColumns),
                       {start, end});
    // The rows disabled here are the ones just copied, so their count is the period's paidRows: 12
    // enabled rows give paidRows 12.
    period.paidRows = ClosedPeriods::run(u"update Payfor set PayforEnable=False where PayforEnable=True"_s)
                          .numRowsAffected();
    ChangeLog::setQuiet(connection, false);
    ClosedPeriods::run(
        u"insert into ClosedPeriod (ClosedStart, ClosedEnd, ClosedAccount, ClosedTime) values (?, ?, ?, ?)"_s,
        {start, end, period.account, period.time});
    ChangeLog::writeAction(
        u"结账"_s, u"%1，工资表 %2 名员工"_s.arg(ClosedPeriods::range(start, end)).arg(period.paidRows));
    transaction.commit();
    return period;
}

ClosedPeriod PeriodClosing::reopenLast(const QString& modifyPassword)
{
    Connection& connection = ShareDM->ADOConnection1;
    Transaction transaction(connection);
    connection.claim(u"closed periods"_s);
    if (connection.server()) {
        QSqlQuery reopening = ClosedPeriods::run(u"select * from qirvo_reopen_last(?)"_s, {modifyPassword});
        reopening.next();
        const ClosedPeriod reopened{reopening.value(0).toInt(),
                                    ClosedPeriods::dayOf(reopening.value(1)),
                                    ClosedPeriods::dayOf(reopening.value(2)),
                                    reopening.value(3).toString(),
                                    reopening.value(4).toString(),
                                    reopening.value(5).toInt()};
        transaction.commit();
        return reopened;
    }
    const QList<ClosedPeriod> closed = ClosedPeriods::all();
    if (closed.isEmpty())
        throw QirvoError(u"没有已结账的时间段，无需反结账。"_s);
    // The first period that all() returns is the one reopened; its row is deleted before the
    // payroll moves back.
    ClosedPeriod last = closed.first();
    ClosedPeriods::run(u"delete from ClosedPeriod where ClosedIndex=?"_s, {last.index});
    // The period's paid payroll becomes the working one again, in the rows it was taken from.
    ChangeLog::setQuiet(connection, true);
    // Whatever is listed now is disabled first, so that after the steps below only the paid
    // payroll is enabled.
    ClosedPeriods::run(u"update Payfor set PayforEnable=False where PayforEnable=True"_s);
    QStringList assignments;
    // mid(1) leaves the first copied column out of both the assignments and the insert's column
    // list; each assignment reads as column=p.column.
    const QStringList rowColumns = PaidPayrollCopiedColumns().mid(1);
    for (const QString& column : rowColumns)
        assignments << u"%1=p.%1"_s.arg(column);
    ClosedPeriods::run(u"update Payfor set PayforEnable=True, %1 from PaidPayroll as p where "
                       u"Payfor.PayforIndex=p.PayforIndex "
                       u"and p.PaidStart=?"_s.arg(assignments.join(u", "_s)),
                       {last.start});
    // Paid rows whose PayforIndex no longer exists in Payfor are inserted as new enabled rows: of
    // 12 paid rows with 10 still present, 10 are updated above and 2 are inserted here.
    ClosedPeriods::run(
        u"insert into Payfor (PayforEnable, %1) select True, %1 from PaidPayroll where PaidStart=? and "
        u"PayforIndex not in (select PayforIndex from Payfor) order by PaidIndex"_s.arg(
            rowColumns.join(u", "_s)),
        {last.start});
    // The PaidPayroll rows are deleted last, after both copies back have read them; their count is
    // reported as paidRows.
    last.paidRows =
        ClosedPeriods::run(u"delete from PaidPayroll where PaidStart=?"_s, {last.start}).numRowsAffected();
    ChangeLog::setQuiet(connection, false);
    ChangeLog::writeAction(u"反结账"_s,
                           u"%1，工资表 %2 名员工回到当前工资表"_s.arg(last.shown()).arg(last.paidRows));
    transaction.commit();
    return last;
}
