/*
 * Parses and evaluates the bracketed terms of template texts. walk splits a text into literal
 * pieces and the insides of brackets. parseTerm turns each inside into a name, an optional Sum
 * argument and an optional format after '|'. valueOf fetches the term's value from a Context.
 * checkSyntax and checkFields run the same walk without producing text, so a template can be
 * rejected before any page is laid out, while evaluate joins literals and formatted values into
 * one string. Every fault surfaces as a QirvoError.
 */
#include "ReportExpression.h"

#include "QirvoError.h"
#include "Query.h"
#include "Rounding.h"
#include "ShareDMUnit.h"

#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One parsed term: argument is the word inside Sum(...) and empty otherwise; format is the trimmed
// text after '|' and empty when there is no bar.
struct Term
{
    QString name;
    QString argument;
    QString format;
};

const QStringList& builtins()
{
    // Lowercase names that need no dataset field; a term's name is lowered before the lookup, so
    // [Date] and [DATE] both match.
    static const QStringList names{u"date"_s, u"time"_s, u"page"_s, u"pages"_s, u"count"_s, u"scope"_s};
    return names;
}

Term parseTerm(const QString& expression)
{
    // Admits one word, optionally followed by one word in parentheses, with spaces around each;
    // two words, an operator or an empty "[]" fail to match.
    static const QRegularExpression pattern(uR"(^\s*(\w+)\s*(?:\(\s*(\w+)\s*\))?\s*$)"_s);
    // Only the first bar splits: "Sum(Qty)|0.00" gives body "Sum(Qty)" and format "0.00"; a second
    // bar stays in the format and is then rejected by formatProblem.
    const qsizetype bar = expression.indexOf(u'|');
    const QString body = bar < 0 ? expression : expression.left(bar);
    Term term;
    term.format = bar < 0 ? QString() : expression.mid(bar + 1).trimmed();
    const QRegularExpressionMatch match = pattern.match(body);
    if (!match.hasMatch())
        throw QirvoError(u"无法识别的表达式“[%1]”"_s.arg(expression));
    term.name = match.captured(1);
    term.argument = match.captured(2);
    // Parentheses are allowed only on Sum, in any case: "Avg(Qty)" throws here, and a bare "Sum"
    // throws on the next check.
    if (!term.argument.isEmpty() && term.name.compare(u"Sum"_s, Qt::CaseInsensitive) != 0)
        throw QirvoError(u"未知的函数“%1”，只能使用 Sum"_s.arg(term.name));
    if (term.argument.isEmpty() && term.name.compare(u"Sum"_s, Qt::CaseInsensitive) == 0)
        throw QirvoError(u"Sum 需要一个字段，例如 [Sum(RecordSum)]"_s);
    // Checking the format while parsing lets checkSyntax reject a bad format too, not only
    // evaluate.
    if (const QString problem = ReportExpression::formatProblem(term.format); !problem.isEmpty())
        throw QirvoError(problem);
    return term;
}

// Calls onText for literal pieces and onTerm for each [expression], in order.
void walk(const QString& text, const std::function<void(const QString&)>& onText,
          const std::function<void(const QString&)>& onTerm)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0) {
            onText(text.mid(from));
            return;
        }
        onText(text.mid(from, open - from));
        // The ']' must come before any further '[': "a[b[c]" throws because the second '[' is
        // found first. A ']' with no '[' before it is passed through as literal text.
        const qsizetype close = text.indexOf(u']', open + 1);
        const qsizetype nested = text.indexOf(u'[', open + 1);
        if (close < 0 || (nested >= 0 && nested < close))
            throw QirvoError(u"表达式缺少右括号“]”：%1"_s.arg(text.mid(open)));
        onTerm(text.mid(open + 1, close - open - 1));
        // Scanning resumes after the ']'; when text ends right there the loop stops, so an empty
        // text calls neither callback.
        from = close + 1;
    }
}

bool isBuiltin(const Term& term)
{
    return term.argument.isEmpty() && builtins().contains(term.name.toLower());
}

void requireField(const Query& query, const QString& field)
{
    if (query.fieldIndex(field) < 0)
        throw QirvoError(u"数据集中没有字段“%1”"_s.arg(field));
}

// Sum asks the query for a total of its argument field, builtins come from the context, and any
// other name is read from context.row. Builtins are checked first, so a field named like a builtin
// is never read as a field.
QVariant valueOf(const Term& term, const ReportExpression::Context& context)
{
    const QString name = term.name.toLower();
    if (!term.argument.isEmpty())
        return context.query->total(term.argument);
    if (name == u"date")
        return context.date.toString(u"yyyy-MM-dd"_s);
    if (name == u"time")
        return context.time.toString(u"HH:mm"_s);
    if (name == u"page")
        return context.page;
    if (name == u"pages")
        return context.pages;
    if (name == u"count")
        return context.query->recordCount();
    if (name == u"scope")
        return context.scope;
    // With row -1 (no row in reach) the value is an invalid QVariant, which formatValue hands
    // straight to VariantToText.
    if (context.row < 0)
        return {};
    return context.query->value(context.row, context.query->fieldIndex(term.name));
}

} // namespace

void ReportExpression::checkSyntax(const QString& text)
{
    walk(
        text, [](const QString&) {}, [](const QString& expression) { parseTerm(expression); });
}

void ReportExpression::checkFields(const QString& text, const Query& query)
{
    walk(
        text, [](const QString&) {},
        [&query](const QString& expression) {
            const Term term = parseTerm(expression);
            // Sum's argument and every non-builtin name must be fields of query; builtins need no
            // query.
            if (!term.argument.isEmpty())
                requireField(query, term.argument);
            else if (!isBuiltin(term))
                requireField(query, term.name);
        });
}

QString ReportExpression::evaluate(const QString& text, const Context& context)
{
    QString result;
    walk(
        text, [&result](const QString& literal) { result += literal; },
        [&](const QString& expression) {
            const Term term = parseTerm(expression);
            result += formatValue(valueOf(term, context), term.format);
        });
    return result;
}

// Accepts "", "0", or "0." followed by only zeros or only hashes; "0.0#" and "#.##" fail the
// pattern.
QString ReportExpression::formatProblem(const QString& format)
{
    static const QRegularExpression pattern(uR"(^(0(\.(0+|#+))?)?$)"_s);
    if (!pattern.match(format).hasMatch())
        return u"未知的数字格式“%1”"_s.arg(format);
    const qsizetype point = format.indexOf(u'.');
    // "0." with 16 zeros has 16 decimals, over MostDecimals; the message quotes the format cut
    // three characters past the point.
    if (point >= 0 && format.size() - point - 1 > MostDecimals)
        return u"数字格式“%1”的小数位数太多：最多 %2 位"_s.arg(format.left(point + 4) + u"…"_s)
            .arg(MostDecimals);
    return {};
}

QString ReportExpression::formatValue(const QVariant& value, const QString& format)
{
    if (format.isEmpty() || !value.isValid())
        return VariantToText(value);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return VariantToText(value);
    const qsizetype point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QString text = fixedDecimals(number, decimals);
    // For "0.##", 2.5 becomes "2.50" then "2.5", and 3 becomes "3.00", then "3.", then "3". The
    // contains('.') guard keeps the zeros of an integer part from ever being chopped.
    if (format.endsWith(u'#') && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
