// Campus network mode: the remote "campusHosts" lines, the hosts it writes into the patch
// (only IP addresses), and turning it on and off without touching the user's own entries.

#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/future_ext.h"
#include "common/print.h"
#include "controller/campus_network.h"
#include "controller_rig.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using Table = service::HostsTable;

namespace {

Table table(std::initializer_list<std::pair<QString, QString>> entries)
{
    return Table(entries);
}

} // namespace

class TestCampusNetwork : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    ControllerRig _rig;
    QStringList _remoteLines;
    bool _fetchFails = false;
    QStringList _domains;
    Table _resolved;
    QList<QStringList> _resolveCalls;
    QStringList _logLines;

    CampusNetworkHooks hooks()
    {
        CampusNetworkHooks hooks;
        hooks.fetchCampusHosts = [this]() -> QCoro::Task<QStringList> {
            if (_fetchFails)
                throw KarvoError(u"所有配置源都失败"_s);
            co_return _remoteLines;
        };
        hooks.extractServerDomains = [this](Profile) -> QCoro::Task<QStringList> { co_return _domains; };
        hooks.buildHosts = [this](QStringList names) -> QCoro::Task<Table> {
            _resolveCalls << names;
            co_return _resolved;
        };
        return hooks;
    }

    SettingsProviders& settings() { return _rig.container->settings(); }

    void setUserHosts(const Table& hosts)
    {
        settings().patchClashConfig.update([hosts](ClashConfig patch) {
            patch.hosts = hosts;
            patch.dns.useHosts = false;
            return patch;
        });
    }

    void useLocalProfile()
    {
        Profile profile;
        profile.id = 3;
        profile.label = u"local"_s;
        _rig.container->database().profiles().setValue({ profile });
        settings().currentProfileId.setValue(3);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
        _remoteLines.clear();
        _fetchFails = false;
        _domains.clear();
        _resolved.clear();
        _resolveCalls.clear();
        _logLines.clear();
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _logLines << line; });
    }

    void cleanup()
    {
        commonPrint().setAppLogSink({});
        _rig.reset();
    }

    void campusHostsLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Table>("expected");
        QTest::newRow("address and host") << QStringList { u"10.1.1.1 a.example"_s }
                                          << table({ { u"a.example"_s, u"10.1.1.1"_s } });
        QTest::newRow("IPv6") << QStringList { u"2001:db8::5 v6.example"_s }
                              << table({ { u"v6.example"_s, u"2001:db8::5"_s } });
        QTest::newRow("malformed lines skipped alone")
            << QStringList { u"10.0.0.1  two-spaces.example"_s, u"10.0.0.2\ttab.example"_s,
                   u"10.0.0.3 third.example extra"_s, u" 10.0.0.4 leading.example"_s, u"10.0.0.5 trailing.example "_s,
                   u"10.0.0.6 good.example"_s, u"   "_s, QString() }
            << table({ { u"good.example"_s, u"10.0.0.6"_s } });
        QTest::newRow("not an address") << QStringList { u"evil.example a.example"_s, u"10.0.0.300 b.example"_s,
                                               u"10.0.0.7 c.example"_s }
                                        << table({ { u"c.example"_s, u"10.0.0.7"_s } });
        QTest::newRow("later line replaces earlier")
            << QStringList { u"10.0.0.1 a.example"_s, u"10.0.0.2 b.example"_s, u"10.0.0.3 a.example"_s }
            << table({ { u"a.example"_s, u"10.0.0.3"_s }, { u"b.example"_s, u"10.0.0.2"_s } });
    }
    void campusHostsLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(Table, expected);
        QCOMPARE(campusHostsTable(lines), expected);
    }

    void onAndOffKeepTheUsersHosts()
    {
        CampusNetwork campus(*_rig.controller, hooks());
        setUserHosts(table({ { u"nas.home"_s, u"192.168.1.5"_s }, { u"shared.example"_s, u"192.168.1.6"_s } }));
        QVERIFY(!campus.isOn());
        _remoteLines = { u"10.0.0.1 hk.example"_s, u"10.0.0.2 shared.example"_s };

        QVERIFY(awaitTask(campus.enable()));
        QVERIFY(campus.isOn());
        QVERIFY(settings().overrideDns.value());
        QCOMPARE(settings().patchClashConfig.value().hosts,
            table({ { u"nas.home"_s, u"192.168.1.5"_s }, { u"shared.example"_s, u"10.0.0.2"_s },
                { u"hk.example"_s, u"10.0.0.1"_s } }));
        QCOMPARE(settings().campusHostKeys.value(), std::optional<QStringList>(QStringList { u"hk.example"_s }));
        QCOMPARE(_rig.fake->shutdowns, 1);
        QVERIFY(_resolveCalls.isEmpty());

        // Entries the user adds while the mode is on are theirs too.
        settings().patchClashConfig.update([](ClashConfig patch) {
            patch.hosts.append({ u"printer.home"_s, u"192.168.1.9"_s });
            return patch;
        });
        QVERIFY(awaitTask(campus.disable()));
        QVERIFY(!campus.isOn());
        QVERIFY(!settings().overrideDns.value());
        QVERIFY(!settings().patchClashConfig.value().dns.useHosts);
        QCOMPARE(settings().patchClashConfig.value().hosts,
            table({ { u"nas.home"_s, u"192.168.1.5"_s }, { u"shared.example"_s, u"10.0.0.2"_s },
                { u"printer.home"_s, u"192.168.1.9"_s } }));
        QCOMPARE(settings().campusHostKeys.value(), std::nullopt);
        QCOMPARE(_rig.fake->shutdowns, 2);
        // The remembered names are part of the stored settings.
        QVERIFY(settings().config.value().campusHostKeys == std::nullopt);
    }

    void enablingTwiceRemembersBoth()
    {
        CampusNetwork campus(*_rig.controller, hooks());
        _remoteLines = { u"10.0.0.1 a.example"_s };
        QVERIFY(awaitTask(campus.enable()));
        _remoteLines = { u"10.0.0.9 a.example"_s, u"10.0.0.2 b.example"_s };
        QVERIFY(awaitTask(campus.enable()));
        QCOMPARE(settings().campusHostKeys.value(), std::optional<QStringList>(QStringList { u"a.example"_s, u"b.example"_s }));
        QVERIFY(awaitTask(campus.disable()));
        QVERIFY(settings().patchClashConfig.value().hosts.isEmpty());
    }

    void resolvesTheProfileWhenNoLineIsUsable()
    {
        CampusNetwork campus(*_rig.controller, hooks());
        useLocalProfile();
        _remoteLines = { u"bad line here"_s };
        _domains = { u"hk.example"_s, u"jp.example"_s, u"us.example"_s };
        _resolved = table({ { u"hk.example"_s, u"10.0.0.1"_s }, { u"jp.example"_s, u"not-an-ip"_s },
            { u"us.example"_s, u"2001:db8::1"_s } });
        QVERIFY(awaitTask(campus.enable()));
        QCOMPARE(_resolveCalls.size(), 1);
        QCOMPARE(_resolveCalls.first(), (QStringList { u"hk.example"_s, u"jp.example"_s, u"us.example"_s }));
        QCOMPARE(settings().patchClashConfig.value().hosts,
            table({ { u"hk.example"_s, u"10.0.0.1"_s }, { u"us.example"_s, u"2001:db8::1"_s } }));
        QVERIFY(_logLines.join(u'\n').contains(u"jp.example"_s));
        // A local profile is not downloaded again.
        QCOMPARE(_rig.container->database().profiles().value().first().lastUpdateDate, std::nullopt);
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<Table>("resolved");
        QTest::addColumn<QString>("message");
        QTest::newRow("no profile") << false << false << QStringList {} << Table {} << u"No found subscription"_s;
        QTest::newRow("no domains") << true << false << QStringList {} << Table {}
                                    << u"Failed to extract valid domain from configuration file"_s;
        QTest::newRow("nothing resolved")
            << true << false << QStringList { u"a.example"_s } << table({ { u"a.example"_s, u"bogus"_s } })
            << u"Domain IP resolution failed, please check network connection"_s;
        QTest::newRow("configuration unreachable") << true << true << QStringList {} << Table {} << u"所有配置源都失败"_s;
    }
    void failuresChangeNothing()
    {
        QFETCH(bool, profile);
        QFETCH(bool, fetchFails);
        QFETCH(QStringList, domains);
        QFETCH(Table, resolved);
        QFETCH(QString, message);
        CampusNetwork campus(*_rig.controller, hooks());
        if (profile)
            useLocalProfile();
        const Table own = table({ { u"nas.home"_s, u"192.168.1.5"_s } });
        setUserHosts(own);
        _fetchFails = fetchFails;
        _domains = domains;
        _resolved = resolved;
        QVERIFY(!awaitTask(campus.enable()));
        QCOMPARE(_rig.messages->notifiers, QStringList { message });
        QCOMPARE(settings().patchClashConfig.value().hosts, own);
        QVERIFY(!campus.isOn());
        QCOMPARE(settings().campusHostKeys.value(), std::nullopt);
        QCOMPARE(_rig.fake->shutdowns, 0);
        QVERIFY(!campus.isRunning());
    }

    void oneChangeAtATime()
    {
        Completer<QStringList> remote;
        CampusNetworkHooks slow = hooks();
        slow.fetchCampusHosts = [remote]() -> QCoro::Task<QStringList> { co_return co_await remote.future(); };
        CampusNetwork campus(*_rig.controller, slow);
        QList<bool> running;
        connect(&campus, &CampusNetwork::runningChanged, this, [&running](bool on) { running << on; });
        auto first = campus.enable();
        QVERIFY(campus.isRunning());
        QVERIFY(!awaitTask(campus.disable()));
        remote.complete({ u"10.0.0.1 a.example"_s });
        QVERIFY(awaitTask(std::move(first)));
        QCOMPARE(running, (QList<bool> { true, false }));
        QVERIFY(campus.isOn());
    }

    void offWithoutRememberedNamesKeepsEverything()
    {
        CampusNetwork campus(*_rig.controller, hooks());
        settings().patchClashConfig.update([](ClashConfig patch) {
            patch.hosts = { { u"a.example"_s, u"10.0.0.1"_s } };
            patch.dns.useHosts = true;
            return patch;
        });
        settings().overrideDns.setValue(true);
        QVERIFY(campus.isOn());
        QVERIFY(awaitTask(campus.disable()));
        QVERIFY(!campus.isOn());
        QCOMPARE(settings().patchClashConfig.value().hosts, table({ { u"a.example"_s, u"10.0.0.1"_s } }));
    }
};

KARVO_TEST_MAIN(TestCampusNetwork)
#include "tst_campus_network.moc"
