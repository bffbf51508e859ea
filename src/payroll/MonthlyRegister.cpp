#include "MonthlyRegister.h"

#include "Connection.h"
#include "Query.h"
#include "SearchFilter.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QDate>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The statement: the year's entries summed per worker and month, and the rewards per worker, each
// grouped on its own index before the two meet, so that the year's entries are read once.
QString registerSql(const Condition& entryFilter, const Condition& rewardFilter, bool workTypeChosen)
{
    const SqlDialect& dialect = ShareDM->ADOConnection1.dialect();
    QStringList monthSums;
    QStringList noMonths;
    QStringList outerMonths;
    QStringList total;
    for (int month = 1; month <= 12; ++month) {
        monthSums << u"total(case when %1 then RecordSum else 0 end) as M%2"_s
                         .arg(dialect.inMonth(u"RecordRecordDate"_s, month))
                         .arg(month);
        noMonths << u"0 as M%1"_s.arg(month);
        outerMonths << u"round(sum(M%1), 3) as M%1"_s.arg(month);
        total << u"sum(M%1)"_s.arg(month);
    }
    total << u"sum(Rewards)"_s << u"sum(Punishments)"_s;
    return u"select RegisterUser, %1, round(sum(Rewards), 3) as Rewards, round(sum(Punishments), 3) as "
           u"Punishments, round(%2, 3) as RegisterSum from ("
           u"select RecordUser as RegisterUser, 1 as HasEntries, %3, 0 as Rewards, 0 as Punishments "
           u"from RecordTable indexed by RecordByUserDateCovered,[Counter] where RecordCounter=CounterIndex "
           u"and RecordRecordDate between ? and ?%4 group by RecordUser "
           u"union all "
           u"select jchengUser, 0, %5, total(case when jchengSum>0 then jchengSum else 0 end), "
           u"total(case when jchengSum<0 then jchengSum else 0 end) from jcheng "
           u"where jchengDate between ? and ?%6 group by jchengUser"
           u") as Register group by RegisterUser%7 order by RegisterUser"_s.arg(
               outerMonths.join(u", "_s), total.join(u" + "_s), monthSums.join(u", "_s), entryFilter.text,
               noMonths.join(u", "_s), rewardFilter.text,
               workTypeChosen ? u" having max(HasEntries) = 1"_s : QString());
}

} // namespace

Condition MonthlyRegisterStatement(const RegisterChoices& choices)
{
    const QDate first(choices.year, 1, 1);
    const QDate last(choices.year, 12, 31);
    const Condition entryFilter = BuildFilter({choices.worker, false, {}, {}, {}, choices.workType});
    Condition rewardFilter;
    if (choices.worker != AllChoice)
        rewardFilter.append(u" and InStr(jchengUser,?)>0"_s, {choices.worker});
    QVariantList params{first, last};
    params += entryFilter.params;
    params += QVariantList{first, last};
    params += rewardFilter.params;
    return {registerSql(entryFilter, rewardFilter, choices.workType != AllChoice), params};
}

void OpenMonthlyRegister(Query& query, const RegisterChoices& choices)
{
    const Condition statement = MonthlyRegisterStatement(choices);
    OpenQuery(query, statement.text, statement.params);
}
