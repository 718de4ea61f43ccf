#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "test_main.h"

// The catalog tool must stop the build on every kind of broken catalog, naming file, line and
// key. Each case starts from the valid fixture pair (English and Japanese, every key with arguments and a few without,
// English with the forms of its count texts) and breaks one catalog in one way.
class TestL10nGenerator : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        int exitCode;
        QString errors;
    };

    static QByteArray fixture(const QString& locale)
    {
        QFile file(QStringLiteral(KARVO_L10N_FIXTURES "/") + locale + QStringLiteral(".tsv"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(file.fileName()));
        return file.readAll();
    }

    static Run check(const QStringList& files)
    {
        QProcess tool;
        tool.start(QStringLiteral(KARVO_L10N_GEN), QStringList { QStringLiteral("--check") } + files);
        if (!tool.waitForFinished(30000))
            return { -1, QStringLiteral("tool did not finish") };
        return { tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError()) };
    }

    static QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void validPairPasses()
    {
        const Run run
            = check({ QStringLiteral(KARVO_L10N_FIXTURES "/en.tsv"), QStringLiteral(KARVO_L10N_FIXTURES "/ja.tsv") });
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.exitCode, 0);
    }

    void brokenCatalogFails_data()
    {
        QTest::addColumn<QString>("locale"); // the catalog broken: "en" or "ja"
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("expected"); // a line of the report

        const QByteArray cancel = "cancel\tキャンセル\n";
        QTest::newRow("missing key") << "ja" << cancel << QByteArray() << "ja.tsv:3: key 'cancel': missing key";
        QTest::newRow("missing last key")
            << "ja" << QByteArray("zoom\tズーム\n") << QByteArray() << "ja.tsv:75: key 'zoom': missing key";
        QTest::newRow("added key") << "ja" << cancel << cancel + "cancelAll\t全部\n"
                                   << "ja.tsv:4: key 'cancelAll': key not in the English catalog";
        const QByteArray about = "about\tについて\n";
        const QByteArray apply = "applyScriptFailed\t適用失敗: {error}\n";
        QTest::newRow("out of order") << "ja" << about + apply
                                      << apply
                + about << "ja.tsv:2: key 'about': out of order: must come before 'applyScriptFailed' (line 1)";
        QTest::newRow("capital sorts first")
            << "ja" << QByteArray("about\tについて\n") << QByteArray("about\tについて\nZoom\tズーム\n")
            << "ja.tsv:2: key 'Zoom': out of order";
        QTest::newRow("duplicate") << "ja" << cancel << cancel + cancel
                                   << "ja.tsv:4: key 'cancel': duplicate key (first on line 3)";
        QTest::newRow("empty text") << "ja" << cancel << QByteArray("cancel\t\n")
                                    << "ja.tsv:3: key 'cancel': empty text";
        QTest::newRow("bad escape") << "ja" << cancel << QByteArray("cancel\tキャ\\rンセル\n")
                                    << "ja.tsv:3: key 'cancel': bad escape '\\r'";
        QTest::newRow("backslash at end") << "ja" << cancel << QByteArray("cancel\tキャンセル\\\n")
                                          << "ja.tsv:3: key 'cancel': bad escape: backslash at end of text";
        QTest::newRow("stray brace") << "ja" << cancel << QByteArray("cancel\t{キャンセル}\n")
                                     << "ja.tsv:3: key 'cancel': stray '{'";
        QTest::newRow("closing brace") << "ja" << cancel << QByteArray("cancel\tキャンセル}\n")
                                       << "ja.tsv:3: key 'cancel': stray '}'";
        QTest::newRow("renamed argument")
            << "ja" << QByteArray("daysAgo\t{count} 日前") << QByteArray("daysAgo\t{days} 日前")
            << "ja.tsv:18: key 'daysAgo': argument names differ from English: has "
               "{days}, English has {count}";
        QTest::newRow("dropped argument")
            << "ja" << QByteArray("\t再試行 ({attempt}/{limit})") << QByteArray("\t再試行 ({attempt})")
            << "ja.tsv:55: key 'retryWithCount': argument names differ from English";
        QTest::newRow("argument twice") << "ja" << QByteArray("\t再試行 ({attempt}/{limit})")
                                        << QByteArray("\t再試行 ({attempt}/{limit}/{limit})")
                                        << "ja.tsv:55: key 'retryWithCount': argument names differ from English";
        QTest::newRow("argument in plain text") << "ja" << cancel << QByteArray("cancel\t{label}キャンセル\n")
                                                << "ja.tsv:3: key 'cancel': argument names differ from English";
        QTest::newRow("no tab") << "ja" << cancel << QByteArray("cancel キャンセル\n")
                                << "ja.tsv:3: no tab between key and text";
        QTest::newRow("tab in text") << "ja" << cancel << QByteArray("cancel\tキャン\tセル\n")
                                     << "ja.tsv:3: key 'cancel': more than one tab";
        QTest::newRow("empty line") << "ja" << cancel << cancel + "\n"
                                    << "ja.tsv:4: empty line";
        QTest::newRow("windows line end") << "ja" << cancel << QByteArray("cancel\tキャンセル\r\n")
                                          << "ja.tsv:3: key 'cancel': control character in text";
        QTest::newRow("no final newline") << "ja" << QByteArray("zoom\tズーム\n") << QByteArray("zoom\tズーム")
                                          << "ja.tsv:75: no newline at end of file";
        QTest::newRow("byte order mark") << "ja" << QByteArray("about\t")
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "about\t")
                                         << "ja.tsv:1: byte order mark at start of file";
        QTest::newRow("invalid UTF-8") << "ja" << cancel << QByteArray("cancel\t\xE3\x82\n")
                                       << "ja.tsv:3: invalid UTF-8";
        QTest::newRow("English argument renamed")
            << "en" << QByteArray("{count} days ago") << QByteArray("{n} days ago")
            << "en.tsv:19: key 'daysAgo': argument names differ: has {n}, needs {count} in this order";
        QTest::newRow("English arguments swapped")
            << "en" << QByteArray("Retry ({attempt}/{limit})") << QByteArray("Retry ({limit}/{attempt})")
            << "en.tsv:64: key 'retryWithCount': argument names differ";
        QTest::newRow("key shadows a member")
            << "en" << QByteArray("cancel\tCancel\n") << QByteArray("byName\tBy name\ncancel\tCancel\n")
            << "en.tsv:3: key 'byName': key clashes with a member of AppLocalizations";
        // A text that words its number either way still needs one of the ways, once.
        QTest::newRow("coupon without its number")
            << "ja" << QByteArray("{off}%オフ") << QByteArray("割引")
            << "ja.tsv:15: key 'couponDiscount': arguments none: needs some of {rate}, {off}, each once";
        QTest::newRow("coupon number twice")
            << "ja" << QByteArray("{off}%オフ") << QByteArray("{off}%オフ ({off}%)")
            << "ja.tsv:15: key 'couponDiscount': arguments {off}, {off}: needs some of";
        // Forms by number: English writes "one" beside each count text, Japanese none.
        const QByteArray hourOne = "hoursAgo_one\t{count} hour ago\n";
        QTest::newRow("English form missing")
            << "en" << hourOne << QByteArray()
            << "en.tsv:87: key 'hoursAgo_one': missing form 'one' of the count text 'hoursAgo'";
        QTest::newRow("form the language lacks") << "en" << hourOne << hourOne + "hoursAgo_two\t{count} hours ago\n"
                                                 << "en.tsv:34: key 'hoursAgo_two': no form 'two' in this language";
        QTest::newRow("form in a language without forms")
            << "ja" << QByteArray("hoursAgo\t{count} 時間前\n")
            << QByteArray("hoursAgo\t{count} 時間前\nhoursAgo_one\t{count} 時間前\n")
            << "ja.tsv:31: key 'hoursAgo_one': no form 'one' in this language (it has one form for every number)";
        QTest::newRow("form without the count")
            << "en" << hourOne << QByteArray("hoursAgo_one\tan hour ago\n")
            << "en.tsv:33: key 'hoursAgo_one': argument names differ from 'hoursAgo': has none, needs {count}";
        QTest::newRow("English parametric key lost")
            << "en" << QByteArray("urlTip\t{label} must be a url\n") << QByteArray()
            << "en.tsv:87: key 'urlTip': parametric key missing from the English catalog";
    }

    void brokenCatalogFails()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray broken = fixture(locale);
        QVERIFY2(broken.contains(from), "the case's text is not in the fixture");
        broken.replace(broken.indexOf(from), from.size(), to);
        const QString other = locale == u"en" ? QStringLiteral("ja") : QStringLiteral("en");
        const Run run = check({ write(dir, locale + QStringLiteral(".tsv"), broken),
            write(dir, other + QStringLiteral(".tsv"), fixture(other)) });

        QCOMPARE(run.exitCode, 1);
        const QString prefix = dir.path() + u'/';
        QVERIFY2(run.errors.contains(prefix + expected), qPrintable(run.errors));
    }

    void unknownLocaleFileFails()
    {
        QTemporaryDir dir;
        const Run run = check({ QStringLiteral(KARVO_L10N_FIXTURES "/en.tsv"),
            write(dir, QStringLiteral("de.tsv"), fixture(QStringLiteral("ja"))) });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("unknown locale 'de'")), qPrintable(run.errors));
    }

    void englishCatalogRequired()
    {
        const Run run = check({ QStringLiteral(KARVO_L10N_FIXTURES "/ja.tsv") });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("en.tsv must be given")), qPrintable(run.errors));
    }
};

KARVO_TEST_MAIN(TestL10nGenerator)
#include "tst_l10n_generator.moc"
