/*
 * Reads the rows of an .xlsx workbook's first sheet, or of a CSV file, as SheetRows of a source
 * line number and cell texts. read chooses the reader: the zip signature means a workbook,
 * otherwise the file must have a .csv suffix. Workbook owns a minizip handle. It reads the shared
 * texts, finds the first sheet through workbook.xml and its relationships, then streams that
 * sheet's XML. CSV text is decoded as UTF-8, with or without a BOM, else as GB18030, then split
 * with quoting. Both readers drop blank rows but keep each row's source number, and an empty
 * result is an error.
 */
#include "SheetFile.h"

#include "QirvoError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unzip.h>

#include <iconv.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Builds the message used for every fault inside a workbook's parts.
QString damaged(const QString& path, const QString& detail)
{
    return u"文件已损坏或不是完整的 Excel 工作簿，没有导入任何内容：\n%1\n（%2）"_s.arg(path, detail);
}

// GBK, as Chinese spreadsheet programs save CSV; GB18030 reads it and everything GBK leaves out.
std::optional<QString> fromGb18030(const QByteArray& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "GB18030");
    if (converter == iconv_t(-1))
        return std::nullopt;
    // Copied because iconv needs writable input pointers.
    QByteArray input = bytes;
    // Twice the input is enough. A two-byte GBK character becomes three UTF-8 bytes, and a single
    // byte stays a single byte.
    QByteArray output(bytes.size() * 2 + 16, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    // One call converts the whole buffer. Invalid or truncated input makes it return -1, which
    // becomes nullopt.
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1))
        return std::nullopt;
    // Keeps only the bytes iconv wrote.
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
}

QString decodeCsv(const QByteArray& bytes)
{
    // The BOM is dropped rather than kept as a character at the start of the first cell.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The whole buffer is decoded at once, and any invalid byte sets the error flag.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (const std::optional<QString> gbk = fromGb18030(bytes))
        return *gbk;
    throw QirvoError(u"无法识别 CSV 文件的文字编码（只认 UTF-8 和 GBK），没有导入任何内容。"_s);
}

// Cells holding only whitespace count as blank, and so does a row with no cells.
bool blank(const QStringList& cells)
{
    for (const QString& cell : cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// "AB12" → 27 (0-based column of its letters).
int columnOf(QStringView reference)
{
    // Stops at the first character that is not an uppercase letter. "A1" gives 0, "AA3" gives 26,
    // and a reference with no letters gives -1.
    int column = 0;
    for (const QChar letter : reference) {
        if (letter < u'A' || letter > u'Z')
            break;
        column = column * 26 + (letter.unicode() - u'A' + 1);
    }
    return column - 1;
}

class Workbook
{
public:
    // A file that minizip cannot open gets the same message as a file that is neither a workbook
    // nor CSV.
    explicit Workbook(const QString& path)
        : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData()))
    {
        if (!m_zip)
            throw QirvoError(
                u"这个文件不是 Excel 工作簿（.xlsx），也不是 CSV 文件，没有导入任何内容：\n%1"_s.arg(path));
    }
    // Copying is deleted so the handle is closed exactly once.
    ~Workbook() { unzClose(m_zip); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QList<SheetRow> firstSheet()
    {
        // The shared texts are read first, because cells of type "s" are looked up in them as each
        // cell ends.
        const QStringList shared = sharedStrings();
        QXmlStreamReader xml(part(sheetPath(), true));
        QList<SheetRow> rows;
        SheetRow row;
        int column = -1;
        QString type;
        QString value;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QStringView name = xml.name();
                if (name == u"row") {
                    // A row without an "r" attribute gives 0 and is numbered one past the last
                    // kept row. After a kept row 3, it becomes 4.
                    row = SheetRow{xml.attributes().value(u"r"_s).toInt(), {}};
                    if (row.line == 0)
                        row.line = rows.isEmpty() ? 1 : rows.last().line + 1;
                } else if (name == u"c") {
                    const QStringView reference = xml.attributes().value(u"r"_s);
                    // A cell without a reference goes just after the row's current last cell.
                    column = reference.isEmpty() ? int(row.cells.size()) : columnOf(reference);
                    type = xml.attributes().value(u"t"_s).toString();
                    value.clear();
                } else if (name == u"v" || (name == u"t" && type == u"inlineStr")) {
                    value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            } else if (xml.isEndElement()) {
                const QStringView name = xml.name();
                // A reference with no letters leaves column at -1, and that cell is not stored.
                if (name == u"c" && column >= 0) {
                    if (type == u"s") {
                        bool known = false;
                        const int index = value.toInt(&known);
                        // For example, value "2" needs at least three shared texts. An index out
                        // of range, or one that is not a number, is treated as damage.
                        if (!known || index < 0 || index >= shared.size())
                            throw QirvoError(damaged(m_path, u"单元格引用了不存在的文字"_s));
                        value = shared[index];
                    }
                    // The row is padded with empty strings. A first cell at column D gives three
                    // empty cells and then the value.
                    while (row.cells.size() <= column)
                        row.cells << QString();
                    row.cells[column] = value;
                    column = -1;
                } else if (name == u"row") {
                    // Dropping a blank row does not renumber the rows after it.
                    if (!blank(row.cells))
                        rows << row;
                }
            }
        }
        if (xml.hasError())
            throw QirvoError(damaged(m_path, xml.errorString()));
        return rows;
    }

private:
    QByteArray part(const QString& name, bool required)
    {
        // A missing optional part returns an empty array. A missing required part throws.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK) {
            if (required)
                throw QirvoError(damaged(m_path, u"缺少 %1"_s.arg(name)));
            return {};
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw QirvoError(damaged(m_path, u"无法读出 %1"_s.arg(name)));
        QByteArray bytes;
        char buffer[65536];
        int read = 0;
        // Reads in 64 KiB chunks until 0, meaning the end, or a negative value, meaning an error.
        while ((read = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, read);
        // The close checks the part's checksum: a damaged part fails here if not before.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || read < 0)
            throw QirvoError(damaged(m_path, u"无法读出 %1"_s.arg(name)));
        return bytes;
    }

    // The first sheet the workbook lists, through the workbook's relationships.
    QString sheetPath()
    {
        QXmlStreamReader workbook(part(u"xl/workbook.xml"_s, true));
        QString relation;
        // Stops at the first sheet element that has an attribute named "id".
        while (!workbook.atEnd() && relation.isEmpty())
            if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet")
                for (const QXmlStreamAttribute& attribute : workbook.attributes())
                    if (attribute.name() == u"id")
                        relation = attribute.value().toString();
        if (relation.isEmpty())
            throw QirvoError(damaged(m_path, u"工作簿中没有工作表"_s));
        QXmlStreamReader relations(part(u"xl/_rels/workbook.xml.rels"_s, true));
        while (!relations.atEnd())
            if (relations.readNext() == QXmlStreamReader::StartElement &&
                relations.attributes().value(u"Id"_s) == relation) {
                const QString target = relations.attributes().value(u"Target"_s).toString();
                // Relative targets sit under "xl/". "worksheets/sheet1.xml" and
                // "/xl/worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml".
                return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
            }
        throw QirvoError(damaged(m_path, u"找不到第一个工作表"_s));
    }

    // The texts the cells share; a text of several runs is the runs together, its reading aids left out.
    QStringList sharedStrings()
    {
        // A workbook without this part yields an empty list. The empty data ends in the
        // premature-end error that is tolerated below.
        QXmlStreamReader xml(part(u"xl/sharedStrings.xml"_s, false));
        QStringList texts;
        QString text;
        // Counts open phonetic blocks, so their text runs are left out of the joined text.
        int skipped = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"si")
                    text.clear();
                else if (xml.name() == u"rPh")
                    ++skipped;
                else if (xml.name() == u"t" && skipped == 0)
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.isEndElement()) {
                if (xml.name() == u"si")
                    texts << text;
                else if (xml.name() == u"rPh")
                    --skipped;
            }
        }
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw QirvoError(damaged(m_path, xml.errorString()));
        return texts;
    }

    QString m_path;
    unzFile m_zip;
};

} // namespace

QList<SheetRow> SheetFile::readCsv(const QByteArray& bytes)
{
    const QString text = decodeCsv(bytes);
    QList<SheetRow> rows;
    SheetRow row{1, {}};
    int line = 1;
    QString cell;
    bool quoted = false;
    auto endRow = [&] {
        row.cells << cell;
        cell.clear();
        if (!blank(row.cells))
            rows << row;
        // At this point line is still the ending line, so line + 1 is the line the next row starts
        // on.
        row = SheetRow{line + 1, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is a literal quote. Any other quote ends the
                // quoted stretch.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a cell. `a"b,c"d` gives the single cell `ab,cd`.
            quoted = true;
        } else if (c == u',') {
            row.cells << cell;
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            // A "\r\n" pair counts as one line end. A lone "\r" or "\n" also ends the row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
            ++line;
        } else {
            cell += c;
        }
    }
    // Saves a last row that has no line end after it. A trailing line end leaves nothing here, so
    // no extra row is added.
    if (!cell.isEmpty() || !row.cells.isEmpty())
        endRow();
    return rows;
}

QList<SheetRow> SheetFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QirvoError(u"无法打开文件，没有导入任何内容：\n%1\n%2"_s.arg(path, file.errorString()));
    // peek leaves the bytes unread, so the CSV reader still gets the whole file.
    const QByteArray start = file.peek(4);
    QList<SheetRow> rows;
    if (start.startsWith("PK\x03\x04")) {
        // The file is closed before minizip opens it again by path.
        file.close();
        rows = Workbook(path).firstSheet();
    } else if (QFileInfo(path).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0) {
        rows = readCsv(file.readAll());
    } else {
        throw QirvoError(
            u"这个文件不是 Excel 工作簿（.xlsx），也不是 CSV 文件，没有导入任何内容：\n%1"_s.arg(path));
    }
    if (rows.isEmpty())
        throw QirvoError(u"文件中没有任何内容，没有导入：\n%1"_s.arg(path));
    return rows;
}
