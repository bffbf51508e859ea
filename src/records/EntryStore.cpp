/*
 * Reads and writes the piece-work entries of RecordTable and looks up work types, all through the
 * shared query ShareDM->ADOQueryTemp1, which each call reopens. openEntry leaves the joined row in
 * that query for the caller and returns the row as shown. change later passes that row to
 * EditRowAsShown, so a change lands only on an unchanged row. Every write first asks ClosedPeriods
 * to refuse a date in a closed period: always the new date, and for change and remove also the
 * row's stored date.
 */
#include "EntryStore.h"

#include "ClosedPeriods.h"
#include "Connection.h"
#include "Query.h"
#include "Rounding.h"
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

// When several work types match, the first row returned is taken; when none match, the result is
// nullopt.
std::optional<WorkTypeMatch> firstWorkType(const QString& sql, const QVariantList& params)
{
    OpenQuery(temp(), sql, params);
    if (temp().recordCount() == 0)
        return std::nullopt;
    temp().first();
    return WorkTypeMatch{
        temp().value(u"CounterIndex"_s).toInt(), VariantToText(temp().value(u"CounterSerial"_s)),
        VariantToText(temp().value(u"CounterName"_s)), VariantToText(temp().value(u"CounterUnit"_s))};
}

void write(Query& row, const EntryFields& fields)
{
    row.setValue(u"RecordSerial"_s, fields.serial);
    row.setValue(u"RecordUser"_s, fields.user);
    row.setValue(u"RecordCounter"_s, fields.counter);
    row.setValue(u"RecordPrice"_s, fields.price);
    row.setValue(u"RecordNumber"_s, fields.number);
    row.setValue(u"RecordSum"_s, fields.amount);
    row.setValue(u"RecordRecordDate"_s, fields.date);
    // The system date is written with the entry's own date, not the clock's.
    row.setValue(u"RecordSystemDate"_s, fields.date);
    row.setValue(u"RecordRemark"_s, fields.remark);
    PostOrCancel(row);
}

} // namespace

QString EntryStore::proposedSerial()
{
    // NextSerial continues from the serial of the entry with the highest RecordIndex, the one
    // added last, which need not be the largest serial.
    return NextSerial(VariantToText(LookupFieldValue(
        u"RecordTable"_s, u"RecordSerial"_s,
        Condition(u"RecordIndex in (Select Max(RecordIndex) as maxIndex from RecordTable)"_s))));
}

double EntryStore::amount(double price, double pieces)
{
    // Rounding to 3 places trims the float tail of a product: 0.1 × 3 gives 0.3, not
    // 0.30000000000000004.
    return roundHalfEven(price * pieces, 3);
}

std::optional<WorkTypeMatch> EntryStore::workTypeBySerial(const QString& serial)
{
    return firstWorkType(u"select * from [Counter] where CounterSerial=?"_s, {serial});
}

std::optional<WorkTypeMatch> EntryStore::workTypeByName(const QString& name)
{
    return firstWorkType(u"select * from [Counter] where CounterName=?"_s, {name});
}

std::optional<WorkTypeMatch> EntryStore::workTypeOfWorker(const QString& user)
{
    // The worker's work type is found through the user's UserCounterName, matched by name.
    return firstWorkType(u"select * from [Counter],[User] where UserCounterName=CounterName and UserName=?"_s,
                         {user});
}

bool EntryStore::hasEntryOn(const QString& user, const QDate& date)
{
    // The looked-up value is valid only when some row exists for that worker on that date.
    return LookupFieldValue(u"RecordTable"_s, u"RecordUser"_s,
                            Condition(u"RecordRecordDate=? and RecordUser=?"_s, {date, user}))
        .isValid();
}

ShownRow EntryStore::openEntry(int index)
{
    OpenRow(temp(),
            u"Select * from RecordTable,[Counter] where CounterIndex=RecordCounter and  RecordIndex=?"_s,
            {index}, u"该记录已不存在，可能已被删除。"_s);
    return RowAsShown(temp(), {u"RecordSerial"_s, u"RecordUser"_s, u"RecordCounter"_s, u"RecordPrice"_s,
                               u"RecordNumber"_s, u"RecordSum"_s, u"RecordRecordDate"_s, u"RecordRemark"_s});
}

void EntryStore::add(const EntryFields& fields)
{
    ClosedPeriods::refuseChangeOn(fields.date);
    // AppendRow opens a new row in the shared query, and write's PostOrCancel ends that append.
    AppendRow(temp(), u"RecordTable"_s);
    write(temp(), fields);
}

bool EntryStore::addIfDayFree(const EntryFields& fields)
{
    Connection& connection = ShareDM->ADOConnection1;
    // The transaction spans the claim, the closed-period check and the insert, and its commit is
    // reached only when none of them throws.
    Transaction transaction(connection);
    // The claim key joins the ISO date with the case-folded name, so saves for the same worker and
    // day take the same claim whatever the letter case.
    connection.claim(u"entry day %1 %2"_s.arg(fields.date.toString(Qt::ISODate), fields.user.toCaseFolded()));
    ClosedPeriods::refuseChangeOn(fields.date);
    // The day check and the write are one statement: a save is a few trips to a server, not many.
    const int added =
        ExecOrThrow(temp(),
                    u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, "
                    u"RecordNumber, RecordSum, "
                    u"RecordRecordDate, RecordSystemDate, RecordRemark) select ?, ?, ?, ?, ?, ?, ?, ?, ? "
                    u"where not exists "
                    u"(select 1 from RecordTable where RecordRecordDate=? and RecordUser=?)"_s,
                    {fields.serial, fields.user, fields.counter, fields.price, fields.number, fields.amount,
                     fields.date, fields.date, fields.remark, fields.date, fields.user},
                    u"保存记录失败"_s);
    // added counts the inserted rows. It is 0 when the not-exists test found an entry for that
    // worker and day; nothing is written then, but the transaction still commits.
    transaction.commit();
    return added > 0;
}

void EntryStore::change(int index, const ShownRow& shown, const EntryFields& fields)
{
    // The stored date is checked as well as the new one, so an entry can be neither moved out of a
    // closed period nor into one.
    ClosedPeriods::refuseChangeOfRow(u"RecordTable"_s, u"RecordRecordDate"_s, u"RecordIndex"_s, index);
    ClosedPeriods::refuseChangeOn(fields.date);
    // EditRowAsShown reopens the row and compares it with shown before write overwrites every
    // field.
    EditRowAsShown(temp(), u"RecordTable"_s, u"Select * from RecordTable where RecordIndex=?"_s, {index},
                   shown, u"该记录已不存在，可能已被删除，修改未保存。"_s);
    write(temp(), fields);
}

void EntryStore::remove(int index)
{
    ClosedPeriods::refuseChangeOfRow(u"RecordTable"_s, u"RecordRecordDate"_s, u"RecordIndex"_s, index);
    // The second message is for a delete that removes no row.
    ChangeRows(temp(), u"delete from RecordTable where RecordIndex=?"_s, {index}, u"删除记录失败"_s,
               u"该记录已不存在，没有删除任何记录。"_s);
}
