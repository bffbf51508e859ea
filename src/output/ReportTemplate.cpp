/*
 * Reads the line-based text of a report template into a ReportTemplate and rejects it at the first
 * fault with a QirvoError. TemplateParser takes one line at a time and keeps the section last
 * opened, so each line is read in that section. A line is a comment, a [section] header, a
 * "|"-separated column in [columns], or a key = value entry anywhere else. After every line, parse
 * checks the rules that concern the whole template. load adds file reading, and expressionTexts
 * gathers the texts that can hold expressions.
 */
#include "ReportTemplate.h"

#include "QirvoError.h"
#include "ReportExpression.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Writes straight into the ReportTemplate it was given. The only state kept between lines is the
// current section and the line number.
class TemplateParser
{
public:
    TemplateParser(ReportTemplate& result) : m_result(result) {}

    void parseLine(const QString& raw, int number)
    {
        // The number is stored before anything can fail, so every error names this line.
        m_number = number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            return;
        // "[ Columns ]" becomes "columns". A bracketed line holding "=" or "|" is treated as
        // content, not as a header.
        if (line.startsWith(u'[') && line.endsWith(u']') && !line.contains(u'=') && !line.contains(u'|')) {
            m_section = line.mid(1, line.size() - 2).trimmed().toLower();
            if (!QStringList{u"report"_s, u"header"_s, u"title"_s, u"columns"_s, u"record"_s, u"summary"_s,
                             u"footer"_s}
                     .contains(m_section))
                fail(u"未知的段“%1”"_s.arg(m_section));
            return;
        }
        // Content before the first header is refused.
        if (m_section.isEmpty())
            fail(u"内容必须写在某个段之内，例如 [report]"_s);
        if (m_section == u"columns")
            parseColumn(line);
        else
            parseEntry(line);
    }

private:
    // Marked noreturn, so that alignment() may end without a return after calling it.
    [[noreturn]] void fail(const QString& problem) const
    {
        throw QirvoError(u"报表模板 %1 第 %2 行有误：%3"_s.arg(m_result.name).arg(m_number).arg(problem));
    }

    // Rethrows the expression's syntax error with the template name and line number put in front
    // of it.
    void checkExpressions(const QString& text) const
    {
        try {
            ReportExpression::checkSyntax(text);
        } catch (const QirvoError& error) {
            fail(error.message());
        }
    }

    void parseColumn(const QString& line)
    {
        // For example, "amount | Amount | 25 | right" splits into four parts. A "|" inside a title
        // would add a part.
        const QStringList parts = line.split(u'|');
        if (parts.size() < 3 || parts.size() > 5)
            fail(u"列的写法是“字段 | 标题 | 宽度 | 对齐 | 格式”"_s);
        ReportTemplate::Column column;
        column.field = parts[0].trimmed();
        column.title = parts[1].trimmed();
        bool ok = false;
        column.widthMm = parts[2].trimmed().toDouble(&ok);
        // "inf" and "nan" are rejected by the finiteness test, "0" by the sign test. "12.5"
        // passes.
        if (!ok || !std::isfinite(column.widthMm) || column.widthMm <= 0)
            fail(u"列宽“%1”不是正数"_s.arg(parts[2].trimmed()));
        if (column.widthMm > ReportTemplate::WidestColumnMm)
            fail(u"列宽“%1”太大：一列最宽 %2 毫米（横向纸张的宽度）"_s.arg(parts[2].trimmed())
                     .arg(ReportTemplate::WidestColumnMm));
        // Omitted alignment and format keep the Column defaults: centred, and no format.
        if (parts.size() > 3)
            column.align = alignment(parts[3].trimmed());
        if (parts.size() > 4) {
            column.format = parts[4].trimmed();
            if (const QString problem = ReportExpression::formatProblem(column.format); !problem.isEmpty())
                fail(problem);
        }
        // The empty field is checked last, so a line with several faults reports the width,
        // alignment or format fault first.
        if (column.field.isEmpty())
            fail(u"列缺少字段名"_s);
        m_result.columns << column;
    }

    // The match is case-sensitive, so "Left" fails.
    Qt::Alignment alignment(const QString& word) const
    {
        if (word == u"left")
            return Qt::AlignLeft;
        if (word == u"right")
            return Qt::AlignRight;
        if (word == u"center")
            return Qt::AlignHCenter;
        fail(u"对齐方式只能是 left、center 或 right，而不是“%1”"_s.arg(word));
    }

    void parseEntry(const QString& line)
    {
        // The split is at the first "=", so "left = a = b" gives the key "left" and the value "a =
        // b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            fail(u"缺少“=”"_s);
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (m_section == u"report") {
            parseSetting(key, value);
            return;
        }
        checkExpressions(value);
        // "@Total = ..." stores the value under "total". A later cell with the same name replaces
        // the earlier one.
        if (m_section == u"summary" && key.startsWith(u'@')) {
            m_result.summaryCells.insert(key.mid(1).trimmed().toLower(), value);
            return;
        }
        // "+right = ..." aligns right and prints on the previous line's row.
        const bool sharesRow = key.startsWith(u'+');
        const ReportTemplate::Line entry{alignment(sharesRow ? key.mid(1).trimmed() : key), value, sharesRow};
        // Only the footer is left for the final else, since section names were checked when opened
        // and report and columns return earlier.
        if (m_section == u"header")
            m_result.header << entry;
        else if (m_section == u"title")
            m_result.titleLines << entry;
        else if (m_section == u"record")
            m_result.record << entry;
        else if (m_section == u"summary")
            m_result.summary << entry;
        else
            m_result.footer << entry;
    }

    // Keys are case-sensitive. A repeated key keeps its last value.
    void parseSetting(const QString& key, const QString& value)
    {
        if (key == u"dataset") {
            m_result.dataset = value;
        } else if (key == u"title") {
            checkExpressions(value);
            m_result.title = value;
        } else if (key == u"orientation") {
            if (value != u"portrait" && value != u"landscape")
                fail(u"纸张方向只能是 portrait 或 landscape"_s);
            m_result.landscape = value == u"landscape";
        } else if (key == u"strips") {
            if (value != u"yes" && value != u"no")
                fail(u"strips 只能是 yes 或 no"_s);
            m_result.strips = value == u"yes";
        } else if (key == u"font-size") {
            bool ok = false;
            m_result.fontPt = value.toDouble(&ok);
            // The bounds are inclusive: 4 and 40 pass, 3.5 fails.
            if (!ok || !std::isfinite(m_result.fontPt) || m_result.fontPt < 4 || m_result.fontPt > 40)
                fail(u"字号“%1”不在 4 到 40 之间"_s.arg(value));
        } else {
            fail(u"未知的设置“%1”"_s.arg(key));
        }
    }

    ReportTemplate& m_result;
    QString m_section;
    int m_number = 0;
};

} // namespace

ReportTemplate ReportTemplate::parse(const QString& text, const QString& name)
{
    ReportTemplate result;
    result.name = name;
    TemplateParser parser(result);
    // A "\r" left by CRLF text is removed by the trim in parseLine. Lines are numbered from 1.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        parser.parseLine(lines[i], i + 1);
    // These checks run in this order, so a template without a dataset reports only that fault.
    if (result.dataset.isEmpty())
        throw QirvoError(u"报表模板 %1 有误：[report] 段没有写明数据集（dataset）"_s.arg(name));
    if (result.strips && result.columns.isEmpty())
        throw QirvoError(u"报表模板 %1 有误：工资条式的模板（strips = yes）需要 [columns] 段"_s.arg(name));
    if (result.columns.isEmpty() && result.record.isEmpty())
        throw QirvoError(
            u"报表模板 %1 有误：既没有 [columns] 段也没有 [record] 段，无内容可打印"_s.arg(name));
    return result;
}

ReportTemplate ReportTemplate::load(const QString& path)
{
    QFile file(path);
    // Text mode turns CRLF into "\n" before parsing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw QirvoError(u"无法读取报表模板文件：\n%1\n%2"_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Catches a read error that happens after a successful open.
    if (file.error() != QFileDevice::NoError)
        throw QirvoError(u"无法读取报表模板文件：\n%1\n%2"_s.arg(path, file.errorString()));
    // Only the file name, without its folder, appears in error messages.
    return parse(QString::fromUtf8(bytes), QFileInfo(path).fileName());
}

QStringList ReportTemplate::expressionTexts() const
{
    // The title comes first even when empty. Column formats are not included here; parseColumn
    // checks them through formatProblem.
    QStringList texts{title};
    for (const QList<Line>* lines : {&header, &titleLines, &record, &summary, &footer})
        for (const Line& line : *lines)
            texts << line.text;
    // Summary cells come last, in the hash's order, which is unspecified.
    texts << summaryCells.values();
    return texts;
}
