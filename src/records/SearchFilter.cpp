/*
 * Turns the search form's choices into parameterised SQL clauses and matching wording, and builds
 * the entry-list statements that splice those clauses in. BuildFilter and DescribeChoices check
 * the same four choices in the same order, so the condition and its description always cover the
 * same choices. Each clause starts with " and ", so it can follow a statement's own join
 * condition.
 */
#include "SearchFilter.h"

#include "Connection.h"
#include "ShareDM.h"

using namespace Qt::StringLiterals;

// Each choice adds at most one clause with its bound values. A worker or work type equal to
// AllChoice, an empty serial and an unchecked range add nothing, so with every choice left open
// the condition stays empty and selects all entries. Example: worker 张三 with the range on gives
// two clauses, binding 张三, then start and end.
Condition BuildFilter(const SearchChoices& choices)
{
    Condition filter;
    if (choices.worker != AllChoice)
        filter.append(u" and "_s + ShareDM->ADOConnection1.dialect().inEntryNamesContaining(u"RecordUser"_s),
                      {choices.worker});
    // between includes both ends, so a one-day range has start equal to end. A start later than
    // the end selects nothing.
    if (choices.dateRange)
        filter.append(u" and RecordRecordDate between ? and ?"_s, {choices.start, choices.end});
    if (!choices.serial.isEmpty())
        filter.append(u" and InStr(RecordSerial,?)>0"_s, {choices.serial});
    if (choices.workType != AllChoice)
        filter.append(u" and InStr(CounterName,?)>0"_s, {choices.workType});
    return filter;
}

QString DescribeChoices(const SearchChoices& choices)
{
    QStringList parts;
    if (choices.worker != AllChoice)
        parts << u"员工姓名含“%1”"_s.arg(choices.worker);
    if (choices.dateRange)
        parts << u"%1 至 %2"_s.arg(choices.start.toString(Qt::ISODate), choices.end.toString(Qt::ISODate));
    if (!choices.serial.isEmpty())
        parts << u"单据编号含“%1”"_s.arg(choices.serial);
    if (choices.workType != AllChoice)
        parts << u"工种名称含“%1”"_s.arg(choices.workType);
    // With no choice set the text reads 全部计件记录. Otherwise the parts follow 查找条件： joined by
    // full-width semicolons, e.g. 查找条件：员工姓名含“张三”；2026-12-01 至 2026-12-31.
    return parts.isEmpty() ? u"全部计件记录"_s : u"查找条件："_s + parts.join(u"；"_s);
}

QString DayListSql()
{
    return u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex and RecordRecordDate=?"_s;
}

QString SearchResultSql(const Condition& filter)
{
    // The filter follows the join condition, and the date order lists each selected entry from the
    // earliest day on.
    return u"Select * from RecordTable,[Counter] where RecordCounter=CounterIndex"_s + filter.text +
           u" Order By RecordRecordDate"_s;
}

QString StatisticsSql(const Condition& filter)
{
    // Walking the worker index, which holds every column summed, groups the rows without a sort; left
    // to itself the planner would take the date index and sort a year's entries by worker.
    return u"Select * from (SELECT RecordUser, Sum(RecordNumber) AS TotalNumber, Sum(RecordSum) AS TotalSum "
           u"FROM RecordTable indexed by RecordByUserDateCovered,[Counter] where RecordCounter=CounterIndex "
           u"%1 GROUP BY RecordUser) as t1 left "
           u"join "
           u"(Select * from [User]) as t2 on t1.RecordUser=t2.UserName"_s.arg(filter.text);
}
