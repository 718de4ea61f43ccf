#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include "common/json.h"
#include "models/config.h"
#include "providers/provider_container.h"
#include "providers/settings_providers.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

QList<ProviderOverride> startUp(const Config& config)
{
    QList<ProviderOverride> overrides = buildAppStateOverrides(AppState {});
    overrides += buildConfigOverrides(config);
    return overrides;
}

Config storedDocument()
{
    Config config;
    config.currentProfileId = 12;
    config.overrideDns = true;
    config.appSettingProps.openLogs = true;
    config.networkProps.systemProxy = false;
    config.windowProps.width = 900;
    config.patchClashConfig.mixedPort = 7999;
    config.davProps = DAVProps { u"https://dav.example"_s, u"me"_s, u"secret"_s };
    return config;
}

} // namespace

class TstSettingsProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overridesFollowTheDocumentInOrder()
    {
        QStringList names;
        for (const ProviderOverride& o : buildConfigOverrides(Config {}))
            names.append(o.name);
        const QStringList expected { u"appSettingProvider"_s, u"windowSettingProvider"_s, u"vpnSettingProvider"_s,
            u"networkSettingProvider"_s, u"themeSettingProvider"_s, u"currentProfileIdProvider"_s,
            u"davSettingProvider"_s, u"overrideDnsProvider"_s, u"proxiesStyleSettingProvider"_s,
            u"patchClashConfigProvider"_s, u"campusHostKeysProvider"_s };
        QCOMPARE(names, expected);

        const Config stored = storedDocument();
        ProviderContainer container(startUp(stored));
        QVERIFY(container.settings().config.value() == stored);
        QCOMPARE(container.settings().currentProfileId.value(), std::optional<qint64>(12));
        QCOMPARE(container.settings().patchClashConfig.value().mixedPort, 7999);
    }

    void startingValuesWithoutInjection()
    {
        ProviderContainer container;
        QCOMPARE(container.settings().themeSetting.value().primaryColor, std::nullopt);
        QCOMPARE(container.settings().windowSetting.value().width, 0.0);
        QVERIFY(!container.settings().davSetting.value());
    }

    void missingThemeGivesTheDefaultTheme()
    {
        json::Json document = json::toJson(Config {});
        document.erase("themeProps");
        ProviderContainer container(startUp(Config::realFromJson(document)));
        QCOMPARE(container.settings().themeSetting.value().primaryColor, std::optional<qint64>(0xFF1976D2));
    }

    void equalValuesAreSilent()
    {
        ProviderContainer container(startUp(storedDocument()));
        SettingsProviders& s = container.settings();
        QSignalSpy document(&s.config, &HolderBase::changed);
        QSignalSpy app(&s.appSetting, &HolderBase::changed);
        QSignalSpy id(&s.currentProfileId, &HolderBase::changed);

        s.currentProfileId.setValue(12);
        s.appSetting.setValue(AppSettingProps(s.appSetting.value()));
        s.appSetting.update([](const AppSettingProps&) -> std::optional<AppSettingProps> { return std::nullopt; });
        QCOMPARE(id.count(), 0);
        QCOMPARE(app.count(), 0);
        QCOMPARE(document.count(), 0);
    }

    // The document follows each section; flipping a switch back gives the first document again,
    // which is what lets the debounced save compare documents only.
    void documentFollowsEverySection()
    {
        const Config stored = storedDocument();
        ProviderContainer container(startUp(stored));
        SettingsProviders& s = container.settings();
        QSignalSpy document(&s.config, &HolderBase::changed);

        s.networkSetting.update([](NetworkProps p) {
            p.systemProxy = !p.systemProxy;
            return p;
        });
        QCOMPARE(document.count(), 1);
        QCOMPARE(s.config.value().networkProps.systemProxy, true);
        s.networkSetting.update([](NetworkProps p) {
            p.systemProxy = !p.systemProxy;
            return p;
        });
        QCOMPARE(document.count(), 2);
        QVERIFY(s.config.value() == stored);

        s.patchClashConfig.update([](ClashConfig c) {
            c.tun.enable = true;
            return c;
        });
        s.overrideDns.setValue(false);
        s.windowSetting.update([](WindowProps w) {
            w.height = 700;
            return w;
        });
        QCOMPARE(document.count(), 5);
        QVERIFY(s.config.value().patchClashConfig.tun.enable);
        QVERIFY(!s.config.value().overrideDns);
        QCOMPARE(s.config.value().windowProps.height, 700.0);
    }
};

KARVO_TEST_MAIN(TstSettingsProviders)
#include "tst_settings_providers.moc"
