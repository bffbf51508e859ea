/*
 * Reads, edits and withdraws single Payfor rows by PayforIndex through the shared temp query, and
 * opens the list of enabled rows. A punishment is stored negated and read back without sign, so
 * the editor only handles positive amounts. Each change first asks ClosedPeriods whether the row
 * may still change, and an edit is written only over the row as it was shown.
 */
#include "PayrollRowStore.h"

#include "ClosedPeriods.h"
#include "Query.h"
#include "RowWrites.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString RowSql = u"select * from Payfor where PayforIndex=?"_s;
const QString GoneMessage = u"该工资记录已不存在，可能已被删除。"_s;
const QStringList ShownFields{u"PayforEnable"_s,  u"payforUser"_s,  u"payforStartDate"_s,
                              u"payforEndDate"_s, u"payforBase"_s,  u"payforjli"_s,
                              u"payforcfa"_s,     u"payforjjian"_s, u"payforSum"_s};

Query& temp()
{
    return ShareDM->ADOQueryTemp1;
}

} // namespace

// Kept outside the anonymous namespace because the header declares it for other files. An invalid
// or null value, which is how an empty amount reads, becomes 0.
double ValueOrZero(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

void PayrollRowStore::openList(Query& list)
{
    OpenTable(list, u"Payfor"_s, u"select * from payfor where PayforEnable=True"_s);
}

PayrollRowFields PayrollRowStore::load(int index, ShownRow* shown)
{
    OpenRow(temp(), RowSql, {index}, GoneMessage);
    if (shown)
        *shown = RowAsShown(temp(), ShownFields);
    const Query& row = temp();
    // payforcfa holds the punishment negated: a stored -50 is returned as 50, and save() writes it
    // back as -50.
    return {VariantToText(row.value(u"payforUser"_s)), ValueOrZero(row.value(u"payforBase"_s)),
            ValueOrZero(row.value(u"payforjli"_s)),    std::abs(ValueOrZero(row.value(u"payforcfa"_s))),
            ValueOrZero(row.value(u"payforjjian"_s)),  ValueOrZero(row.value(u"payforSum"_s))};
}

void PayrollRowStore::save(int index, const ShownRow& shown, const PayrollRowFields& fields)
{
    ClosedPeriods::refuseChangeOfPayrollRow(index);
    Query& row = temp();
    EditRowAsShown(row, u"Payfor"_s, RowSql, {index}, shown, GoneMessage);
    row.setValue(u"payforUser"_s, fields.user);
    row.setValue(u"payforBase"_s, fields.base);
    row.setValue(u"payforjli"_s, fields.rewards);
    row.setValue(u"payforcfa"_s, -fields.punishments);
    row.setValue(u"payforjjian"_s, fields.pieceWork);
    row.setValue(u"payforSum"_s, fields.total);
    PostOrCancel(row);
}

void PayrollRowStore::withdraw(int index)
{
    ClosedPeriods::refuseChangeOfPayrollRow(index);
    // Only clears PayforEnable, so the row drops out of openList() but stays in the table.
    ChangeRows(temp(), u"update Payfor set PayforEnable=False where PayforIndex=?"_s, {index},
               u"撤销工资记录失败"_s, u"该工资记录已不存在，没有撤销任何记录。"_s);
}

double PayrollRowStore::total(double base, double rewards, double pieceWork, double punishments)
{
    return base + rewards + pieceWork - punishments;
}
