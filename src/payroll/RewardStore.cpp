/*
 * Reads and writes jcheng rows, the rewards and punishments, through the shared temp query. Every
 * row is written by write(), which stores the amount signed by its kind through storedAmount() and
 * then posts it. Each add, change and removal first has ClosedPeriods refuse dates inside a closed
 * period, and a change is written only over the row as it was shown.
 */
#include "RewardStore.h"

#include "ClosedPeriods.h"
#include "Query.h"
#include "RowWrites.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString RowSql = u"select * from jcheng where jchengIndex=?"_s;
const QStringList ShownFields{u"jchengUser"_s, u"jchengDate"_s, u"jchengReson"_s, u"jchengSum"_s,
                              u"jchengRemark"_s};

Query& temp()
{
    return ShareDM->ADOQueryTemp1;
}

void write(Query& row, const RewardFields& fields)
{
    row.setValue(u"jchengUser"_s, fields.user);
    row.setValue(u"jchengDate"_s, fields.date);
    row.setValue(u"jchengReson"_s, fields.reason);
    row.setValue(u"jchengSum"_s, RewardStore::storedAmount(fields));
    row.setValue(u"jchengRemark"_s, fields.remark);
    PostOrCancel(row);
}

} // namespace

double RewardStore::storedAmount(const RewardFields& fields)
{
    // A punishment of 30 is stored as -30; a reward of 30 is stored as 30.
    return fields.punishment ? -fields.amount : fields.amount;
}

void RewardStore::openList(Query& list, const Condition& filter)
{
    OpenTable(list, u"jcheng"_s,
              u"select *,iif(jchengSum>0,'奖励','惩罚') as jcTypeStr from jcheng where 0=0"_s + filter.text,
              filter.params);
}

RewardFields RewardStore::load(int index, ShownRow* shown)
{
    OpenRow(temp(), RowSql, {index}, u"该条奖惩已不存在，可能已被删除。"_s);
    if (shown)
        *shown = RowAsShown(temp(), ShownFields);
    const double stored = temp().value(u"jchengSum"_s).toDouble();
    return {VariantToText(temp().value(u"jchengUser"_s)),
            QDate::fromString(VariantToText(temp().value(u"jchengDate"_s)), Qt::ISODate),
            VariantToText(temp().value(u"jchengReson"_s)),
            std::abs(stored),
            !(stored > 0),
            VariantToText(temp().value(u"jchengRemark"_s))};
}

void RewardStore::add(const RewardFields& fields)
{
    ClosedPeriods::refuseChangeOn(fields.date);
    AppendRow(temp(), u"jcheng"_s);
    write(temp(), fields);
}

void RewardStore::addForEach(const QStringList& users, const RewardFields& fields)
{
    // One check covers every row, since all of them share fields.date; the transaction makes the
    // rows land together or not at all.
    ClosedPeriods::refuseChangeOn(fields.date);
    Transaction transaction(ShareDM->ADOConnection1);
    RewardFields row = fields;
    for (const QString& user : users) {
        row.user = user;
        AppendRow(temp(), u"jcheng"_s);
        write(temp(), row);
    }
    transaction.commit();
}

void RewardStore::change(int index, const ShownRow& shown, const RewardFields& fields)
{
    // Both dates are checked: the row's stored date, so that a row in a closed period cannot be
    // changed, and the new date, so that a row cannot be moved into one.
    ClosedPeriods::refuseChangeOfRow(u"jcheng"_s, u"jchengDate"_s, u"jchengIndex"_s, index);
    ClosedPeriods::refuseChangeOn(fields.date);
    EditRowAsShown(temp(), u"jcheng"_s, RowSql, {index}, shown,
                   u"该条奖惩已不存在，可能已被删除，修改未保存。"_s);
    write(temp(), fields);
}

void RewardStore::remove(int index)
{
    ClosedPeriods::refuseChangeOfRow(u"jcheng"_s, u"jchengDate"_s, u"jchengIndex"_s, index);
    ChangeRows(temp(), u"delete from jcheng where jchengIndex=?"_s, {index}, u"删除奖惩失败"_s,
               u"该条奖惩已不存在，没有删除任何记录。"_s);
}
