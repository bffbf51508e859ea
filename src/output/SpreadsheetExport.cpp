/*
 * Writes the visible columns of a grid, or of a dataset, into the first sheet of an .xlsx workbook
 * through libxlsxwriter, then hands the file to a spreadsheet program. ExportRowsToExcel asks for
 * a path and runs writeWorkbook under a progress window. It then remembers the folder and calls
 * openInSpreadsheet. writeWorkbook wraps writeSheet so that a stopped or failed write leaves no
 * file behind. writeSheet writes through the local Workbook wrapper, which turns every
 * libxlsxwriter error into a QirvoError. openInSpreadsheet uses the opener given to setOpener when
 * there is one, and otherwise looks for a desktop program.
 */
#include "SpreadsheetExport.h"

#include "Clock.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ProgressWindow.h"
#include "QirvoError.h"
#include "Query.h"
#include "ShareDMUnit.h"
#include "SpreadsheetLauncher.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

// Empty until setOpener fills it; while it is set, openInSpreadsheet calls it instead of searching
// the desktop, and returns its answer.
std::function<bool(const QString&)> SpreadsheetExport::s_opener;

namespace {

// The folder the last workbook was saved to.
const QString ExportFolderSetting = u"ExportPath"_s;

// Owns one libxlsxwriter workbook with a single sheet. In constant-memory mode the cells must be
// written row by row in ascending order, and every caller here keeps that order. If a write throws
// partway, the destructor still closes the book.
class Workbook
{
public:
    explicit Workbook(const QString& path) : m_path(path)
    {
        lxw_workbook_options options{};
        // Rows are written in order, so the sheet can stream to disk and write its strings inline.
        options.constant_memory = LXW_TRUE;
        const QByteArray tmp = QDir::tempPath().toLocal8Bit();
        options.tmpdir = const_cast<char*>(tmp.constData());
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // A null book means the library could not set up the file, so the constructor throws
        // before any sheet exists.
        if (!m_book)
            throw QirvoError(u"无法建立 Excel 文件：%1"_s.arg(path));
        // A null name lets the library give the sheet its default name.
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    }
    // Runs only when close() was not reached, as when a write threw; its error result is not
    // checked here.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }

    // The text goes to the library as UTF-8; any error code becomes a QirvoError through check.
    void text(int row, int column, const QString& value)
    {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(),
                                     nullptr));
    }
    void number(int row, int column, double value)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr));
    }
    // m_book is cleared before check may throw, so the destructor never closes the same book a
    // second time.
    void close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        check(error);
    }

private:
    // The message names the file and carries the library's own error text.
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw QirvoError(
                u"写入 Excel 文件失败：%1\n%2"_s.arg(m_path, QString::fromUtf8(lxw_strerror(error))));
    }

    QString m_path;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};

// Only double, int and long long values go in as numbers; any other type, a bool or a numeric
// string for example, is written as text.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// An amount as the program shows it, to its three decimals: 8570.31, never 8570.310000000001.
double asShown(double amount)
{
    // Rounds through text to three decimals, so 8570.310000000001 becomes "8570.310" and then
    // 8570.31.
    return QString::number(amount, 'f', 3).toDouble();
}

// A date alone as yyyy.mm.dd, one with a time of day as yyyy.mm.dd hh.nn.ss.
QString spreadsheetDate(const QString& text)
{
    // A whole date is tried first. Only text that is not a date is tried as a date with a time,
    // and text that is neither is written as it came.
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid())
        return date.toString(u"yyyy.MM.dd"_s);
    if (const QDateTime moment = QDateTime::fromString(text, Qt::ISODate); moment.isValid())
        return moment.toString(u"yyyy.MM.dd hh.mm.ss"_s);
    return text;
}

// Thrown when the clerk stops a long export.
struct Stopped
{
};

// With DateLine the date goes in sheet row 0, the titles in row 2 and record r in row 3 + r. With
// TitlesFirst the titles go in row 0 and record r in row 1 + r. In the spreadsheet's own numbering
// these are rows 1, 3 and 4 onward, or 1 and 2 onward.
void writeSheet(const QList<GridColumn>& columns, const Query& rows, const QDate& today, const QString& path,
                const SpreadsheetExport::Progress& progress, SpreadsheetExport::Layout layout)
{
    Workbook book(path);
    const bool dateLine = layout == SpreadsheetExport::Layout::DateLine;
    if (dateLine)
        book.text(0, 0, u"日期:"_s + today.toString(u"yyyy年MM月dd日"_s));
    const int titleRow = dateLine ? 2 : 0;
    // The visible columns in grid order, each with its field's place in the rows.
    QList<std::pair<const GridColumn*, int>> shown;
    for (const GridColumn& column : columns)
        if (column.visible)
            shown.append({&column, rows.fieldIndex(column.fieldName)});
    for (int k = 0; k < shown.size(); ++k)
        book.text(titleRow, k, shown[k].first->title);
    const int total = rows.recordCount();
    for (int row = 0; row < total; ++row) {
        // Progress is asked before each row with the number written so far, so its last call
        // reports total - 1. Stopped unwinds through Workbook's destructor into writeWorkbook,
        // which deletes the file.
        if (progress && !progress(row, total))
            throw Stopped{};
        for (int k = 0; k < shown.size(); ++k) {
            const auto& [column, field] = shown[k];
            const QVariant value = rows.value(row, field);
            const QString text = VariantToText(value);
            // A value whose text is empty leaves its cell unwritten.
            if (text.isEmpty())
                continue;
            // The column's type is tested before the value's type, so a date column is always
            // written as yyyy.mm.dd text, even when it holds a number.
            if (column->value == GridColumn::Value::Date)
                book.text(titleRow + 1 + row, k, spreadsheetDate(text));
            else if (isNumber(value))
                book.number(titleRow + 1 + row, k, asShown(value.toDouble()));
            else
                book.text(titleRow + 1 + row, k, text);
        }
    }
    // Closing here, not in the destructor, lets a failure to finish the file throw, and
    // writeWorkbook then deletes it.
    book.close();
}

// The desktop's own choice for .xlsx files, else a spreadsheet program found on the path.
bool openWithDesktop(const QString& path, const std::function<void(const QString&)>& failedSoon)
{
    // Both xdg tools must be on the path. xdg-mime is asked for the default handler of the .xlsx
    // MIME type, with a wait of at most 5000 ms. Any non-empty answer hands the file to xdg-open.
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (!xdgMime.isEmpty() && !xdgOpen.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {u"query"_s, u"default"_s,
                              u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s});
        if (query.waitForFinished(5000) && !query.readAllStandardOutput().trimmed().isEmpty())
            return SpreadsheetLauncher::launch(xdgOpen, {path}, failedSoon);
    }
    // When the desktop has no handler, the first of these programs found on the path, in this
    // order, opens the file; false when none is found.
    for (const QString& program : {u"libreoffice"_s, u"localc"_s, u"soffice"_s, u"gnumeric"_s, u"et"_s}) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            return SpreadsheetLauncher::launch(found, {path}, failedSoon);
    }
    return false;
}

} // namespace

bool SpreadsheetExport::writeWorkbook(const QList<GridColumn>& columns, const Query& rows, const QDate& today,
                                      const QString& path, const Progress& progress, Layout layout)
{
    try {
        writeSheet(columns, rows, today, path, progress, layout);
        return true;
    } catch (const Stopped&) {
        QFile::remove(path);
        return false;
    } catch (...) {
        // A half-written workbook would open as a broken file.
        QFile::remove(path);
        throw;
    }
}

bool SpreadsheetExport::openInSpreadsheet(const QString& path,
                                          const std::function<void(const QString&)>& failedSoon)
{
    return s_opener ? s_opener(path) : openWithDesktop(path, failedSoon);
}

void SpreadsheetExport::setOpener(std::function<bool(const QString&)> opener)
{
    s_opener = std::move(opener);
}

void ExportGridToExcel(DataGrid* grid, QWidget* parent, const QString& fileTitle, const QString& subject,
                       SpreadsheetExport::Layout layout)
{
    ExportRowsToExcel(grid->columns(), grid->query(), parent, fileTitle, subject, layout);
}

void ExportRowsToExcel(const QList<GridColumn>& columns, Query& rows, QWidget* parent,
                       const QString& fileTitle, const QString& subject, SpreadsheetExport::Layout layout)
{
    // The proposed name is fileTitle, an underscore and the current time as yyyyMMdd_HHmmss,
    // placed in the folder of the last export.
    const QString proposal = QDir(ProposedFolder(ExportFolderSetting))
                                 .filePath(u"%1_%2.xlsx"_s.arg(
                                     fileTitle, QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss"_s)));
    QString path = FileDialog::getSaveFileName(parent, u"导出Excel"_s, proposal, u"Excel 工作簿 (*.xlsx)"_s);
    // An empty path ends the export with nothing written.
    if (path.isEmpty())
        return;
    // "list" becomes "list.xlsx", "list.XLSX" is kept, and "list.xls" becomes "list.xls.xlsx".
    if (QFileInfo(path).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0)
        path += u".xlsx"_s;
    {
        // The inner block destroys the progress window before the folder is remembered and the
        // messages appear.
        ProgressWindow progressWindow(u"导出Excel"_s, u"正在导出%1……"_s.arg(subject), parent);
        const auto progress = [&progressWindow](int done, int total) {
            return progressWindow.advance(done, total);
        };
        // False means the clerk stopped it and the file is already gone: nothing is remembered and
        // no message is shown. A QirvoError passes on to the caller.
        if (!SpreadsheetExport::writeWorkbook(columns, rows, Clock::today(), path, progress, layout))
            return;
        // As a walk of the rows would, the list ends on its last row.
        if (rows.hasRows())
            rows.last();
    }
    // The folder is remembered only after a complete write.
    RememberFolder(ExportFolderSetting, path);
    const QString shownPath = QDir::toNativeSeparators(path);
    // failedSoon may run after the export has returned, so the parent is held in a QPointer, which
    // becomes null if that widget is destroyed first.
    const QPointer<QWidget> owner = parent;
    const auto failedSoon = [owner, shownPath, subject](const QString& reason) {
        MessageBox::information(
            owner, u"电子表格程序没能打开%1（%2）。\n"
                   u"%1已经导出保存在：%3\n可以用其他电子表格软件打开它。"_s.arg(subject, reason, shownPath));
    };
    // True means a program was started; any later failure comes through failedSoon. False means no
    // program was found, and the message still says where the workbook was saved.
    if (SpreadsheetExport::openInSpreadsheet(path, failedSoon))
        MessageBox::information(parent,
                                u"%1已导出保存在：%2\n正在用电子表格程序打开它。"_s.arg(subject, shownPath));
    else
        MessageBox::plain(parent,
                          u"本机未安装EXCEL,本功能必须在安装有EXCEL的电脑上才能运行!\n"
                          u"%1已经导出保存在：%2\n可以拷到装有EXCEL的电脑上打开。"_s.arg(subject, shownPath));
}
