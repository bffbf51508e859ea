/*
 * Gives each reader of outside input a named function that feeds it arbitrary bytes, either as
 * UTF-8 text, as raw bytes, or as a file in a temporary folder. The run functions wrap the reader
 * in refusalsAllowed, so a QirvoError counts as a valid answer. Where a reader's result must keep
 * a rule, such as a finite width or a port in range, the run function checks it and calls qFatal,
 * which aborts and so counts as a crash. FuzzTargets() hands the same static table to the
 * libFuzzer entry point, which picks one entry by name, and to the seed test, which runs every
 * entry.
 */
#include "FuzzTargets.h"

#include "DatabaseCopies.h"
#include "ImportPlan.h"
#include "QirvoError.h"
#include "ReportExpression.h"
#include "ReportTemplate.h"
#include "Rounding.h"
#include "ServerAddress.h"
#include "ShareDMUnit.h"
#include "SheetFile.h"
#include "SqlDialect.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString textOf(const std::uint8_t* data, std::size_t size)
{
    // Invalid UTF-8 sequences become replacement characters, so every byte string yields some
    // text.
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Runs the reader; its refusals are answers, not findings.
template <typename Reader> void refusalsAllowed(Reader&& reader)
{
    try {
        reader();
    } catch (const QirvoError&) {
    }
}

// The file of the bytes, written where only this run looks.
QString fileOf(const QTemporaryDir& folder, const QString& name, const std::uint8_t* data, std::size_t size)
{
    // The folder and the file are deleted when the caller's QTemporaryDir goes out of scope. If
    // the open fails, the path is still returned and the reader gets a file that is not there.
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytesOf(data, size));
    return path;
}

void fuzzTemplate(const std::uint8_t* data, std::size_t size)
{
    refusalsAllowed([&] {
        const ReportTemplate report = ReportTemplate::parse(textOf(data, size), u"Fuzz.frf"_s);
        for (const ReportTemplate::Column& column : report.columns) {
            if (!std::isfinite(column.widthMm) || column.widthMm <= 0 ||
                column.widthMm > ReportTemplate::WidestColumnMm)
                qFatal("a column width the template should have refused: %f", column.widthMm);
            // Each accepted column's format is tried on a fixed value, so the format string itself
            // is what is tested.
            if (ReportExpression::formatValue(1234.5678, column.format).contains(u"nan"_s))
                qFatal("a format that prints nan");
        }
        if (!std::isfinite(report.fontPt))
            qFatal("a font size that is no number");
    });
}

void fuzzExpression(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    refusalsAllowed([&] { ReportExpression::checkSyntax(text); });
    // Only a format that formatProblem reports no problem with is rendered; the value is just
    // below zero.
    if (ReportExpression::formatProblem(text).isEmpty() &&
        ReportExpression::formatValue(-0.0049999, text).contains(u"nan"_s))
        qFatal("a format that prints nan");
}

void fuzzBackup(const std::uint8_t* data, std::size_t size)
{
    const QTemporaryDir folder;
    const QString path = fileOf(folder, u"备份.mdb"_s, data, size);
    refusalsAllowed([&] { DatabaseCopies::examineBackup(path); });
}

void fuzzNumbers(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    // Both an empty optional and a finite number pass; only an infinity or NaN aborts.
    if (const std::optional<double> number = ReadNumber(text); number && !std::isfinite(*number))
        qFatal("a number read that is no number");
    ImportNumber(text);
    ImportDate(text);
    // NextSerial is given only texts shorter than 64 UTF-16 units.
    if (text.size() < 64)
        NextSerial(text);
    // The first byte gives the number of decimals, from -128 to 127. For example, byte 130 asks
    // for 2 decimals and byte 0 asks for -128. Empty input uses 0.
    const int decimals = size > 0 ? int(data[0]) - 128 : 0;
    // Only NaN aborts; an infinite result is let through.
    if (const double rounded = roundHalfEven(1234.5678, decimals); std::isnan(rounded))
        qFatal("rounding to %d decimals gave no number", decimals);
}

void fuzzAddress(const std::uint8_t* data, std::size_t size)
{
    refusalsAllowed([&] {
        const ServerAddress address = ServerAddress::parse(textOf(data, size));
        // An address that parses must name a database and a port from 1 to 65535.
        if (address.port() <= 0 || address.port() > 65535 || address.databaseName().isEmpty())
            qFatal("an address accepted that names no database on a port");
        // Written back, the address names the same database.
        if (ServerAddress::parse(address.url()).shown() != address.shown())
            qFatal("an address written back names another database");
    });
}

void fuzzDialect(const std::uint8_t* data, std::size_t size)
{
    const QString sql = textOf(data, size);
    const SqlDialect server(SqlDialect::Store::Server);
    // The outputs are discarded; only a crash, hang or undefined behaviour in translate and rowKey
    // matters here, for both the server store and the default dialect.
    server.translate(sql);
    server.rowKey(sql);
    SqlDialect().translate(sql);
}

void fuzzSheet(const std::uint8_t* data, std::size_t size)
{
    // The same bytes go to two readers: once as CSV from memory, and once from a file named as a
    // workbook.
    refusalsAllowed([&] { SheetFile::readCsv(bytesOf(data, size)); });
    const QTemporaryDir folder;
    const QString path = fileOf(folder, u"名单.xlsx"_s, data, size);
    refusalsAllowed([&] { SheetFile::read(path); });
}

} // namespace

const std::vector<FuzzTarget>& FuzzTargets()
{
    // These names are also the folder names under the seeds directory that tst_FuzzSeeds reads,
    // and the values QIRVO_FUZZ_TARGET is matched against.
    static const std::vector<FuzzTarget> targets{
        {"template", fuzzTemplate}, {"expression", fuzzExpression}, {"backup", fuzzBackup},
        {"numbers", fuzzNumbers},   {"address", fuzzAddress},       {"dialect", fuzzDialect},
        {"sheet", fuzzSheet},
    };
    return targets;
}
