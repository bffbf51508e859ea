/*
 * Turns sheet rows into work types with their prices, plans each one as added, updated, skipped or
 * refused, and writes the planned ones in one transaction. The constructor reads the stored
 * serials once and folds every later row that repeats a serial into the first row's work type.
 * Each work type keeps only its first refusal. plan() chooses each action from storedIndex and the
 * WhenExisting choice. write() calls plan() again and pairs planned[i] with m_workTypes[i], which
 * holds because plan() emits exactly one row per work type, in order.
 */
#include "WorkTypeImport.h"

#include "Connection.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

Connection& connection()
{
    return ShareDM->ADOConnection1;
}

// The stored work types' keys by their number, without regard to letter case.
QHash<QString, int> storedSerials()
{
    QSqlQuery rows(connection().database());
    rows.setForwardOnly(true);
    if (!rows.exec(
            u"select CounterSerial, CounterIndex from %1"_s.arg(connection().dialect().table(u"Counter"_s))))
        throw QirvoError(u"无法读取工种：%1"_s.arg(rows.lastError().text()));
    QHash<QString, int> serials;
    while (rows.next())
        serials.insert(VariantToText(rows.value(0)).toCaseFolded(), rows.value(1).toInt());
    return serials;
}

// Every write statement goes through here with the same failure message, so any refused row aborts
// the import the same way.
QSqlQuery& run(const QString& sql, const QVariantList& values)
{
    return RunImportStatement(sql, values, u"导入工种失败，没有导入任何工种"_s);
}

} // namespace

WorkTypeImport::WorkTypeImport(const QList<SheetRow>& rows)
{
    const SheetColumns columns(rows,
                               {{u"serial"_s, {u"工种编号"_s, u"编号"_s}},
                                {u"name"_s, {u"工种名称"_s, u"名称"_s}},
                                {u"unit"_s, {u"单位"_s, u"工种单位"_s}},
                                {u"remark"_s, {u"备注"_s}},
                                {u"priceRemark"_s, {u"单价备注"_s}}},
                               u"serial"_s);
    // Titles beginning with 单价 also include 单价备注, so the remark columns are removed on the next
    // lines. For example, titles 单价, 单价备注 and 计件单价2 leave the price columns 单价 and 计件单价2.
    QList<int> priceColumns =
        columns.columnsStartingWith(u"单价"_s) + columns.columnsStartingWith(u"计件单价"_s);
    const QList<int> remarkColumns = columns.columnsStartingWith(u"单价备注"_s);
    priceColumns.removeIf([&remarkColumns](int column) { return remarkColumns.contains(column); });
    // This decides whether an update replaces the stored prices. With no price column, an update
    // leaves the prices as they were.
    m_givesPrices = !priceColumns.isEmpty();
    const QHash<QString, int> stored = storedSerials();
    QHash<QString, qsizetype> bySerial;
    for (qsizetype index = columns.firstDataRow(); index < rows.size(); ++index) {
        const SheetRow& row = rows[index];
        WorkType read{row.line,
                      columns.cell(row, u"serial"_s),
                      columns.cell(row, u"name"_s),
                      columns.cell(row, u"unit"_s),
                      columns.cell(row, u"remark"_s),
                      {},
                      {},
                      0};
        for (const int column : std::as_const(priceColumns)) {
            const QString text = SheetColumns::cellAt(row, column);
            // An empty cell is no price. A non-number refuses the row, but only when nothing
            // refused it earlier.
            if (text.isEmpty())
                continue;
            // The remark column is attached only when there is exactly one price column, because
            // with several it could not be tied to one of them.
            if (const std::optional<double> value = ImportNumber(text))
                read.prices << Price{*value, priceColumns.size() == 1 ? columns.cell(row, u"priceRemark"_s)
                                                                      : QString()};
            else if (read.refusal.isEmpty())
                read.refusal = u"单价“%1”不是数字"_s.arg(text);
        }
        for (const auto& [title, text] : {std::pair{u"工种编号"_s, read.serial},
                                          {u"工种名称"_s, read.name},
                                          {u"单位"_s, read.unit},
                                          {u"备注"_s, read.remark}})
            if (const QString unstorable = UnstorableText(title, text);
                read.refusal.isEmpty() && !unstorable.isEmpty())
                read.refusal = unstorable;
        // A missing serial replaces any earlier refusal. A missing name is accepted on a repeated
        // serial, because that row takes the first row's name.
        if (read.serial.isEmpty())
            read.refusal = u"请输入工种的编号"_s;
        else if (read.name.isEmpty() && !bySerial.contains(read.serial.toCaseFolded()))
            read.refusal = u"请输入工种的名称"_s;
        const QString key = read.serial.toCaseFolded();
        if (!read.serial.isEmpty() && bySerial.contains(key)) {
            // One row a price: the work type named again takes this row's prices.
            WorkType& first = m_workTypes[bySerial.value(key)];
            if ((!read.name.isEmpty() && read.name != first.name) ||
                (!read.unit.isEmpty() && read.unit != first.unit))
                read.refusal = u"与文件第 %1 行编号相同的工种名称或单位不同"_s.arg(first.line);
            if (!read.refusal.isEmpty()) {
                if (first.refusal.isEmpty())
                    first.refusal = u"第 %1 行：%2"_s.arg(read.line).arg(read.refusal);
                continue;
            }
            first.prices += read.prices;
            continue;
        }
        // A result of 0 means no stored work type has this serial, so the plan adds it.
        read.storedIndex = stored.value(key, 0);
        // Rows without a serial are kept, so they can be shown as refused, but they are not
        // indexed. Each such row stays a separate entry.
        if (!read.serial.isEmpty())
            bySerial.insert(key, m_workTypes.size());
        m_workTypes << read;
    }
}

QList<PlannedRow> WorkTypeImport::plan(WhenExisting existing) const
{
    QList<PlannedRow> rows;
    for (const WorkType& type : m_workTypes) {
        ImportAction action = ImportAction::Add;
        QString refusal = type.refusal;
        // A stored work type is updated or skipped according to the caller's choice. A refusal
        // turns either action into Refused below.
        if (type.storedIndex != 0)
            action = existing == WhenExisting::Update ? ImportAction::Update : ImportAction::Skip;
        // As the editor, which saves no work type without a price.
        const bool setsPrices =
            action == ImportAction::Add || (action == ImportAction::Update && m_givesPrices);
        if (refusal.isEmpty() && setsPrices && type.prices.isEmpty())
            refusal = u"没有计件单价：工种至少要有一个单价"_s;
        if (!refusal.isEmpty())
            action = ImportAction::Refused;
        // The label is trimmed, so a work type without a name shows just its serial.
        rows << PlannedRow{type.line, u"%1 %2"_s.arg(type.serial, type.name).trimmed(), action, refusal};
    }
    return rows;
}

std::optional<int> WorkTypeImport::write(WhenExisting existing, const ImportProgress& progress) const
{
    const QList<PlannedRow> planned = plan(existing);
    int total = 0;
    // Only adds and updates count toward the total that progress reports and that the method
    // returns.
    for (const PlannedRow& row : planned)
        total += row.action == ImportAction::Add || row.action == ImportAction::Update ? 1 : 0;
    // With a server connection, the new key comes back through a returning clause. Otherwise it
    // comes from lastInsertId().
    const bool server = connection().server().has_value();
    // Commit happens only at the end. A throw or a progress stop returns before it.
    Transaction transaction(connection());
    int done = 0;
    for (qsizetype i = 0; i < planned.size(); ++i) {
        const WorkType& type = m_workTypes[i];
        int index = type.storedIndex;
        if (planned[i].action == ImportAction::Add) {
            QSqlQuery& added =
                run(u"insert into [Counter] (CounterSerial, CounterName, CounterUnit, CounterRemark) "
                    u"values (?, ?, ?, ?)"_s +
                        (server ? u" returning CounterIndex"_s : QString()),
                    {type.serial, type.name, type.unit, type.remark});
            // The comma operator first moves to the returned row and then reads its key.
            index = server ? (added.next(), added.value(0).toInt()) : added.lastInsertId().toInt();
            added.finish();
        } else if (planned[i].action == ImportAction::Update) {
            run(u"update [Counter] set CounterName=?, CounterUnit=?, CounterRemark=? where CounterIndex=?"_s,
                {type.name, type.unit, type.remark, index})
                .finish();
            // Old prices are deleted only when the file gives prices. Otherwise type.prices is
            // empty and the loop below inserts nothing.
            if (m_givesPrices)
                run(u"delete from Price where PriceCounter=?"_s, {index}).finish();
        } else {
            continue;
        }
        // Progress is asked once per written work type, before its prices, with the count done so
        // far. Returning false abandons the whole import.
        if (progress && !progress(done, total))
            return std::nullopt;
        for (const Price& price : type.prices)
            run(u"insert into Price (PriceCounter, PriceValue, PriceRemark) values (?, ?, ?)"_s,
                {index, price.value, price.remark})
                .finish();
        ++done;
    }
    transaction.commit();
    return total;
}
