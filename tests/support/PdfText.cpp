#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs pdftotext with -layout, writing to standard output, and strips every space from what it
// prints. A missing executable gives nullopt. A run longer than 30 seconds or a nonzero exit fails
// the test.
std::optional<QString> PdfText(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        return std::nullopt;
    QProcess extract;
    extract.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0)
        QTest::qFail(qPrintable(u"pdftotext failed on "_s + pdf), __FILE__, __LINE__);
    return QString::fromUtf8(extract.readAllStandardOutput()).remove(u' ');
}
