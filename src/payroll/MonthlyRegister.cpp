/*
 * Builds the single grouped SQL statement of the monthly register together with its bound values,
 * and opens it into a query. MonthlyRegisterStatement adds the values in exactly the order in
 * which registerSql places its ? marks. First come twelve month blocks, each holding the month's
 * first day, its last day and the entry filter's values. Then come the year's bounds and the
 * reward filter's values. registerSql joins twelve per-month sums and one reward part with union
 * all and groups the result per worker.
 */
#include "MonthlyRegister.h"

#include "Query.h"
#include "SearchFilter.h"
#include "ShareDMUnit.h"

#include <QDate>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The statement: each month's entries summed per worker on their own (a range of the worker-date
// index each, so no row is tested twelve times), and the year's rewards per worker; the parts then
// meet per worker. Its values: each month's first and last day with the entry filter's values, then
// the year's with the reward filter's.
QString registerSql(const Condition& entryFilter, const Condition& rewardFilter, bool workTypeChosen)
{
    QStringList parts;
    for (int month = 1; month <= 12; ++month) {
        QStringList columns;
        for (int column = 1; column <= 12; ++column)
            columns << (column == month ? u"total(RecordSum) as M%1"_s : u"0 as M%1"_s).arg(column);
        // HasEntries is 1 in the entry branches and 0 in the reward branch. When a work type is
        // chosen, max(HasEntries) = 1 drops any worker who has only rewards or punishments.
        parts << u"select RecordUser as RegisterUser, 1 as HasEntries, %1, 0 as Rewards, 0 as Punishments "
                 u"from RecordTable indexed by RecordByUserDateCovered,[Counter] where "
                 u"RecordCounter=CounterIndex "
                 u"and RecordRecordDate between ? and ?%2 group by RecordUser"_s.arg(columns.join(u", "_s),
                                                                                     entryFilter.text);
    }
    const QStringList noMonths(12, u"0"_s);
    QStringList outerMonths;
    QStringList total;
    for (int month = 1; month <= 12; ++month) {
        outerMonths << u"round(sum(M%1), 3) as M%1"_s.arg(month);
        total << u"sum(M%1)"_s.arg(month);
    }
    total << u"sum(Rewards)"_s << u"sum(Punishments)"_s;
    // Rewards are split by sign: amounts of +50 and -20 give Rewards 50 and Punishments -20, so
    // Punishments is never above zero.
    parts << u"select jchengUser, 0, %1, total(case when jchengSum>0 then jchengSum else 0 end), "
             u"total(case when jchengSum<0 then jchengSum else 0 end) from jcheng "
             u"where jchengDate between ? and ?%2 group by jchengUser"_s.arg(noMonths.join(u", "_s),
                                                                             rewardFilter.text);
    // RegisterSum rounds the sum of the raw month, reward and punishment sums, not the sum of the
    // already rounded columns.
    return u"select RegisterUser, %1, round(sum(Rewards), 3) as Rewards, round(sum(Punishments), 3) as "
           u"Punishments, round(%2, 3) as RegisterSum from (%3) as Register group by RegisterUser%4 "
           u"order by RegisterUser"_s.arg(outerMonths.join(u", "_s), total.join(u" + "_s),
                                          parts.join(u" union all "_s),
                                          workTypeChosen ? u" having max(HasEntries) = 1"_s : QString());
}

} // namespace

Condition MonthlyRegisterStatement(const RegisterChoices& choices)
{
    const Condition entryFilter = BuildFilter({choices.worker, false, {}, {}, {}, choices.workType});
    Condition rewardFilter;
    // InStr matches any name that contains the chosen text, so part of a name picks out every
    // worker whose name holds it.
    if (choices.worker != AllChoice)
        rewardFilter.append(u" and InStr(jchengUser,?)>0"_s, {choices.worker});
    QVariantList params;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(choices.year, month, 1);
        // The last day of a month is the first day of the next month minus one day, so February
        // ends on the 28th or the 29th as the year has it.
        params << first << first.addMonths(1).addDays(-1);
        // The entry filter's text appears in each of the twelve month branches, so its values are
        // bound twelve times.
        params += entryFilter.params;
    }
    params << QDate(choices.year, 1, 1) << QDate(choices.year, 12, 31);
    params += rewardFilter.params;
    return {registerSql(entryFilter, rewardFilter, choices.workType != AllChoice), params};
}

void OpenMonthlyRegister(Query& query, const RegisterChoices& choices)
{
    const Condition statement = MonthlyRegisterStatement(choices);
    OpenQuery(query, statement.text, statement.params);
}
