#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class Query;

// The steps every store takes to write one row through a dataset, each failing loudly.

// Opens an empty select of the table, to be written, and appends a row to it.
void AppendRow(Query& query, const QString& table);
// Opens the select of one row; throws QirvoError(goneMessage) when the row is not there.
void OpenRow(Query& query, const QString& sql, const QVariantList& params, const QString& goneMessage);
// A stored row as an editor showed it: the value of each of its columns when the row was opened.
using ShownRow = QVariantMap;
// The named fields of the query's current row.
ShownRow RowAsShown(const Query& query, const QStringList& fields);
// OpenRow of the table's row, to be written, then puts the row into edit state; refused with
// Query::ChangedMeanwhile when the row no longer holds what the editor showed (another workstation changed it
// since), so a save never writes over a change it did not see. The update itself is written only over those
// values too.
void EditRowAsShown(Query& query, const QString& table, const QString& sql, const QVariantList& params,
                    const ShownRow& shown, const QString& goneMessage);
// Posts the row; a failed post leaves no half-edited row behind.
void PostOrCancel(Query& query);
// Runs an update or delete and returns the rows it changed; throws QirvoError with failedMessage and
// the cause when it fails.
int ExecOrThrow(Query& query, const QString& sql, const QVariantList& params, const QString& failedMessage);
// ExecOrThrow, which also throws with noneMessage when it changed no row.
void ChangeRows(Query& query, const QString& sql, const QVariantList& params, const QString& failedMessage,
                const QString& noneMessage);
