#pragma once

#include "GridColumn.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class DataGrid;
class Query;
class QWidget;

// A list handed to a spreadsheet: a .xlsx workbook written from a grid or a dataset, opened in the
// desktop's spreadsheet application.
class SpreadsheetExport
{
public:
    // Told the rows written so far and all the rows; false stops the writing.
    using Progress = std::function<bool(int done, int total)>;
    // The payroll's sheet begins with a date line; a list meant to be imported again begins with
    // its titles.
    enum class Layout { DateLine, TitlesFirst };

    // With the date line: row 1 the date, row 3 the titles of the visible columns, the rows from
    // row 4; titles first: the titles in row 1, the rows from row 2. Dates as yyyy.mm.dd, numbers
    // as numbers, other values as text. Throws QirvoError when the file cannot be written. False,
    // with no file left, when progress stopped it.
    static bool writeWorkbook(const QList<GridColumn>& columns, const Query& rows, const QDate& today,
                              const QString& path, const Progress& progress = {},
                              Layout layout = Layout::DateLine);
    // Opens the file in the spreadsheet application; false when there is none. An application that
    // fails soon after its start is reported to failedSoon.
    static bool openInSpreadsheet(const QString& path, const std::function<void(const QString&)>& failedSoon);
    // Tests decide whether an application opens the file.
    static void setOpener(std::function<bool(const QString&)> opener);

private:
    static std::function<bool(const QString&)> s_opener;
};

// 导出Excel: asks where to save, starting in the folder of the last export, writes what the grid
// shows to a workbook, opens it and says where it is; without a spreadsheet application says so,
// and where the workbook was kept. The subject names the list in the file's
// name and the messages.
void ExportGridToExcel(DataGrid* grid, QWidget* parent, const QString& fileTitle = QStringLiteral("工资统计"),
                       const QString& subject = QStringLiteral("工资表"),
                       SpreadsheetExport::Layout layout = SpreadsheetExport::Layout::DateLine);
// The same for the columns of an open dataset that no grid shows.
void ExportRowsToExcel(const QList<GridColumn>& columns, Query& rows, QWidget* parent,
                       const QString& fileTitle, const QString& subject, SpreadsheetExport::Layout layout);
