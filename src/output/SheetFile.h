#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One row of a table file: its cells as text, and the row's number as the clerk's spreadsheet
// program shows it, for messages that name the row.
struct SheetRow
{
    int line = 0;
    QStringList cells;
};

// The rows of a table a factory keeps in a spreadsheet: the first sheet of an .xlsx workbook, or a
// .csv file in UTF-8 (with or without a byte-order mark) or in GBK, as Chinese spreadsheet
// programs save it. Rows with nothing in them are left out.
class SheetFile
{
public:
    // Throws QirvoError, in the clerk's words, for a file that cannot be read, is neither a
    // workbook nor a CSV file, is damaged or holds no row.
    static QList<SheetRow> read(const QString& path);
    // The same for the bytes of a CSV file.
    static QList<SheetRow> readCsv(const QByteArray& bytes);
};
