#pragma once

#include "SheetFile.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlQuery;
#include <optional>

// What an import does with one row of the file.
enum class ImportAction { Add, Skip, Update, Refused };
// What happens to a row whose worker or work type is there already: the office chooses.
enum class WhenExisting { Skip, Update };

// One row of the file as the preview lists it.
struct PlannedRow
{
    int line = 0;
    // What names the row: the worker, or the work type's number and name.
    QString shown;
    ImportAction action = ImportAction::Add;
    // Why a refused row is refused, in the words the forms use.
    QString reason;
};

// "新增", "已存在—跳过", "已存在—更新", "有误".
QString ImportActionShown(ImportAction action);

// Told the rows written so far and all of them; false stops the import, which then writes nothing.
using ImportProgress = std::function<bool(int done, int total)>;

// The columns of a file found by their titles. The title row is the first of the file's first
// rows that holds the required title.
class SheetColumns
{
public:
    // Each field with the titles it goes by. Throws QirvoError when no row holds requiredField's.
    SheetColumns(const QList<SheetRow>& rows, const QList<std::pair<QString, QStringList>>& titles,
                 const QString& requiredField);

    // The place in the file's rows of the first row below the titles.
    qsizetype firstDataRow() const { return m_firstDataRow; }
    bool has(const QString& field) const { return m_columns.contains(field); }
    // The cell of the field, trimmed; empty for a field the file lacks.
    QString cell(const SheetRow& row, const QString& field) const;
    // Columns whose title starts with the prefix, in the file's order.
    QList<int> columnsStartingWith(const QString& prefix) const;
    static QString cellAt(const SheetRow& row, int column);

private:
    QHash<QString, int> m_columns;
    QStringList m_titles;
    qsizetype m_firstDataRow = 0;
};

// A number in a cell: as the forms read it, a thousands separator allowed; empty when it is none.
std::optional<double> ImportNumber(const QString& text);
// A day in a cell: 2026-03-01, 2026/3/1, 2026.03.01, 2026年3月1日, or a spreadsheet's day number.
std::optional<QDate> ImportDate(const QString& text);
// The statement, in the file's words, kept prepared on the program's connection; read its rows and
// finish() it. Throws QirvoError with failure and the cause when the database refuses it.
QSqlQuery& RunImportStatement(const QString& sql, const QVariantList& values, const QString& failure);
// Why a text cannot be stored as typed (too long, control characters); empty when it can.
QString UnstorableText(const QString& title, const QString& text);
