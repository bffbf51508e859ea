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
    for (int row = 0; row < query.recordCount(); ++row) {
        bars.labels << VariantToText(query.value(row, 0));
        bars.amounts << query.value(row, 1).toDouble();
    }
    return bars;
}

} // namespace

QString AmountByMonthSql(const Condition& filter)
{
    const QString month = ShareDM->ADOConnection1.dialect().yearMonthOf(u"RecordRecordDate"_s);
    return u"select %1 as ChartMonth, round(total(RecordSum), 3) as ChartSum from RecordTable,[Counter] "
           u"where RecordCounter=CounterIndex%2 group by %1 order by ChartMonth"_s.arg(month, filter.text);
}

QString AmountByWorkTypeSql(const Condition& filter)
{
    return u"select CounterName as ChartWorkType, round(total(RecordSum), 3) as ChartSum from "
           u"RecordTable,[Counter] where RecordCounter=CounterIndex%1 group by CounterName "
           u"order by ChartSum desc, ChartWorkType"_s.arg(filter.text);
}

ChartBars AmountByMonth(const Condition& filter)
{
    return readBars(AmountByMonthSql(filter), filter);
}

ChartBars AmountByWorkType(const Condition& filter)
{
    return readBars(AmountByWorkTypeSql(filter), filter);
}
