/*
 * Turns a roster file into workers to add to the User table or to update there. The constructor
 * finds the columns by title and reads each data row into a Worker holding one value per column
 * found, in rosterColumns order. It also records each row's first refusal, names repeated in the
 * file, and whether the name is stored already. plan labels each worker for a choice of existing
 * rows without touching the database. write plans again with that same choice, inserts added
 * workers in batches, updates existing ones by name, and commits at the end.
 */
#include "RosterImport.h"

#include "Connection.h"
#include "QirvoError.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "Transaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

struct RosterColumn
{
    QString column;
    QStringList titles;
    enum class Kind { Name, Text, Number, Sex, Date, WorkType } kind;
};

const QList<RosterColumn>& rosterColumns()
{
    using K = RosterColumn::Kind;
    // UserName must stay first: to build the update, write drops the first column and the first
    // value and matches the row by name instead.
    static const QList<RosterColumn> columns{
        {u"UserName"_s, {u"员工姓名"_s, u"姓名"_s}, K::Name},
        {u"UserAge"_s, {u"年龄"_s}, K::Number},
        {u"UserSex"_s, {u"性别"_s}, K::Sex},
        {u"UserPhone"_s, {u"联系电话"_s, u"电话"_s}, K::Text},
        {u"UserWorkDate"_s, {u"入厂日期"_s, u"入厂时间"_s}, K::Date},
        {u"UserCounterName"_s, {u"工种"_s}, K::WorkType},
        {u"UserCardID"_s, {u"身份证号"_s, u"身份证"_s}, K::Text},
        {u"UserAddress"_s, {u"家庭住址"_s, u"联系地址"_s}, K::Text},
        {u"UserBase"_s, {u"基本工资"_s}, K::Number},
    };
    return columns;
}

Connection& connection()
{
    return ShareDM->ADOConnection1;
}

// The texts of a column, keyed without regard to letter case, as the database compares names.
QHash<QString, QString> storedNames(const QString& sql)
{
    QSqlQuery rows(connection().database());
    rows.setForwardOnly(true);
    if (!rows.exec(connection().dialect().translate(sql)))
        throw QirvoError(u"无法读取员工和工种：%1"_s.arg(rows.lastError().text()));
    QHash<QString, QString> names;
    while (rows.next()) {
        const QString name = VariantToText(rows.value(0));
        // Empty names are left out; of two names differing only in letter case, the one read last
        // is kept.
        if (!name.isEmpty())
            names.insert(name.toCaseFolded(), name);
    }
    return names;
}

// The value to store for a cell, or why it cannot be stored.
QVariant valueOf(const RosterColumn& column, const QString& text, const QHash<QString, QString>& workTypes,
                 QString& refusal)
{
    // An empty cell stores a null value and is never refused, whatever its kind.
    if (text.isEmpty())
        return {};
    const QString title = column.titles.first();
    switch (column.kind) {
    case RosterColumn::Kind::Number:
        if (const std::optional<double> number = ImportNumber(text))
            return *number;
        refusal = u"%1“%2”不是数字"_s.arg(title, text);
        return {};
    case RosterColumn::Kind::Date:
        if (const std::optional<QDate> day = ImportDate(text))
            return day->toString(Qt::ISODate);
        refusal = u"%1“%2”不是日期"_s.arg(title, text);
        return {};
    case RosterColumn::Kind::Sex:
        if (text == u"男"_s || text == u"女"_s)
            return text;
        refusal = u"性别只能是“男”或“女”，不能是“%1”"_s.arg(text);
        return {};
    case RosterColumn::Kind::WorkType:
        if (const auto known = workTypes.constFind(text.toCaseFolded()); known != workTypes.constEnd())
            return *known;
        refusal = u"工种“%1”不存在，请先在“参数初始化”中添加这个工种"_s.arg(text);
        return {};
    case RosterColumn::Kind::Name:
    case RosterColumn::Kind::Text:
        refusal = UnstorableText(title, text);
        // The text is returned even when it is refused, so every row keeps one value per column;
        // the refusal marks the row instead.
        return text;
    }
    return {};
}

} // namespace

RosterImport::RosterImport(const QList<SheetRow>& rows)
{
    QList<std::pair<QString, QStringList>> titles;
    for (const RosterColumn& column : rosterColumns())
        titles.append({column.column, column.titles});
    // Throws when no title row names the worker's name, before any database read.
    const SheetColumns columns(rows, titles, u"UserName"_s);
    QList<const RosterColumn*> given;
    for (const RosterColumn& column : rosterColumns())
        if (columns.has(column.column)) {
            given << &column;
            // m_columns and every worker's values line up by position.
            m_columns << column.column;
        }
    const QHash<QString, QString> roster = storedNames(u"select UserName from [User]"_s);
    const QHash<QString, QString> workTypes = storedNames(u"select CounterName from [Counter]"_s);
    QHash<QString, int> lineOfName;
    for (qsizetype index = columns.firstDataRow(); index < rows.size(); ++index) {
        const SheetRow& row = rows[index];
        Worker worker{row.line, columns.cell(row, u"UserName"_s), {}, false, {}};
        for (const RosterColumn* column : given) {
            QString refusal;
            worker.values << valueOf(*column, columns.cell(row, column->column), workTypes, refusal);
            // Only a row's first refusal is kept, in column order.
            if (worker.refusal.isEmpty())
                worker.refusal = refusal;
        }
        const QString key = worker.name.toCaseFolded();
        if (worker.name.isEmpty())
            worker.refusal = u"员工姓名不能为空，请输入姓名"_s;
        else if (lineOfName.contains(key))
            worker.refusal = u"与文件第 %1 行的员工同名（姓名不分大小写）"_s.arg(lineOfName.value(key));
        else
            lineOfName.insert(key, worker.line);
        // Set for refused rows too, but plan reads it only for rows without a refusal.
        worker.exists = roster.contains(key);
        m_workers << worker;
    }
}

QList<PlannedRow> RosterImport::plan(WhenExisting existing) const
{
    QList<PlannedRow> rows;
    rows.reserve(m_workers.size());
    for (const Worker& worker : m_workers) {
        ImportAction action = ImportAction::Add;
        if (!worker.refusal.isEmpty())
            action = ImportAction::Refused;
        else if (worker.exists)
            action = existing == WhenExisting::Update ? ImportAction::Update : ImportAction::Skip;
        rows << PlannedRow{worker.line, worker.name, action, worker.refusal};
    }
    return rows;
}

std::optional<int> RosterImport::write(WhenExisting existing, const ImportProgress& progress) const
{
    const QList<PlannedRow> planned = plan(existing);
    QList<const Worker*> added;
    QList<const Worker*> updated;
    for (qsizetype i = 0; i < planned.size(); ++i) {
        // plan returns one row per worker, in order, so index i names m_workers[i].
        if (planned[i].action == ImportAction::Add)
            added << &m_workers[i];
        else if (planned[i].action == ImportAction::Update)
            updated << &m_workers[i];
    }
    // Skipped and refused rows are left out, so the progress and the returned count cover only the
    // workers to be written.
    const int total = int(added.size() + updated.size());
    const QString failure = u"导入员工失败，没有导入任何员工"_s;
    Transaction transaction(connection());
    const QString marks = u"("_s + QStringList(m_columns.size(), u"?"_s).join(u',') + u')';
    // Many rows a statement: a large roster is written in a few hundred trips, not one per worker.
    constexpr qsizetype RowsAStatement = 200;
    int done = 0;
    // For example, 450 added workers make three inserts of 200, 200 and 50 rows, each with one
    // placeholder group per row.
    for (qsizetype start = 0; start < added.size(); start += RowsAStatement) {
        // Progress is asked before each batch; a false answer returns before the commit.
        if (progress && !progress(done, total))
            return std::nullopt;
        const qsizetype count = std::min(RowsAStatement, added.size() - start);
        QVariantList values;
        for (qsizetype i = start; i < start + count; ++i)
            values += added[i]->values;
        RunImportStatement(u"insert into [User] (%1) values %2"_s.arg(m_columns.join(u','),
                                                                      QStringList(count, marks).join(u',')),
                           values, failure)
            .finish();
        done += int(count);
    }
    QStringList assignments;
    for (const QString& column : m_columns.mid(1))
        assignments << column + u"=?"_s;
    for (const Worker* worker : std::as_const(updated)) {
        if (progress && !progress(done, total))
            return std::nullopt;
        // With only the name column there is nothing to set, so the updates stop here.
        if (assignments.isEmpty())
            break;
        RunImportStatement(u"update [User] set %1 where UserName=?"_s.arg(assignments.join(u',')),
                           worker->values.mid(1) + QVariantList{worker->name}, failure)
            .finish();
        ++done;
    }
    // Returns the planned number of added and updated workers.
    transaction.commit();
    return total;
}
