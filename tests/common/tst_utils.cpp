#include <cerrno>
#include <sys/stat.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "test_main.h"
#include "write_faults.h"

#include "common/clock.h"
#include "common/date_time_ext.h"
#include "common/error.h"
#include "common/file_ext.h"
#include "common/json.h"
#include "common/string_ext.h"
#include "l10n/app_localizations.h"
#include "models/num_ext.h"
#include "platform/utils.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QCoro::Task<int> answer()
{
    co_return 42;
}

} // namespace

class UtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void randomIds();
    void localeForString_data();
    void localeForString();
    void overwriteLabel_data();
    void overwriteLabel();
    void fileNameForDisposition_data();
    void fileNameForDisposition();
    void timeText_data();
    void timeText();
    void logFileName();
    void localIpAddressIsUsable();
    void handleWatchPassesResult();
    void trafficTexts_data();
    void trafficTexts();
    void fixedText_data();
    void fixedText();
    void textScale();
    void stringHelpers();
    void commonToJSON_data();
    void commonToJSON();
    void dateTexts();
    void lastUpdateTimeDesc_data();
    void lastUpdateTimeDesc();
    void fileWrites();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void writtenFileRights();
    void fileCopy();
    void fileDelete();
};

void UtilsTest::initTestCase()
{
    AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
}

void UtilsTest::randomIds()
{
    const QString first = id();
    QVERIFY2(QRegularExpression(u"^\\d{16}[a-z]{8}$"_s).match(first).hasMatch(), qPrintable(first));
    QVERIFY(first != id());

    const QString uuid = uuidV4();
    QVERIFY2(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                 .match(uuid)
                 .hasMatch(),
        qPrintable(uuid));

    for (int i = 0; i < 50; ++i) {
        const QString text = generateRandomString();
        QVERIFY(text.size() >= 20 && text.size() <= 200);
        for (QChar c : text) {
            const bool cjk = c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
            QVERIFY(cjk || (c.isLetterOrNumber() && c.unicode() < 128));
        }
    }
}

void UtilsTest::localeForString_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<Locale>>("expected");
    QTest::newRow("none") << std::optional<QString>() << std::optional<Locale>();
    QTest::newRow("language") << std::optional(u"en"_s) << std::optional(Locale { u"en"_s, {}, {} });
    QTest::newRow("country") << std::optional(u"zh_CN"_s) << std::optional(Locale { u"zh"_s, {}, u"CN"_s });
    QTest::newRow("script") << std::optional(u"zh_Hant_TW"_s) << std::optional(Locale { u"zh"_s, u"Hant"_s, u"TW"_s });
    QTest::newRow("four parts") << std::optional(u"a_b_c_d"_s) << std::optional<Locale>();
}

void UtilsTest::localeForString()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<Locale>, expected);
    QVERIFY(getLocaleForString(text) == expected);
}

void UtilsTest::overwriteLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"Work"_s << u"Work(1)"_s;
    QTest::newRow("one") << u"Work (1)"_s << u"Work (2)"_s;
    QTest::newRow("carry") << u"Work (9)"_s << u"Work (10)"_s;
    QTest::newRow("three digits") << u"Work (123)"_s << u"Work (124)"_s;
    QTest::newRow("only the end") << u"(3) Work (4)"_s << u"(3) Work (5)"_s;
    QTest::newRow("not at end") << u"Work (4) x"_s << u"Work (4) x(1)"_s;
    QTest::newRow("huge") << u"W(99999999999999999999)"_s << u"W(100000000000000000000)"_s;
    QTest::newRow("empty") << QString() << u"(1)"_s;
}

void UtilsTest::overwriteLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QCOMPARE(getOverwriteLabel(label), expected);
}

void UtilsTest::fileNameForDisposition_data()
{
    QTest::addColumn<std::optional<QString>>("header");
    QTest::addColumn<std::optional<QString>>("expected");
    auto row = [](const char* name, std::optional<QString> header, std::optional<QString> expected) {
        QTest::newRow(name) << header << expected;
    };
    row("none", std::nullopt, std::nullopt);
    row("extended", u"attachment; filename*=UTF-8''%E4%B8%AD.yaml"_s, u"中.yaml"_s);
    row("plain", u"attachment; filename=a.yaml"_s, u"a.yaml"_s);
    row("quoted", u"attachment; filename=\"my profile.yaml\""_s, u"my profile.yaml"_s);
    row("type only", u"attachment"_s, std::nullopt);
    row("extended wins", u"attachment; filename=\"b.yaml\"; filename*=utf-8''c%20d.yaml"_s, u"c d.yaml"_s);
    row("extended without quotes", u"attachment; filename*=c.yaml; filename=e.yaml"_s, u"e.yaml"_s);
    row("names any case", u"attachment; FileName=f.yaml"_s, u"f.yaml"_s);
    row("empty", u""_s, std::nullopt);
    row("garbage", u";;=;\"\""_s, std::nullopt);
}

void UtilsTest::fileNameForDisposition()
{
    QFETCH(std::optional<QString>, header);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(getFileNameForDisposition(header), expected);
}

void UtilsTest::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << u"00:00:00"_s;
    QTest::newRow("1h 2m 5s") << qint64((3600 + 120 + 5) * 1000) << u"01:02:05"_s;
    QTest::newRow("fraction cut") << qint64(59'999) << u"00:00:59"_s;
    QTest::newRow("99 hours") << qint64(99LL * 3600 * 1000 + 59'000) << u"99:00:59"_s;
    QTest::newRow("100 hours") << qint64(360'000'000) << u"99:59:59"_s;
}

void UtilsTest::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(getTimeText(ms), expected);
}

void UtilsTest::logFileName()
{
    const ManualClock clock(QDateTime::fromString(u"2024-05-01T13:05:09Z"_s, Qt::ISODate).toMSecsSinceEpoch());
    QCOMPARE(logFile(clock), u"Velto_2024-05-01.log"_s);
    QCOMPARE(getTrayIconPath(), u"assets/images/icon_white.png"_s);
}

void UtilsTest::localIpAddressIsUsable()
{
    // Machine-dependent: either nothing, or an address that is neither loopback nor link-local.
    const QString text = getLocalIpAddress();
    if (text.isEmpty())
        return;
    const QHostAddress address(text);
    QVERIFY2(!address.isNull() && !address.isLoopback() && !address.isLinkLocal(), qPrintable(text));
}

void UtilsTest::handleWatchPassesResult()
{
    QCOMPARE(test::awaitTask(handleWatch([] { return answer(); })), 42);
}

void UtilsTest::trafficTexts_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shortValue");
    QTest::newRow("bytes") << 1023.0 << u"1023"_s << u"B"_s << u"1023"_s;
    QTest::newRow("one KB") << 1024.0 << u"1"_s << u"KB"_s << u"1"_s;
    QTest::newRow("1.5 KB") << 1536.0 << u"1.5"_s << u"KB"_s << u"2"_s;
    QTest::newRow("MB") << 5.25 * 1024 * 1024 << u"5.3"_s << u"MB"_s << u"5"_s;
    QTest::newRow("TB stops") << std::pow(1024.0, 5) << u"1024"_s << u"TB"_s << u"1024"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s << u"B"_s << u"0"_s;
}

void UtilsTest::trafficTexts()
{
    QFETCH(double, bytes);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, shortValue);
    QCOMPARE(traffic(bytes), (TrafficShow { value, unit }));
    QCOMPARE(shortTraffic(bytes), (TrafficShow { shortValue, u" "_s + unit }));
}

void UtilsTest::fixedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 1.0 << u"1"_s;
    QTest::newRow("rounded down") << 2.34 << u"2.3"_s;
    QTest::newRow("kept") << 10.5 << u"10.5"_s;
    QTest::newRow("rounds up") << 9.96 << u"10"_s;
    QTest::newRow("ten") << 10.0 << u"10"_s;
}

void UtilsTest::fixedText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(fixed(value), expected);
}

void UtilsTest::textScale()
{
    QCOMPARE(ap(10, 1.0), 10.0);
    QCOMPARE(ap(10, 2.0), 15.0);
    QCOMPARE(ap(10, 0.8), 9.0);
    QCOMPARE(mAp(10, 2.0), 10.0);
    QCOMPARE(mAp(10, 0.8), 9.0);
}

void UtilsTest::stringHelpers()
{
    QCOMPARE(toMd5(QString()), u"d41d8cd98f00b204e9800998ecf8427e"_s);
    QCOMPARE(
        toMd5(u"中"_s), QString::fromLatin1(QCryptographicHash::hash("\xe4\xb8\xad", QCryptographicHash::Md5).toHex()));

    QVERIFY(isUrl(u"https://x"_s));
    QVERIFY(isUrl(u"ftp://x"_s));
    QVERIFY(!isUrl(u"HTTP://x"_s));
    QVERIFY(!isUrl(u" http://x"_s));
    QVERIFY(!isUrl(u"file:///x"_s));

    QCOMPARE(takeFirstValid(u"  "_s, { std::nullopt, u"  text  "_s, u"later"_s }), u"text"_s);
    QCOMPARE(takeFirstValid(u" own "_s, { u"other"_s }), u"own"_s);
    QCOMPARE(takeFirstValid(std::nullopt, { std::nullopt, u"\t"_s }), QString());
}

void UtilsTest::commonToJSON_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // What a failure says, in our words (no library's text).
    QTest::addColumn<QString>("error");
    const QString longList = u"["_s + QStringList(20000, u"1"_s).join(u',') + u"]"_s; // beyond 51200 characters
    QTest::newRow("short") << u"{\"a\":[1,2]}"_s << true << QString();
    QTest::newRow("long, in a worker") << longList << true << QString();
    QTest::newRow("short malformed") << u"{\"a\":"_s << false << u"invalid JSON: the text ends too soon"_s;
    QTest::newRow("long malformed") << QString(longList).chopped(1) << false
                                    << u"invalid JSON: the text ends too soon"_s;
    QTest::newRow("damaged literal") << u"{\"a\":1,\n\"b\":tru}"_s << false << u"invalid JSON at line 2, column 8"_s;
    QTest::newRow("number too large") << u"{\"a\":1e400}"_s << false
                                      << u"invalid JSON: a number beyond the range of numbers"_s;
    QTest::newRow("NUL byte after the value")
        << u"{\"a\":1}"_s + QChar(0) + u"{"_s << false << u"invalid JSON at line 1, column 8"_s;
    QTest::newRow("negative too large") << u"[-1e400]"_s << false
                                        << u"invalid JSON: a number beyond the range of numbers"_s;
}

void UtilsTest::commonToJSON()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    std::optional<json::Json> value;
    QString failure;
    try {
        value = test::awaitTask(karvo::commonToJSON(text));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    QCOMPARE(value.has_value(), valid);
    if (valid)
        QCOMPARE(json::dump(*value), text.toUtf8());
    else
        QCOMPARE(failure, error);
}

void UtilsTest::dateTexts()
{
    const QDateTime time(QDate(2024, 5, 1), QTime(13, 5, 9));
    QCOMPARE(show(time), u"2024-05-01"_s);
    QCOMPARE(showFull(time), u"2024-05-01 13:05:09"_s);
    const ManualClock clock(time.toMSecsSinceEpoch());
    QVERIFY(isBeforeNow(time.addMSecs(-1), clock));
    QVERIFY(!isBeforeNow(time, clock));
}

void UtilsTest::lastUpdateTimeDesc_data()
{
    QTest::addColumn<qint64>("agoMs");
    QTest::addColumn<QString>("expected");
    constexpr qint64 minute = 60'000, hour = 60 * minute, day = 24 * hour;
    QTest::newRow("future") << -5 * minute << u"Just now"_s;
    QTest::newRow("59 s") << minute - 1 << u"Just now"_s;
    QTest::newRow("1 min") << minute << u"1 minute ago"_s;
    QTest::newRow("59 min") << hour - 1 << u"59 minutes ago"_s;
    QTest::newRow("23 h") << day - 1 << u"23 hours ago"_s;
    QTest::newRow("1 day") << day << u"1 day ago"_s;
    QTest::newRow("29 days") << 30 * day - 1 << u"29 days ago"_s;
    QTest::newRow("30 days") << 30 * day << u"1 month ago"_s;
    QTest::newRow("364 days") << 364 * day << u"12 months ago"_s;
    QTest::newRow("365 days") << 365 * day << u"1 year ago"_s;
    QTest::newRow("800 days") << 800 * day << u"2 years ago"_s;
}

void UtilsTest::lastUpdateTimeDesc()
{
    QFETCH(qint64, agoMs);
    QFETCH(QString, expected);
    const ManualClock clock;
    QCOMPARE(karvo::lastUpdateTimeDesc(QDateTime::fromMSecsSinceEpoch(clock.nowMs() - agoMs), clock), expected);
}

void UtilsTest::fileWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a/b/file.txt"_s);
    QCOMPARE(safeWriteAsString(path, u"long old text"_s), path);
    QCOMPARE(safeWriteAsString(path, u"中"_s), path);
    QCOMPARE(readFile(path), QByteArray("\xe4\xb8\xad"));
    safeWriteAsBytes(path, QByteArray("\0\1", 2));
    QCOMPARE(readFile(path), QByteArray("\0\1", 2));
    // A folder where the file should be is an error, not a silent success.
    QVERIFY_THROWS_EXCEPTION(KarvoError, safeWriteAsString(dir.filePath(u"a/b"_s), u"x"_s));
}

void UtilsTest::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("hasOldFile");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<WriteFailure>("failure");
    QTest::addColumn<QString>("text");

    // The disk fills up part-way through the new content.
    QTest::newRow("disk full over an old file")
        << u"full"_s << true << EFBIG << WriteFailure::diskFull << u"Could not save settings.json: the disk is full"_s;
    QTest::newRow("disk full, new file") << u"full"_s << false << EFBIG << WriteFailure::diskFull
                                         << u"Could not save settings.json: the disk is full"_s;
    // The folder cannot hold files (a file took its place).
    QTest::newRow("folder not usable") << u"folder"_s << false << ENOTDIR << WriteFailure::notWritable
                                       << u"Could not save settings.json: the folder is not writable"_s;
    // The last step, the rename over the target, fails: a folder stands where the file goes.
    QTest::newRow("rename refused") << u"rename"_s << false << EISDIR << WriteFailure::notWritable
                                    << u"Could not save settings.json: the folder is not writable"_s;
}

void UtilsTest::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, hasOldFile);
    QFETCH(int, errorNumber);
    QFETCH(WriteFailure, failure);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QString folder = dir.filePath(u"data"_s);
    const QByteArray old = "the user's settings, whole";
    if (hasOldFile)
        writeFileAtomically(folder + u"/settings.json"_s, old);
    QDir().mkpath(folder);
    if (fault == u"folder"_s) {
        QVERIFY(test::blockFolder(folder));
        folder += u"/inner"_s;
    } else if (fault == u"rename"_s) {
        QVERIFY(QDir().mkpath(folder + u"/settings.json/kept"_s));
    }
    const QString path = folder + u"/settings.json"_s;

    std::optional<FileWriteError> caught;
    {
        std::optional<test::FileSizeLimit> limit;
        if (fault == u"full"_s) {
            limit.emplace(4096);
            QVERIFY(limit->isActive());
        }
        try {
            writeFileAtomically(path, QByteArray(64 * 1024, 'n'));
        } catch (const FileWriteError& error) {
            caught = error;
        }
    }
    QVERIFY(caught);
    QCOMPARE(caught->errorNumber(), errorNumber);
    QCOMPARE(caught->failure(), failure);
    QCOMPARE(caught->message(), text);
    QCOMPARE(caught->path(), path);
    if (hasOldFile)
        QCOMPARE(test::fileBytes(path), old);
    else if (fault == u"full"_s)
        QVERIFY(!QFileInfo::exists(path));
    if (fault != u"folder"_s)
        QCOMPARE(test::strayEntries(folder, { u"settings.json"_s }), QStringList());
}

void UtilsTest::writtenFileRights()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f"_s);
    const auto mode = [&path] {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    writeFileAtomically(path, "secret", FileAccess::ownerOnly);
    QCOMPARE(mode(), 0600u);
    // A replaced file keeps the rights it had; credentials are owner-only whatever was there.
    ::chmod(QFile::encodeName(path).constData(), 0640);
    writeFileAtomically(path, "plain");
    QCOMPARE(mode(), 0640u);
    writeFileAtomically(path, "secret again", FileAccess::ownerOnly);
    QCOMPARE(mode(), 0600u);
    QCOMPARE(test::fileBytes(path), QByteArray("secret again"));
}

void UtilsTest::fileCopy()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/profile.yaml"_s);
    const QString target = dir.filePath(u"dst/deep/copy.yaml"_s);

    // A missing source is created empty; nothing is copied.
    QCOMPARE(safeCopy(source, target), std::nullopt);
    QVERIFY(QFileInfo(source).isFile());
    QCOMPARE(QFileInfo(source).size(), qint64(0));
    QVERIFY(!QFileInfo::exists(target));

    safeWriteAsString(source, u"proxies: []"_s);
    safeWriteAsString(target, u"an older and longer copy"_s);
    QCOMPARE(safeCopy(source, target), std::optional(target));
    QCOMPARE(readFile(target), QByteArray("proxies: []"));
}

void UtilsTest::fileDelete()
{
    QTemporaryDir dir;
    safeDelete(dir.filePath(u"missing"_s)); // completes quietly

    const QString file = safeWriteAsString(dir.filePath(u"f.txt"_s), u"x"_s);
    safeDelete(file);
    QVERIFY(!QFileInfo::exists(file));

    const QString folder = dir.filePath(u"folder"_s);
    safeWriteAsString(folder + u"/inner.txt"_s, u"x"_s);
    QVERIFY_THROWS_EXCEPTION(KarvoError, safeDelete(folder));
    QVERIFY(QFileInfo::exists(folder));
    safeDelete(folder, true);
    QVERIFY(!QFileInfo::exists(folder));
}

KARVO_TEST_MAIN(UtilsTest)
#include "tst_utils.moc"
