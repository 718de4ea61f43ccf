#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/file_ext.h"
#include "models/profile.h"
#include "platform/app_path.h"
#include "await_task.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray subscriptionYaml()
{
    return readAll(QStringLiteral(MODELS_FIXTURES "/subscription.yaml"));
}

Profile subscription(qint64 id, const QString& label)
{
    Profile profile;
    profile.id = id;
    profile.label = label;
    profile.url = u"https://sub.example.test/api/v1/client/subscribe?token=abc"_s;
    profile.autoUpdateDuration = std::chrono::hours(24);
    return profile;
}

QList<Profile> profilesLabelled(const QStringList& labels)
{
    QList<Profile> profiles;
    for (qsizetype i = 0; i < labels.size(); ++i)
        profiles << subscription(100 + i, labels[i]);
    return profiles;
}

// A core stand-in: remembers what it was asked to check and answers `error`.
struct FakeCore
{
    QString error;
    QString checkedPath;
    QByteArray checkedContent;
    QFileDevice::Permissions checkedPermissions;

    ConfigValidator validator()
    {
        return [this](QString path) -> QCoro::Task<QString> {
            checkedPath = path;
            checkedContent = readAll(path);
            checkedPermissions = QFile::permissions(path);
            co_return QString(error); // a copy: the member must stay for the test to read
        };
    }
};

// A subscription server stand-in: answers with `response` or fails like the HTTP layer does.
struct FakeServer
{
    HttpResponse response;
    std::optional<QString> failure;
    QStringList requested;

    ProfileDownloader downloader()
    {
        return [this](QString url) -> QCoro::Task<HttpResponse> {
            requested << url;
            if (failure)
                throw KarvoError(*failure);
            co_return HttpResponse(response);
        };
    }
};

// The error text a task ends with, "" when it succeeds.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        test::awaitTask(std::move(task));
    } catch (const KarvoError& e) {
        return e.message();
    }
    return QString();
}

const QFileDevice::Permissions ownerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;

private Q_SLOTS:
    void init()
    {
        QVERIFY(_home.isValid());
        QDir(_home.path()).removeRecursively();
        QDir().mkpath(_home.path());
        appPath().setHomeDirOverride(_home.path());
    }

    void formHString_data()
    {
        QTest::addColumn<std::optional<QString>>("header");
        QTest::addColumn<SubscriptionInfo>("expected");
        QTest::newRow("all four") << std::optional(u"upload=1; download=2; total=30; expire=99"_s)
                                  << SubscriptionInfo { 1, 2, 30, 99 };
        QTest::newRow("no blanks, other order")
            << std::optional(u"total=30;expire=99;upload=1;download=2"_s) << SubscriptionInfo { 1, 2, 30, 99 };
        QTest::newRow("value not a number") << std::optional(u"upload=1; total=x"_s) << SubscriptionInfo { 1, 0, 0, 0 };
        QTest::newRow("trailing separator") << std::optional(u"upload=1;"_s) << SubscriptionInfo { 1, 0, 0, 0 };
        QTest::newRow("keys are case-sensitive") << std::optional(u"UPLOAD=5"_s) << SubscriptionInfo {};
        QTest::newRow("later key wins") << std::optional(u"upload=1; upload=7"_s) << SubscriptionInfo { 7, 0, 0, 0 };
        QTest::newRow("later bad value clears") << std::optional(u"upload=1; upload=x"_s) << SubscriptionInfo {};
        QTest::newRow("unknown keys ignored")
            << std::optional(u"plan=gold; download=4"_s) << SubscriptionInfo { 0, 4, 0, 0 };
        QTest::newRow("empty text") << std::optional(QString()) << SubscriptionInfo {};
        QTest::newRow("no header") << std::optional<QString>() << SubscriptionInfo {};
        QTest::newRow("quota above 32 bits")
            << std::optional(u"total=1099511627776"_s) << SubscriptionInfo { 0, 0, 1099511627776LL, 0 };
    }
    void formHString()
    {
        QFETCH(std::optional<QString>, header);
        QFETCH(SubscriptionInfo, expected);
        QCOMPARE(SubscriptionInfo::formHString(header), expected);
    }

    void linkKey_data()
    {
        QTest::addColumn<ProfileRuleLink>("link");
        QTest::addColumn<QString>("key");
        QTest::newRow("profile, rule, scene") << ProfileRuleLink { 7, 9, RuleScene::added, u"a0"_s } << u"7_9_added"_s;
        QTest::newRow("global rule") << ProfileRuleLink { std::nullopt, 9, std::nullopt, std::nullopt } << u"9"_s;
        QTest::newRow("profile id equal to rule id")
            << ProfileRuleLink { 5, 5, RuleScene::disabled, std::nullopt } << u"5_disabled"_s;
    }
    void linkKey()
    {
        QFETCH(ProfileRuleLink, link);
        QFETCH(QString, key);
        QCOMPARE(karvo::linkKey(link), key);
    }

    void uniqueLabels_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("wished");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("new beside Work and Work(1)")
            << QStringList { u"Work"_s, u"Work(1)"_s } << qint64(1) << u"Work"_s << u"Work(2)"_s << qsizetype(3);
        QTest::newRow("same id keeps its label")
            << QStringList { u"Work"_s, u"Work(1)"_s } << qint64(100) << u"Work"_s << u"Work"_s << qsizetype(2);
        QTest::newRow("trailing number increased")
            << QStringList { u"Home(3)"_s } << qint64(1) << u"Home(3)"_s << u"Home(4)"_s << qsizetype(2);
        QTest::newRow("blank label gives the id")
            << QStringList { u"Work"_s } << qint64(42) << u"   "_s << u"42"_s << qsizetype(2);
        QTest::newRow("trimmed") << QStringList {} << qint64(1) << u" Home "_s << u"Home"_s << qsizetype(1);
    }
    void uniqueLabels()
    {
        QFETCH(QStringList, existing);
        QFETCH(qint64, id);
        QFETCH(QString, wished);
        QFETCH(QString, stored);
        QFETCH(qsizetype, count);
        const QList<Profile> before = profilesLabelled(existing);
        const auto [after, profile] = copyAndAddProfile(before, subscription(id, wished));
        QCOMPARE(profile.label, stored);
        QCOMPARE(after.size(), count);
        QCOMPARE(getProfile(after, id), profile);
        QCOMPARE(before, profilesLabelled(existing)); // the original list is unchanged
        if (id == 100)
            QCOMPARE(after.indexOf(profile), 0); // replaced in place
    }

    void updateStoresValidatedDownload()
    {
        FakeCore core;
        FakeServer server;
        server.response.statusCode = 200;
        server.response.body = subscriptionYaml();
        server.response.headers = { { "Content-Disposition", "attachment; filename*=UTF-8''%E6%9C%BA%E5%9C%BA.yaml" },
            { "Subscription-Userinfo", "upload=1024; download=2048; total=107374182400; expire=1767225600" } };

        const QDateTime before = QDateTime::currentDateTime();
        const Profile updated
            = test::awaitTask(updateProfile(subscription(999999, u""_s), core.validator(), server.downloader()));

        QCOMPARE(server.requested, QStringList { subscription(1, {}).url });
        QCOMPARE(updated.label, u"机场.yaml"_s);
        QCOMPARE(updated.subscriptionInfo, SubscriptionInfo(1024, 2048, 107374182400LL, 1767225600));
        QVERIFY(updated.lastUpdateDate && *updated.lastUpdateDate >= before);
        QCOMPARE(core.checkedContent, subscriptionYaml());
        QCOMPARE(core.checkedPermissions & ~ownerOnly, QFileDevice::Permissions());
        QVERIFY2(!QFile::exists(core.checkedPath), "the temporary file is removed");

        const QString path = appPath().getProfilePath(999999);
        QCOMPARE(readAll(path), subscriptionYaml());
        QCOMPARE(QFile::permissions(path) & ~ownerOnly, QFileDevice::Permissions());
    }

    void updateLabelFallbacks_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own label first") << u" Mine "_s << QByteArray("attachment; filename=a.yaml") << u"Mine"_s;
        QTest::newRow("file name") << u""_s << QByteArray("attachment; filename=a.yaml") << u"a.yaml"_s;
        QTest::newRow("blank label, no header: the id") << u"   "_s << QByteArray() << u"42"_s;
        QTest::newRow("header without a name: the id") << u""_s << QByteArray("attachment") << u"42"_s;
    }
    void updateLabelFallbacks()
    {
        QFETCH(QString, label);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, expected);
        FakeCore core;
        FakeServer server;
        server.response.body = "proxies: []\n";
        if (!disposition.isEmpty())
            server.response.headers = { { "content-disposition", disposition } };
        const Profile updated
            = test::awaitTask(updateProfile(subscription(42, label), core.validator(), server.downloader()));
        QCOMPARE(updated.label, expected);
        QCOMPARE(updated.subscriptionInfo, SubscriptionInfo {}); // no quota header: all zeros
    }

    void rejectedFileKeepsOldContent()
    {
        const QString path = appPath().getProfilePath(7);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("mode: rule\n");
        old.close();

        FakeCore core;
        core.error = u"yaml: line 3: mapping values are not allowed in this context"_s;
        FakeServer server;
        server.response.body = "proxies: [\n  bad: : :";
        QCOMPARE(
            failureOf(updateProfile(subscription(7, u"Work"_s), core.validator(), server.downloader())), core.error);
        QCOMPARE(readAll(path), QByteArray("mode: rule\n"));
        QVERIFY2(!QFile::exists(core.checkedPath), "the temporary file is removed after a rejection too");
    }

    // The disk fills up while the downloaded profile is stored: the profile file keeps its old
    // content (a new profile gets no file at all, which would pass for a downloaded one), and
    // the caller hears why.
    void failedWriteKeepsTheProfile_data()
    {
        QTest::addColumn<bool>("hasOldFile");
        QTest::newRow("update of a profile") << true;
        QTest::newRow("first download") << false;
    }

    void failedWriteKeepsTheProfile()
    {
        QFETCH(bool, hasOldFile);
        const QString path = appPath().getProfilePath(9);
        const QByteArray old = "mode: rule\nproxies: []\n";
        if (hasOldFile)
            writeFileAtomically(path, old);
        FakeCore core;
        FakeServer server;
        server.response.body = QByteArray(64 * 1024, '#');
        std::optional<FileWriteError> caught;
        {
            const test::FileSizeLimit limit(60 * 1024);
            try {
                test::awaitTask(updateProfile(subscription(9, u"Work"_s), core.validator(), server.downloader()));
            } catch (const FileWriteError& error) {
                caught = error;
            }
        }
        QVERIFY(caught);
        QCOMPARE(caught->failure(), WriteFailure::diskFull);
        QCOMPARE(caught->message(), u"Could not save 9.yaml: the disk is full"_s);
        QCOMPARE(QFile::exists(path), hasOldFile);
        if (hasOldFile)
            QCOMPARE(readAll(path), old);
        QCOMPARE(test::strayEntries(QFileInfo(path).absolutePath(), { u"9.yaml"_s }), QStringList());
    }

    void downloadFailureWritesNothing()
    {
        FakeCore core;
        FakeServer server;
        server.failure = u"Network exception, please check your connection and try again"_s;
        QCOMPARE(failureOf(updateProfile(subscription(8, u"Work"_s), core.validator(), server.downloader())),
            *server.failure);
        QVERIFY(core.checkedPath.isEmpty());
        QVERIFY(!QFile::exists(appPath().getProfilePath(8)));
    }

    void checkAndUpdateAndCopy_data()
    {
        QTest::addColumn<bool>("hasUrl");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("local profile, file missing") << false << false << false;
        QTest::newRow("subscription, file present") << true << true << false;
        QTest::newRow("subscription, file missing") << true << false << true;
    }
    void checkAndUpdateAndCopy()
    {
        QFETCH(bool, hasUrl);
        QFETCH(bool, fileExists);
        QFETCH(bool, downloads);
        Profile profile = subscription(5, u"Work"_s);
        if (!hasUrl)
            profile.url.clear();
        const QString path = appPath().getProfilePath(5);
        if (fileExists) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeCore core;
        FakeServer server;
        server.response.body = subscriptionYaml();
        const std::optional<Profile> result
            = test::awaitTask(karvo::checkAndUpdateAndCopy(profile, core.validator(), server.downloader()));
        QCOMPARE(result.has_value(), downloads);
        QCOMPARE(server.requested.size(), downloads ? 1 : 0);
        QCOMPARE(QFile::exists(path), fileExists || downloads);
        if (downloads)
            QCOMPARE(readAll(path), subscriptionYaml());
    }

    void profileFileCreatedEmpty()
    {
        const QString path = profileFile(subscription(11, u"x"_s));
        QCOMPARE(path, _home.path() + u"/profiles/11.yaml"_s);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(updatingKey(subscription(11, u"x"_s)), u"profile_11"_s);
    }
};

KARVO_TEST_MAIN(TestProfile)
#include "tst_profile.moc"
