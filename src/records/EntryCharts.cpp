/*
 * Builds and runs the two summing statements behind the chart window and turns their result rows
 * into ChartBars, with the first column as the label and the second as the amount. The search's
 * clause text is spliced into each statement, and its values are bound when readBars opens the
 * query.
 */
#include "EntryCharts.h"

#include "Connection.h"
#include "Query.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

using namespace Qt::StringLiterals;

namespace {

ChartBars readBars(const QString& sql, const Condition& filter)
{
    Query query(ShareDM->ADOConnection1);
    OpenQuery(query, sql, filter.params);
    ChartBars bars;
    // Rows are read by position, so each statement must put its label first and its sum second.
    for (int row = 0; row < query.recordCount(); ++row) {
        bars.labels << VariantToText(query.value(row, 0));
        bars.amounts << query.value(row, 1).toDouble();
    }
    return bars;
}

} // namespace

// Both sum by the key the entries come in first (the day, the work type's number), so that the
// named groups are formed from a few hundred sums rather than from every entry.
QString AmountByMonthSql(const Condition& filter)
{
    // The connection's dialect turns the day column into a year-month expression, so the grouping
    // is done by the database itself.
    const QString month = ShareDM->ADOConnection1.dialect().yearMonthOf(u"ChartDay"_s);
    // filter.text is placed straight after the join condition, so it must be empty or begin with
    // its own connective.
    return u"select %1 as ChartMonth, round(total(DaySum), 3) as ChartSum from (select RecordRecordDate as "
           u"ChartDay, total(RecordSum) as DaySum from RecordTable,[Counter] where "
           u"RecordCounter=CounterIndex%2 "
           u"group by RecordRecordDate) as Days group by %1 order by ChartMonth"_s.arg(month, filter.text);
}

QString AmountByWorkTypeSql(const Condition& filter)
{
    // The outer query joins the per-counter sums back to [Counter] and groups them by name, so two
    // work types sharing one name become one bar. Equal amounts are ordered by name.
    return u"select CounterName as ChartWorkType, round(total(CounterSum), 3) as ChartSum from (select "
           u"RecordCounter as ChartCounter, total(RecordSum) as CounterSum from RecordTable,[Counter] where "
           u"RecordCounter=CounterIndex%1 group by RecordCounter) as Sums, [Counter] where "
           u"ChartCounter=CounterIndex group by CounterName order by ChartSum desc, ChartWorkType"_s.arg(
               filter.text);
}

ChartBars AmountByMonth(const Condition& filter)
{
    return readBars(AmountByMonthSql(filter), filter);
}

ChartBars AmountByWorkType(const Condition& filter)
{
    return readBars(AmountByWorkTypeSql(filter), filter);
}
