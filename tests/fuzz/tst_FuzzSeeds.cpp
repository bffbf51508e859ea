#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// Every input a fuzzer ever found a fault with, and the seeds it starts from, run through their
// reader by the ordinary suite: a fault once mended stays mended without running the fuzzer.
class TestFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void seedsPassTheirReader_data();
    void seedsPassTheirReader();
};

void TestFuzzSeeds::seedsPassTheirReader_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    const QDir seeds(QStringLiteral(QIRVO_FUZZ_SEEDS));
    for (std::size_t index = 0; index < FuzzTargets().size(); ++index) {
        const QString name = QString::fromLatin1(FuzzTargets()[index].name);
        const QStringList files = QDir(seeds.filePath(name)).entryList(QDir::Files, QDir::Name);
        if (files.isEmpty())
            qFatal("the reader %s has no seeds", qPrintable(name));
        for (const QString& file : files)
            QTest::newRow(qPrintable(name + u'/' + file)) << int(index) << seeds.filePath(name + u'/' + file);
    }
}

void TestFuzzSeeds::seedsPassTheirReader()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    FuzzTargets()[std::size_t(target)].run(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           std::size_t(bytes.size()));
}

QTEST_MAIN(TestFuzzSeeds)
#include "tst_FuzzSeeds.moc"
