// Every fuzz harness run on every input of its corpus: the inputs the readers were fuzzed
// from and every input that ever found a fault. Each must end in the reader's own words.

#include <QDir>
#include <QFile>
#include <QTest>

#include "fuzz_target.h"
#include "test_main.h"

using namespace karvo;

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each harness has a corpus and each corpus a harness (a renamed one is not left out).
    void everyHarnessHasItsCorpus()
    {
        const QDir root(QStringLiteral(KARVO_FUZZ_CORPUS));
        QStringList corpora = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList harnesses;
        for (const auto& [name, target] : fuzz::targets())
            harnesses.append(QString::fromStdString(name));
        corpora.sort();
        harnesses.sort();
        QCOMPARE(corpora, harnesses);
        for (const QString& name : corpora)
            QVERIFY2(!QDir(root.filePath(name)).isEmpty(QDir::Files), qPrintable(name));
    }

    void replaysTheCorpus_data()
    {
        QTest::addColumn<QString>("harness");
        QTest::addColumn<QString>("path");
        const QDir root(QStringLiteral(KARVO_FUZZ_CORPUS));
        for (const auto& [name, target] : fuzz::targets()) {
            const QDir corpus(root.filePath(QString::fromStdString(name)));
            for (const QString& file : corpus.entryList(QDir::Files, QDir::Name)) {
                const QString row = QString::fromStdString(name) + u'/' + file;
                QTest::newRow(qPrintable(row)) << QString::fromStdString(name) << corpus.filePath(file);
            }
        }
    }

    void replaysTheCorpus()
    {
        QFETCH(QString, harness);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const fuzz::Target target = fuzz::targets().at(harness.toStdString());
        try {
            target(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()))));
        }
    }
};

KARVO_TEST_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
