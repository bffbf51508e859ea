#pragma once

#include "Condition.h"

#include <QList>
#include <QStringList>

// The bars of one chart: a label and an amount each.
struct ChartBars
{
    QStringList labels;
    QList<double> amounts;
};

// The piece-work amount of the entries the search filter selects, summed by the database: by month
// (yyyy-MM, oldest first) and by work type (largest first). Throws QirvoError when the database
// refuses.
ChartBars AmountByMonth(const Condition& filter);
ChartBars AmountByWorkType(const Condition& filter);
// Their statements, the filter's values bound.
QString AmountByMonthSql(const Condition& filter);
QString AmountByWorkTypeSql(const Condition& filter);
