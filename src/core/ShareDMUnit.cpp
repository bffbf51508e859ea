/*
 * Free helpers over the shared module's lookup query and the program's file locations. The query
 * helpers open or execute through a Query. Ordinary failures become a closed query or a zero
 * count, while a damaged-database error still propagates. DistinctValues, LookupFieldValue and
 * UpdateTwoFields all reuse ShareDM->ADOQueryLookup, so ShareDM must exist first and each call
 * replaces that query's previous contents. The number, serial and text helpers keep no state.
 * Folders come from the running program or standard locations unless a test override is set.
 */
#include "ShareDMUnit.h"

#include "QirvoError.h"
#include "Query.h"
#include "ShareDM.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Empty means no override; the setters store them with a trailing slash through asFolder.
QString s_appDirOverride;
QString s_userDataDirOverride;

// An empty condition leaves the statement unrestricted; otherwise its text follows " where ".
QString withWhere(const QString& sql, const Condition& where)
{
    return where.isEmpty() ? sql : sql + u" where "_s + where.text;
}

// Steps one serial character: A–Y, a–y and 0–8 go to the next; Z, z and 9 wrap to A, a and 0; any
// other character stays unchanged, and NextSerial carries past it.
QChar nextSerialChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u < u'Z') || (u >= u'a' && u < u'z') || (u >= u'0' && u < u'9'))
        return QChar(char16_t(u + 1));
    if (u == u'Z')
        return u'A';
    if (u == u'z')
        return u'a';
    if (u == u'9')
        return u'0';
    return c;
}

} // namespace

QString BuildConnectionString(const QString& databasePath, const QString& password)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + databasePath +
           u";Jet OLEDB:Database Password="_s + password;
}

namespace {

void openReportingLater(Query& query)
{
    try {
        query.open();
    } catch (const DamagedDatabaseError&) {
        // A damaged file must never look like an empty list.
        throw;
    } catch (const QirvoError&) {
        // Callers learn of the failure when they read the closed query, whose error names the cause.
    }
}

} // namespace

void OpenQuery(Query& query, const QString& sql, const QVariantList& params)
{
    query.setSql(sql, params);
    openReportingLater(query);
}

void OpenTable(Query& query, const QString& table, const QString& sql, const QVariantList& params)
{
    query.setTableSql(table, sql, params);
    openReportingLater(query);
}

int ExecSQLText(Query& query, const QString& sql, const QVariantList& params)
{
    query.setSql(sql, params);
    try {
        return query.execute();
    } catch (const QirvoError&) {
        // A result of 0 is the report; the cause stays in query.lastError() for callers that show it.
        return 0;
    }
}

QStringList DistinctValues(const QString& table, const QString& column, const Condition& where)
{
    Query& lookup = ShareDM->ADOQueryLookup;
    // Each value once, in the order it first appears, in either store: a plain distinct comes in the
    // file's scan order but in any order from the server.
    const QString firstRow = ShareDM->ADOConnection1.dialect().rowKey(table);
    OpenQuery(lookup,
              withWhere(u"Select "_s + column + u" from "_s + table, where) +
                  u" group by %1 order by min(%2)"_s.arg(column, firstRow),
              where.params);
    QStringList values;
    QSet<QString> seen;
    // Values equal apart from letter case count once, keeping the first spelling: "Ann" then "ann"
    // give only "Ann"; null and empty values are dropped.
    for (int row = 0; row < lookup.recordCount(); ++row) {
        const QString text = VariantToText(lookup.value(row, 0));
        if (text.isEmpty())
            continue;
        const QString key = text.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        values << text;
    }
    return values;
}

QVariant LookupFieldValue(const QString& table, const QString& column, const Condition& where)
{
    Query& lookup = ShareDM->ADOQueryLookup;
    // Ordering by the row key makes the earliest matching row the one read.
    OpenQuery(lookup,
              u"Select * from %1 where %2 order by %3"_s.arg(table, where.text,
                                                             ShareDM->ADOConnection1.dialect().rowKey(table)),
              where.params);
    if (lookup.recordCount() == 0)
        return {};
    const QVariant value = lookup.value(column);
    // Invalid, null and empty-string values all come back as an invalid QVariant, so callers need
    // test only isValid().
    if (!value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return {};
    return value;
}

bool UpdateTwoFields(const QString& table, const Condition& where, const QString& firstColumn,
                     const QVariant& firstValue, const QString& secondColumn, const QVariant& secondValue,
                     QString* failure)
{
    Query& lookup = ShareDM->ADOQueryLookup;
    try {
        // Opened as a table select so that the row can be changed: with no match a new row is
        // appended, otherwise the current row after opening is edited.
        lookup.setTableSql(table, u"Select * from "_s + table + u" where "_s + where.text, where.params);
        lookup.open();
        if (lookup.recordCount() == 0)
            lookup.append();
        else
            lookup.edit();
        lookup.setValue(secondColumn, secondValue);
        lookup.setValue(firstColumn, firstValue);
        lookup.post();
        return true;
    } catch (const QirvoError& error) {
        // The result is the report; the callers that tell the operator take the reason along.
        if (lookup.isActive())
            lookup.cancel();
        if (failure)
            *failure = error.message();
        return false;
    }
}

QString NextSerial(const QString& serial)
{
    QString next = serial;
    // Counts like an odometer from the right: a character that grows ends the loop, and one that
    // wraps or stays carries left. "A9" gives "B0", "Z9" gives "A0", "A-9" gives "B-0", and "ZZ"
    // wraps fully to "AA".
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        const QChar before = next[i];
        next[i] = nextSerialChar(before);
        if (next[i] > before)
            break;
    }
    return next;
}

std::optional<double> ReadNumber(const QString& text)
{
    // No amount, price or count of a workshop comes near this; beyond it sums lose their cents.
    constexpr double Bound = 1e12;
    // Takes an optional sign, digits with an optional point or a leading point, and an optional
    // exponent: "1.5", ".5", "3." and "2e3" match; "1,5", "1e" and an empty text do not.
    static const QRegularExpression plain(uR"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"_s);
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the user's locale; the checks then
    // reject "1e12", "-2e15" and an overflowing "1e400".
    const double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number) || std::abs(number) >= Bound)
        return std::nullopt;
    return number;
}

bool IsFloat(const QString& text)
{
    return ReadNumber(text).has_value();
}

QString VariantToText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Fifteen significant digits with 'g' hide binary noise: 0.30000000000000004 shows as "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString AppDir()
{
    if (!s_appDirOverride.isEmpty())
        return s_appDirOverride;
    // applicationDirPath has no trailing slash, so one is added to match the form of the
    // overrides.
    return QCoreApplication::applicationDirPath() + u'/';
}

namespace {

QString asFolder(const QString& folder)
{
    // An empty folder stays empty, so passing an empty string clears the override.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString DatabasePath()
{
    // The file beside the program wins whenever it exists; otherwise the user-folder path is
    // returned even if no file is there yet.
    const QString beside = AppDir() + DatabaseFileName;
    return QFile::exists(beside) ? beside : UserDataDir() + DatabaseFileName;
}

QString UserDataDir()
{
    if (!s_userDataDirOverride.isEmpty())
        return s_userDataDirOverride;
    // Ends with a slash, which the concatenation in DatabasePath relies on.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Qirvo/"_s;
}

void SetUserDataDirForTesting(const QString& folder)
{
    s_userDataDirOverride = asFolder(folder);
}

QString DatabaseTemplatePath()
{
    return AppDir() + u"template/"_s + DatabaseFileName;
}

void SetAppDirForTesting(const QString& folder)
{
    s_appDirOverride = asFolder(folder);
}
