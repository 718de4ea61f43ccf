#include <optional>

#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include "providers/database_source.h"
#include "common/country.h"
#include "providers/derived_providers.h"
#include "providers/provider_container.h"
#include "test_main.h"
#include "test_metatypes.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

Proxy proxy(const QString& name, const QString& type = u"Shadowsocks"_s, std::optional<QString> now = std::nullopt)
{
    return Proxy { name, type, std::move(now) };
}

Group group(const QString& name, QList<Proxy> all, std::optional<QString> now = std::nullopt,
    GroupType type = GroupType::Selector)
{
    Group g;
    g.name = name;
    g.type = type;
    g.all = std::move(all);
    g.now = std::move(now);
    return g;
}

// "Proxy" (a selector over "Auto" and "HK 01"), "Auto" (URL test with its own test URL),
// a hidden group and "GLOBAL".
QList<Group> sampleGroups()
{
    Group autoGroup = group(u"Auto"_s, { proxy(u"HK 01"_s), proxy(u"US 02"_s) }, u"US 02"_s, GroupType::URLTest);
    autoGroup.testUrl = u" https://probe.test/auto "_s;
    Group hidden = group(u"Hidden"_s, { proxy(u"HK 01"_s) });
    hidden.hidden = true;
    return {
        group(u"Proxy"_s, { proxy(u"Auto"_s, u"URLTest"_s, u"US 02"_s), proxy(u"HK 01"_s) }, u"Auto"_s),
        autoGroup,
        hidden,
        group(u"GLOBAL"_s, { proxy(u"Proxy"_s, u"Selector"_s), proxy(u"DIRECT"_s, u"Direct"_s) }, u"Proxy"_s),
    };
}

Profile sampleProfile(qint64 id)
{
    Profile p;
    p.id = id;
    p.label = u"profile"_s;
    p.currentGroupName = u"Proxy"_s;
    return p;
}

struct Fixture
{
    MemoryDatabaseSource database;
    ProviderContainer container;
    AppProviders& app;
    SettingsProviders& settings;
    DerivedProviders& derived;

    explicit Fixture(DerivedHooks hooks = {})
        : container(buildAppStateOverrides(AppState {}) + buildConfigOverrides(Config {}), &database, std::move(hooks))
        , app(container.app())
        , settings(container.settings())
        , derived(container.derived())
    { }

    void setMode(Mode mode)
    {
        settings.patchClashConfig.update([mode](ClashConfig c) {
            c.mode = mode;
            return c;
        });
    }

    void selectProfile(Profile profile)
    {
        database.profiles().setValue({ profile });
        settings.currentProfileId.setValue(profile.id);
    }
};

QStringList names(const QList<Group>& groups)
{
    QStringList result;
    for (const Group& g : groups)
        result.append(g.name);
    return result;
}

QList<PageLabel> labels(const QList<NavigationItem>& items)
{
    QList<PageLabel> result;
    for (const NavigationItem& item : items)
        result.append(item.label);
    return result;
}

} // namespace

class TstDerivedProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentGroupsByMode_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("rule") << Mode::rule << QStringList { u"Proxy"_s, u"Auto"_s };
        QTest::newRow("global") << Mode::global << QStringList { u"Proxy"_s, u"Auto"_s, u"Hidden"_s, u"GLOBAL"_s };
        QTest::newRow("direct") << Mode::direct << QStringList {};
    }

    void currentGroupsByMode()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, groups);
        Fixture f;
        f.app.groups.setValue(sampleGroups());
        f.setMode(mode);
        QCOMPARE(names(f.derived.currentGroupsState().value().value), groups);
        QCOMPARE(names(f.derived.trayState().value().groups), groups);
    }

    void selectionChangesAloneAreSilent()
    {
        Fixture f;
        f.app.groups.setValue(sampleGroups());
        auto& current = f.derived.currentGroupsState();
        auto& tray = f.derived.trayState();
        QSignalSpy groupsSpy(&current, &HolderBase::changed);
        QSignalSpy traySpy(&tray, &HolderBase::changed);
        QList<Group> reselected = sampleGroups();
        reselected[0].now = u"HK 01"_s;
        reselected[0].all[0].now = u"HK 01"_s;
        f.app.groups.setValue(reselected);
        f.app.coreStatus.setValue(CoreStatus::connected);
        QCOMPARE(groupsSpy.count(), 0);
        QCOMPARE(traySpy.count(), 0);
        QCOMPARE(current.value().value[0].now, std::optional<QString>(QString()));

        // A real change does reach them, once each.
        f.setMode(Mode::global);
        QCOMPARE(groupsSpy.count(), 1);
        QCOMPARE(traySpy.count(), 1);
        QCOMPARE(tray.value().mode, Mode::global);
        QCOMPARE(tray.value().groups.size(), 4);
    }

    void filterGroupsByQuery()
    {
        Fixture f;
        f.app.groups.setValue(sampleGroups());
        QCOMPARE(f.derived.filterGroupsState(QString()).value(), f.derived.currentGroupsState().value());
        const GroupsState filtered = f.derived.filterGroupsState(u"HK"_s).value();
        QCOMPARE(names(filtered.value), (QStringList { u"Proxy"_s, u"Auto"_s }));
        QCOMPARE(filtered.value[0].all.size(), 1);
        QCOMPARE(filtered.value[0].all[0].name, u"HK 01"_s);
        QCOMPARE(names(f.derived.filterGroupsState(u"US"_s).value().value), QStringList { u"Auto"_s });

        // The proxies tab takes its groups from the query of the proxies page.
        f.app.query(QueryTag::proxies).setValue(u"us"_s);
        QCOMPARE(names(f.derived.proxiesTabState().value().groups), QStringList { u"Auto"_s });
    }

    void proxiesColumns_data()
    {
        QTest::addColumn<double>("contentWidth");
        QTest::addColumn<ProxiesLayout>("layout");
        QTest::addColumn<int>("columns");
        QTest::newRow("600 loose") << 600.0 << ProxiesLayout::loose << 1;
        QTest::newRow("600 standard") << 600.0 << ProxiesLayout::standard << 2;
        QTest::newRow("600 tight") << 600.0 << ProxiesLayout::tight << 3;
        QTest::newRow("601 loose") << 601.0 << ProxiesLayout::loose << 2;
        QTest::newRow("601 tight") << 601.0 << ProxiesLayout::tight << 2;
    }

    void proxiesColumns()
    {
        QFETCH(double, contentWidth);
        QFETCH(ProxiesLayout, layout);
        QFETCH(int, columns);
        Fixture f;
        f.app.sideWidth.setValue(100);
        f.app.viewSize.setValue(QSizeF(contentWidth + 100, 500));
        f.settings.proxiesStyleSetting.update([layout](ProxiesStyleProps p) {
            p.layout = layout;
            return p;
        });
        QCOMPARE(f.derived.contentWidth().value(), contentWidth);
        QCOMPARE(f.derived.getProxiesColumns().value(), columns);
    }

    void overlayTopOffset_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("offset");
        QTest::newRow("macOS 10 mobile") << 10 << 400.0 << 56.0;
        QTest::newRow("macOS 11 mobile") << 11 << 400.0 << 84.0;
        QTest::newRow("macOS 11 desktop") << 11 << 1000.0 << 56.0;
    }

    void overlayTopOffset()
    {
        QFETCH(int, version);
        QFETCH(double, width);
        QFETCH(double, offset);
        Fixture f;
        f.app.version.setValue(version);
        f.app.viewSize.setValue(QSizeF(width, 500));
        QCOMPARE(f.derived.overlayTopOffset().value(), offset);
    }

    void navigationItemsFollowWidthAndSettings()
    {
        std::optional<RemoteMoreInfo> remote;
        DerivedHooks hooks;
        hooks.remoteConfig = [&remote] { return remote; };
        Fixture f(hooks);
        using P = PageLabel;

        f.app.viewSize.setValue(QSizeF(600, 500));
        auto& current = f.derived.currentNavigationItemsState();
        QCOMPARE(labels(current.value().value), (QList<P> { P::dashboard, P::plans, P::profile }));
        f.app.viewSize.setValue(QSizeF(601, 500));
        QCOMPARE(labels(current.value().value), (QList<P> { P::dashboard, P::plans, P::profile }));

        f.settings.appSetting.update([](AppSettingProps p) {
            p.openLogs = true;
            return p;
        });
        QCOMPARE(labels(current.value().value), (QList<P> { P::dashboard, P::logs, P::plans, P::profile }));

        // The remote configuration is read again only when a watched input changes.
        remote = RemoteMoreInfo { QString(), { QString(), u"https://img.test/1.png"_s } };
        QVERIFY(!labels(current.value().value).contains(P::more));
        f.app.init.setValue(true);
        QCOMPARE(labels(current.value().value), (QList<P> { P::dashboard, P::logs, P::plans, P::more, P::profile }));

        // The more-tools list: "more" pages not on the desktop; on mobile also the logs.
        QCOMPARE(labels(f.derived.moreToolsSelectorState().value().navigationItems),
            (QList<P> { P::requests, P::connections, P::resources }));
        f.app.viewSize.setValue(QSizeF(500, 500));
        QCOMPARE(labels(f.derived.moreToolsSelectorState().value().navigationItems),
            (QList<P> { P::requests, P::connections, P::resources, P::logs }));
    }

    void navigationIndexOfTheCurrentPage()
    {
        Fixture f;
        f.app.viewSize.setValue(QSizeF(1000, 600));
        auto& navigation = f.derived.navigationState();
        f.app.currentPageLabel.setValue(PageLabel::plans);
        QCOMPARE(navigation.value().currentIndex, 1);
        QCOMPARE(navigation.value().viewMode, ViewMode::desktop);
        f.app.currentPageLabel.setValue(PageLabel::requests);
        QCOMPARE(navigation.value().currentIndex, 0);
    }

    void selectedProxyNames()
    {
        Fixture f;
        f.app.groups.setValue(sampleGroups());
        Profile profile = sampleProfile(1);
        profile.selectedMap = { { u"Proxy"_s, u"HK 01"_s }, { u"Auto"_s, u"HK 01"_s } };
        f.selectProfile(profile);

        QCOMPARE(f.derived.getProxyName(u"Proxy"_s).value(), std::optional<QString>(u"HK 01"_s));
        QCOMPARE(f.derived.getProxyName(u"None"_s).value(), std::nullopt);
        // A selector prefers the stored choice, a URL test the core's.
        QCOMPARE(f.derived.getSelectedProxyName(u"Proxy"_s).value(), std::optional<QString>(u"HK 01"_s));
        QCOMPARE(f.derived.getSelectedProxyName(u"Auto"_s).value(), std::optional<QString>(u"US 02"_s));
        QCOMPARE(f.derived.getSelectedProxyName(u"None"_s).value(), std::nullopt);
        QCOMPARE(f.derived.trayState().value().selectedMap, profile.selectedMap);
    }

    void proxyDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("desc");
        QTest::newRow("plain proxy") << u"HK 01"_s << u"Shadowsocks"_s << u"Shadowsocks"_s;
        QTest::newRow("group type, no such group") << u"Gone"_s << u"Selector"_s << u"Selector"_s;
        QTest::newRow("selector through a URL test") << u"Proxy"_s << u"Selector"_s << u"Selector(US 02)"_s;
        QTest::newRow("selector without any selection") << u"Empty"_s << u"Selector"_s << u"Selector(Empty)"_s;
    }

    void proxyDescription()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, desc);
        Fixture f;
        QList<Group> groups = sampleGroups();
        groups.append(group(u"Empty"_s, { proxy(u"HK 01"_s) }));
        f.app.groups.setValue(groups);
        QCOMPARE(f.derived.getProxyDesc(proxy(name, type)).value(), desc);
    }

    void delaysFollowTheRealSelection()
    {
        Fixture f;
        f.app.groups.setValue(sampleGroups());
        f.settings.appSetting.update([](AppSettingProps p) {
            p.testUrl = u" https://probe.test/app "_s;
            return p;
        });
        auto& groupDelay = f.derived.getDelay(u"Proxy"_s);
        auto& plainDelay = f.derived.getDelay(u"HK 01"_s);
        auto& givenDelay = f.derived.getDelay(u"HK 01"_s, u"https://probe.test/given"_s);
        QSignalSpy groupSpy(&groupDelay, &HolderBase::changed);

        DelayDataSource& delays = f.app.delayDataSource;
        delays.setDelay(Delay { u"US 02"_s, u"https://probe.test/app"_s, 500 });
        delays.setDelay(Delay { u"HK 01"_s, u"https://probe.test/app"_s, 100 });
        delays.setDelay(Delay { u"HK 01"_s, u"https://probe.test/given"_s, 200 });
        QCOMPARE(groupSpy.count(), 0);
        QCOMPARE(groupDelay.value(), std::nullopt);
        QCOMPARE(plainDelay.value(), std::optional<int>(30));
        QCOMPARE(givenDelay.value(), std::optional<int>(60));

        // "Proxy" leads through "Auto" to "US 02", measured with Auto's own URL.
        delays.setDelay(Delay { u"US 02"_s, u"https://probe.test/auto"_s, 1000 });
        QCOMPARE(groupSpy.count(), 1);
        QCOMPARE(groupDelay.value(), std::optional<int>(300));
    }

    void realTestUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("url");
        QTest::newRow("given") << std::optional<QString>(u" https://a.test "_s) << u"https://b.test"_s
                               << u"https://a.test"_s;
        QTest::newRow("blank given") << std::optional<QString>(u"  "_s) << u" https://b.test "_s << u"https://b.test"_s;
        QTest::newRow("none given") << std::optional<QString>() << u"https://b.test"_s << u"https://b.test"_s;
        QTest::newRow("both blank") << std::optional<QString>(u" "_s) << u"  "_s << QString();
    }

    void realTestUrl()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(QString, app);
        QFETCH(QString, url);
        Fixture f;
        f.settings.appSetting.update([app](AppSettingProps p) {
            p.testUrl = app;
            return p;
        });
        QCOMPARE(f.derived.realTestUrl(given).value(), url);
    }

    void trayAndProxyStates()
    {
        Fixture f;
        auto& tray = f.derived.trayState();
        auto& proxyState = f.derived.proxyState();
        auto& title = f.derived.trayTitleState();
        QSignalSpy traySpy(&tray, &HolderBase::changed);
        QSignalSpy proxySpy(&proxyState, &HolderBase::changed);

        QCOMPARE(title.value().traffic, Traffic {});
        f.app.traffics.addTraffic(Traffic { Number(5), Number(7) });
        QCOMPARE(title.value().traffic, (Traffic { Number(5), Number(7) }));

        // Inputs the tray does not show leave it alone.
        f.settings.appSetting.update([](AppSettingProps p) {
            p.openLogs = true;
            return p;
        });
        f.app.runTime.setValue(10);
        QCOMPARE(traySpy.count(), 1);
        QCOMPARE(proxySpy.count(), 1);
        f.app.runTime.setValue(11);
        QCOMPARE(traySpy.count(), 1);
        QVERIFY(tray.value().isStart);
        QVERIFY(proxyState.value().isStart);

        f.settings.networkSetting.update([](NetworkProps p) {
            p.systemProxy = false;
            p.bypassDomain = { u"*.lan"_s };
            return p;
        });
        QCOMPARE(traySpy.count(), 2);
        QCOMPARE(proxySpy.count(), 2);
        QCOMPARE(proxyState.value(), (ProxyState { true, false, { u"*.lan"_s }, 7892 }));
        QCOMPARE(tray.value().port, 7892);
    }

    void managerStates()
    {
        Fixture f;
        auto& dns = f.derived.autoSetSystemDnsState();
        auto& params = f.derived.updateParams();
        auto& needUpdate = f.derived.needUpdateGroups();
        QSignalSpy paramsSpy(&params, &HolderBase::changed);

        QCOMPARE(dns.value(), (VM2<bool, bool> { false, true }));
        f.app.runTime.setValue(1);
        f.app.realTunEnable.setValue(true);
        QCOMPARE(dns.value(), (VM2<bool, bool> { true, true }));

        // Only what the running core can take changes the update parameters.
        f.settings.patchClashConfig.update([](ClashConfig c) {
            c.dns.enable = false;
            return c;
        });
        QCOMPARE(paramsSpy.count(), 0);
        f.settings.patchClashConfig.update([](ClashConfig c) {
            c.allowLan = true;
            c.tun.routeAddress = { u"10.0.0.0/8"_s };
            return c;
        });
        QCOMPARE(paramsSpy.count(), 1);
        QVERIFY(params.value().allowLan);
        QVERIFY(params.value().tun.routeAddress.isEmpty());

        f.app.currentPageLabel.setValue(PageLabel::proxies);
        f.app.sortNum.add();
        QCOMPARE(needUpdate.value(), (VM3<bool, int, ProxiesSortType> { true, 1, ProxiesSortType::none }));
    }

    void setupStateOfProfiles()
    {
        Fixture f;
        auto& none = f.derived.setupState(std::nullopt);
        QVERIFY(none.value().has_value());
        QCOMPARE(none.value()->overwriteType, OverwriteType::standard);
        QCOMPARE(none.value()->profileLastUpdateDate, std::nullopt);
        QCOMPARE(none.value()->script, std::nullopt);
        QVERIFY(none.value()->addedRules.isEmpty());

        Script script { 77, u"override"_s, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC) };
        f.database.setScripts({ script });
        f.database.setAddedRules(5, { Rule { 1, u"DOMAIN,a.test,DIRECT"_s, std::nullopt } });
        Profile profile = sampleProfile(5);
        profile.lastUpdateDate = QDateTime::fromMSecsSinceEpoch(1234567, Qt::UTC);
        profile.overwriteType = OverwriteType::script;
        profile.scriptId = 77;
        f.selectProfile(profile);

        auto& current = f.derived.currentSetupState();
        QVERIFY(current.value().has_value());
        const SetupState first = *current.value();
        QCOMPARE(first.profileId, std::optional<qint64>(5));
        QCOMPARE(first.profileLastUpdateDate, std::optional<qint64>(1234567));
        QCOMPARE(first.script, std::optional<Script>(script));
        QCOMPARE(first.addedRules.size(), 1);

        // A selection change of the profile changes nothing the core loads.
        QSignalSpy spy(&current, &HolderBase::changed);
        profile.selectedMap = { { u"Proxy"_s, u"HK 01"_s } };
        f.database.profiles().setValue({ profile });
        QCOMPARE(spy.count(), 0);

        // With DNS override on, a DNS edit needs a new setup.
        f.settings.overrideDns.setValue(true);
        const SetupState withOverride = *current.value();
        f.settings.patchClashConfig.update([](ClashConfig c) {
            c.dns.ipv6 = false;
            return c;
        });
        QVERIFY(needSetup(*current.value(), withOverride));
        QVERIFY(!needSetup(*current.value(), std::nullopt));

        // When the scripts cannot be read the last state stays.
        const SetupState beforeFailure = *current.value();
        f.database.setScriptsFailure(u"disk gone"_s);
        auto& state = f.derived.setupState(5);
        QVERIFY(state.error());
        QCOMPARE(*current.value(), beforeFailure);
    }

    void currentSetupFollowsTheProfileId()
    {
        Fixture f;
        f.database.profiles().setValue({ sampleProfile(1), sampleProfile(2) });
        f.settings.currentProfileId.setValue(1);
        auto& current = f.derived.currentSetupState();
        QCOMPARE(current.value()->profileId, std::optional<qint64>(1));
        f.settings.currentProfileId.setValue(2);
        QCOMPARE(current.value()->profileId, std::optional<qint64>(2));
    }

    // Without a hook of its own, the map places proxies by the places their names hold.
    void mapMarkersFromProxyNames()
    {
        Fixture f;
        f.app.groups.setValue({ group(u"Proxy"_s, { proxy(u"香港 01"_s), proxy(u"Nowhere 7"_s) }, u"香港 01"_s) });
        f.selectProfile(sampleProfile(1));
        const QList<MapMarkerData> markers = f.derived.mapNodeMarkers().value();
        QCOMPARE(markers.size(), 1);
        const std::optional<LatLng> hongKong = ProxyCountryParser::getCoordinateForProxyName(u"香港 01"_s);
        QVERIFY(hongKong);
        QCOMPARE(markers[0].coordinate, (MapCoordinate { hongKong->latitude, hongKong->longitude }));
    }

    void mapMarkersMergeOneLocation()
    {
        DerivedHooks hooks;
        hooks.coordinateForProxy = [](const Proxy& p) -> std::optional<MapCoordinate> {
            if (p.name.startsWith(u"HK"_s))
                return MapCoordinate { 22.3, 114.2 };
            if (p.name.startsWith(u"US"_s))
                return MapCoordinate { 37.8, -122.4 };
            return std::nullopt;
        };
        Fixture f(hooks);
        QList<Group> groups = sampleGroups();
        groups[0].all.append(proxy(u"HK 02"_s));
        f.app.groups.setValue(groups);
        Profile profile = sampleProfile(1);
        profile.selectedMap = { { u"Proxy"_s, u"HK 02"_s } };
        f.selectProfile(profile);

        const QList<MapMarkerData> markers = f.derived.mapNodeMarkers().value();
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers[0], (MapMarkerData { MapCoordinate { 22.3, 114.2 }, true }));
        QCOMPARE(markers[1], (MapMarkerData { MapCoordinate { 37.8, -122.4 }, false }));
        f.setMode(Mode::direct);
        QVERIFY(f.derived.mapNodeMarkers().value().isEmpty());
    }

    void colorSchemeSeed()
    {
        std::optional<QColor> dynamic;
        DerivedHooks hooks;
        hooks.dynamicPrimaryColor = [&dynamic](Brightness) { return dynamic; };
        hooks.accentColor = [] { return QColor(Qt::green); };
        Fixture f(hooks);
        f.settings.themeSetting.update([](ThemeProps t) {
            t.primaryColor = std::nullopt;
            t.schemeVariant = DynamicSchemeVariant::vibrant;
            return t;
        });
        auto& scheme = f.derived.genColorScheme(Brightness::dark);
        QCOMPARE(
            scheme.value(), (ColorSchemeSeed { QColor(Qt::green), Brightness::dark, DynamicSchemeVariant::vibrant }));

        f.settings.themeSetting.update([](ThemeProps t) {
            t.primaryColor = 0xFFFF0000;
            return t;
        });
        QCOMPARE(scheme.value().seed, QColor(Qt::red));
        dynamic = QColor(Qt::blue);
        QCOMPARE(f.derived.genColorScheme(Brightness::dark, std::nullopt, true).value().seed, QColor(Qt::blue));
        QCOMPARE(f.derived.genColorScheme(Brightness::dark, QColor(Qt::white)).value().seed, QColor(Qt::white));
    }
};

KARVO_TEST_MAIN(TstDerivedProviders)
#include "tst_derived_providers.moc"
