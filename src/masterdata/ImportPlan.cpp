/*
 * Helpers shared by the imports. SheetColumns finds the title row among a file's first rows, maps
 * each field to the column under one of its titles, and then reads cells by field. ImportNumber
 * and ImportDate read cells as the forms would. RunImportStatement runs a statement on the shared
 * connection and throws on a database error. UnstorableText turns Query's refusal into a reason
 * for the preview. Build SheetColumns once per file and read data rows from firstDataRow() on.
 */
#include "ImportPlan.h"

#include "Connection.h"
#include "DatabaseErrors.h"
#include "QirvoError.h"
#include "Query.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

QString ImportActionShown(ImportAction action)
{
    switch (action) {
    case ImportAction::Add:
        return u"新增"_s;
    case ImportAction::Skip:
        return u"已存在—跳过"_s;
    case ImportAction::Update:
        return u"已存在—更新"_s;
    case ImportAction::Refused:
        return u"有误"_s;
    }
    // Reached only for a value outside the four actions.
    return {};
}

namespace {

// A title as written, without the apostrophe a spreadsheet keeps text behind, blanks or a colon.
QString plainTitle(const QString& title)
{
    QString plain = title.trimmed();
    if (plain.startsWith(u'\''))
        plain.remove(0, 1);
    while (plain.endsWith(u':') || plain.endsWith(u'：'))
        plain.chop(1);
    // For example, " '姓名：: " is trimmed, loses one apostrophe and both colons, and gives 姓名. Only
    // one leading apostrophe goes, but any number of trailing colons.
    return plain.trimmed();
}

} // namespace

SheetColumns::SheetColumns(const QList<SheetRow>& rows, const QList<std::pair<QString, QStringList>>& titles,
                           const QString& requiredField)
{
    // A title row is looked for among the first rows: an exported list may carry a date line above it.
    constexpr qsizetype TitleRowsLookedAt = 10;
    for (qsizetype index = 0; index < std::min(rows.size(), TitleRowsLookedAt); ++index) {
        QHash<QString, int> found;
        QStringList shown;
        for (int column = 0; column < rows[index].cells.size(); ++column) {
            const QString title = plainTitle(rows[index].cells[column]);
            shown << title;
            // When two columns carry titles of one field, the leftmost wins. A title listed under
            // two fields maps both of them to that column.
            for (const auto& [field, names] : titles)
                if (!found.contains(field) && names.contains(title))
                    found.insert(field, column);
        }
        // A row without the required title is passed over, even if it names other fields.
        if (found.contains(requiredField)) {
            m_columns = found;
            m_titles = shown;
            // Data start right below the title row: titles at index 2 make index 3 the first data
            // row.
            m_firstDataRow = index + 1;
            return;
        }
    }
    QString requiredTitle;
    QStringList firstTitles;
    for (const auto& [field, names] : titles) {
        // The message offers each field's first title as the example of what to write.
        firstTitles << names.first();
        if (field == requiredField)
            requiredTitle = names.first();
    }
    throw QirvoError(u"文件的前 %1 行中找不到标题“%2”，无法知道哪一列是什么，没有导入任何内容。\n"
                     u"请在第一行写上各列的标题，例如：%3。"_s.arg(TitleRowsLookedAt)
                         .arg(requiredTitle, firstTitles.join(u"、"_s)));
}

QString SheetColumns::cellAt(const SheetRow& row, int column)
{
    // A column of -1 (a field the file lacks), a column past a short row's end, or any other
    // out-of-range column gives an empty cell rather than an error.
    return column >= 0 && column < row.cells.size() ? row.cells[column].trimmed() : QString();
}

QString SheetColumns::cell(const SheetRow& row, const QString& field) const
{
    return cellAt(row, m_columns.value(field, -1));
}

QList<int> SheetColumns::columnsStartingWith(const QString& prefix) const
{
    QList<int> columns;
    for (int column = 0; column < m_titles.size(); ++column)
        if (m_titles[column].startsWith(prefix))
            columns << column;
    return columns;
}

std::optional<double> ImportNumber(const QString& text)
{
    QString plain = text.trimmed();
    // Every comma is removed, so "1,234.5" is read as 1234.5; ReadNumber decides what else counts
    // as a number.
    plain.remove(u',');
    return ReadNumber(plain);
}

std::optional<QDate> ImportDate(const QString& text)
{
    const QString plain = text.trimmed();
    static const QRegularExpression dayPattern(
        uR"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?(?:[ T]\d{1,2}[:.]\d{2}(?:[:.]\d{2})?)?$)"_s);
    if (const QRegularExpressionMatch day = dayPattern.match(plain); day.hasMatch()) {
        // An impossible day such as month 13 or 30 February matches the pattern, but QDate rejects
        // it, so it gives no date rather than a rolled-over one.
        const QDate date(day.captured(1).toInt(), day.captured(2).toInt(), day.captured(3).toInt());
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    // A workbook keeps a day as the days since 30 December 1899, shown through a date format.
    static const QRegularExpression dayNumber(uR"(^\d{1,6}(?:\.0+)?$)"_s);
    if (dayNumber.match(plain).hasMatch()) {
        // Only a whole count, optionally followed by ".0", matches: "45000.0" is read as 45000
        // days, while "45000.5" gives no date.
        const int days = int(plain.toDouble());
        if (days >= 1 && days <= 2958465)
            return QDate(1899, 12, 30).addDays(days);
    }
    return std::nullopt;
}

QSqlQuery& RunImportStatement(const QString& sql, const QVariantList& values, const QString& failure)
{
    Connection& connection = ShareDM->ADOConnection1;
    QSqlQuery& statement = connection.execKept(connection.dialect().translate(sql), values);
    if (const QSqlError error = statement.lastError(); error.isValid()) {
        // The kept statement is finished before the throw; on success the caller reads its rows
        // and finishes it.
        statement.finish();
        ThrowDatabaseError(failure, error);
    }
    return statement;
}

QString UnstorableText(const QString& title, const QString& text)
{
    try {
        // An empty result means the text can be stored; a refusal comes back prefixed by the
        // title, as in 姓名：…
        Query::refuseUnstorableTexts({text});
        return {};
    } catch (const QirvoError& refusal) {
        return u"%1：%2"_s.arg(title, refusal.message());
    }
}
