/*
 * Reads and writes work types in [Counter] and their prices in Price, through ShareDM's connection
 * and its shared ADOQueryTemp1. Each writer opens a Transaction and commits it last. add() and
 * save() apply the price query's cached updates inside that transaction and call commitUpdates()
 * only after the commit succeeds. load() hands back the row as read, and save() later writes over
 * that shown row.
 */
#include "WorkTypeStore.h"

#include "QirvoError.h"
#include "Query.h"
#include "RowWrites.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

Query& temp()
{
    return ShareDM->ADOQueryTemp1;
}

// Prices go first, then the work type. The function returns what ExecOrThrow reports for the
// [Counter] delete, which remove() expects to be exactly 1.
int deleteWorkType(int index)
{
    ExecOrThrow(temp(), u"delete from Price where PriceCounter=?"_s, {index}, u"删除工种的单价失败"_s);
    return ExecOrThrow(temp(), u"delete from [Counter] where CounterIndex=?"_s, {index}, u"删除工种失败"_s);
}

// Sets the four editable fields on the current row of the query, then posts the row through
// PostOrCancel.
void writeFields(Query& counter, const WorkTypeFields& fields)
{
    counter.setValue(u"CounterSerial"_s, fields.serial);
    counter.setValue(u"CounterName"_s, fields.name);
    counter.setValue(u"CounterUnit"_s, fields.unit);
    counter.setValue(u"CounterRemark"_s, fields.remark);
    PostOrCancel(counter);
}

} // namespace

void WorkTypeStore::openList(Query& list, const Condition& condition)
{
    // "where 0=0" lets the condition's text, with its own parameters, follow directly. An empty
    // condition selects every work type.
    OpenTable(list, u"Counter"_s, u"select * from [Counter] where 0=0"_s + condition.text, condition.params);
}

void WorkTypeStore::openPriceList(Query& list)
{
    const SqlDialect& dialect = ShareDM->ADOConnection1.dialect();
    // The left join gives a work type without prices one row with empty price fields. Ordering by
    // CounterIndex, then by the Price row key from the dialect, keeps each work type's prices
    // together.
    list.setSql(
        u"select CounterSerial, CounterName, CounterUnit, CounterRemark, PriceValue, PriceRemark from "
        u"[Counter] left join Price on PriceCounter=CounterIndex order by CounterIndex, Price.%1"_s.arg(
            dialect.rowKey(u"Price"_s)));
    list.open();
}

QList<GridColumn> WorkTypeStore::priceListColumns()
{
    return {
        ListColumn(u"CounterSerial"_s, u"工种编号"_s, 80), ListColumn(u"CounterName"_s, u"工种名称"_s, 100),
        ListColumn(u"CounterUnit"_s, u"单位"_s, 70),       ListColumn(u"CounterRemark"_s, u"备注"_s, 250),
        ListColumn(u"PriceValue"_s, u"单价"_s, 70),        ListColumn(u"PriceRemark"_s, u"单价备注"_s, 100)};
}

void WorkTypeStore::openPrices(Query& prices, int index)
{
    // Index 0 opens Price with no rows but with its columns, so prices can be typed for a work
    // type that has no key yet.
    if (index == 0)
        prices.setTableSql(u"Price"_s, u"select * from Price where 0=1"_s);
    else
        prices.setTableSql(u"Price"_s, u"select * from Price where PriceCounter=?"_s, {index});
    prices.open();
}

WorkTypeFields WorkTypeStore::load(int index, ShownRow* shown)
{
    OpenQuery(temp(), u"select * from [Counter] where CounterIndex=?"_s, {index});
    // A work type deleted since the list was read throws here instead of returning empty fields.
    if (temp().recordCount() == 0)
        throw QirvoError(u"该工种已不存在，可能已被删除。"_s);
    if (shown)
        *shown =
            RowAsShown(temp(), {u"CounterSerial"_s, u"CounterName"_s, u"CounterUnit"_s, u"CounterRemark"_s});
    return {VariantToText(temp().value(u"CounterSerial"_s)), VariantToText(temp().value(u"CounterName"_s)),
            VariantToText(temp().value(u"CounterUnit"_s)), VariantToText(temp().value(u"CounterRemark"_s))};
}

bool WorkTypeStore::serialTaken(const QString& serial)
{
    // Compares the serial with equality in SQL. Any matching row counts as taken.
    OpenQuery(temp(), u"select * from [Counter] where CounterSerial=?"_s, {serial});
    return temp().recordCount() > 0;
}

int WorkTypeStore::add(const WorkTypeFields& fields, Query& prices)
{
    Transaction transaction(ShareDM->ADOConnection1);
    Query& counter = temp();
    AppendRow(counter, u"[Counter]"_s);
    writeFields(counter, fields);
    // The key is read after the post, then written into every cached price row. Those rows were
    // created with PriceCounter 0.
    const int index = counter.value(u"CounterIndex"_s).toInt();
    // The prices were typed before the work type had a key; they take it now, still unwritten.
    for (int row = 0; row < prices.recordCount(); ++row) {
        prices.setCurrentRow(row);
        prices.edit();
        prices.setValue(u"PriceCounter"_s, index);
        prices.post();
    }
    // The price rows are sent inside the transaction, after the work type they point to.
    prices.applyUpdates();
    transaction.commit();
    prices.commitUpdates();
    return index;
}

void WorkTypeStore::save(int index, const ShownRow& shown, const WorkTypeFields& fields, Query& prices)
{
    Transaction transaction(ShareDM->ADOConnection1);
    // The prices are applied before the [Counter] edit. Both belong to the same transaction, and
    // commitUpdates follows only after the commit.
    prices.applyUpdates();
    Query& counter = temp();
    EditRowAsShown(counter, u"[Counter]"_s, u"select * from [Counter] where CounterIndex=?"_s, {index}, shown,
                   u"该工种已不存在，可能已被删除。"_s);
    writeFields(counter, fields);
    transaction.commit();
    prices.commitUpdates();
}

int WorkTypeStore::entryCount(int index)
{
    // Counts RecordTable entries whose RecordCounter is this work type.
    OpenQuery(temp(), u"select count(*) from RecordTable where RecordCounter=?"_s, {index});
    return temp().value(0, 0).toInt();
}

void WorkTypeStore::remove(int index)
{
    Transaction transaction(ShareDM->ADOConnection1);
    // Any count other than one deleted row throws before the commit.
    if (deleteWorkType(index) != 1)
        throw QirvoError(u"该工种已不存在，可能已被删除。"_s);
    transaction.commit();
}
