/*
 * Drives a Query through writing one row: opening an empty or a one-row select, checking the row
 * still holds what an editor showed, posting with a cancel on failure, and running update or
 * delete statements. Each failure, a missing row or a statement that changed nothing becomes a
 * QirvoError.
 */
#include "RowWrites.h"

#include "QirvoError.h"
#include "Query.h"
#include "ShareDMUnit.h"

using namespace Qt::StringLiterals;

void AppendRow(Query& query, const QString& table)
{
    // The condition 0=1 matches no row, so opening fetches only the table's columns and append
    // starts a fresh row.
    query.setTableSql(table, u"select * from %1 where 0=1"_s.arg(table));
    query.open();
    query.append();
}

void OpenRow(Query& query, const QString& sql, const QVariantList& params, const QString& goneMessage)
{
    query.setSql(sql, params);
    query.open();
    if (query.recordCount() == 0)
        throw QirvoError(goneMessage);
}

namespace {

void openTableRow(Query& query, const QString& table, const QString& sql, const QVariantList& params,
                  const QString& goneMessage)
{
    query.setTableSql(table, sql, params);
    query.open();
    if (query.recordCount() == 0)
        throw QirvoError(goneMessage);
}

} // namespace

ShownRow RowAsShown(const Query& query, const QStringList& fields)
{
    ShownRow shown;
    for (const QString& field : fields)
        shown.insert(field, query.value(field));
    return shown;
}

void EditRowAsShown(Query& query, const QString& table, const QString& sql, const QVariantList& params,
                    const ShownRow& shown, const QString& goneMessage)
{
    // Opened through the table's statement so the query can write the row afterwards.
    openTableRow(query, table, sql, params, goneMessage);
    // Compared as the editor shows values, so 5 and 5.0, or a day and its text, are alike.
    for (auto field = shown.cbegin(); field != shown.cend(); ++field)
        if (VariantToText(query.value(field.key())) != VariantToText(field.value()))
            throw QirvoError(Query::ChangedMeanwhile);
    query.edit();
}

void PostOrCancel(Query& query)
{
    // The edit or insert is cancelled before the same exception is thrown on.
    try {
        query.post();
    } catch (...) {
        query.cancel();
        throw;
    }
}

int ExecOrThrow(Query& query, const QString& sql, const QVariantList& params, const QString& failedMessage)
{
    const int changed = ExecSQLText(query, sql, params);
    // Failure is read from a non-empty lastError, and the thrown message joins failedMessage and
    // the cause.
    if (!query.lastError().isEmpty())
        throw QirvoError(u"%1：%2"_s.arg(failedMessage, query.lastError()));
    return changed;
}

void ChangeRows(Query& query, const QString& sql, const QVariantList& params, const QString& failedMessage,
                const QString& noneMessage)
{
    // Zero changed rows counts as a failure, for example when the row was deleted meanwhile.
    if (ExecOrThrow(query, sql, params, failedMessage) == 0)
        throw QirvoError(noneMessage);
}
