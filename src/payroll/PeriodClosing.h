#pragma once

#include "ClosedPeriods.h"

#include <QDate>
#include <QString>

// Closing a pay period and reopening the last one, with the payroll each keeps or gives back.
class PeriodClosing
{
public:
    // Closes the range for the connection's account and logs it, in one transaction: the payroll
    // listed is kept as the period's paid payroll and leaves the working list. Throws QirvoError,
    // closing nothing, for an empty range or one overlapping a closed period. A server checks the
    // modification password and the account's right itself; on the file the program's question
    // before has checked it.
    static ClosedPeriod close(const QDate& start, const QDate& end, const QString& modifyPassword);
    // Reopens the newest closed period and logs it: its paid payroll becomes the working one again
    // in place of what was listed. Throws QirvoError when none is closed.
    static ClosedPeriod reopenLast(const QString& modifyPassword);
    // The paid payroll of a closed period, the period's start bound; the columns of Payfor.
    static QString paidPayrollSql();
};
