#include "providers/settings_providers.h"

#include "providers/provider_container.h"

using namespace Qt::StringLiterals;

namespace karvo {

Config assembleConfig(const SettingsProviders& settings)
{
    Config config;
    config.currentProfileId = settings.currentProfileId.value();
    config.overrideDns = settings.overrideDns.value();
    config.appSettingProps = settings.appSetting.value();
    config.davProps = settings.davSetting.value();
    config.networkProps = settings.networkSetting.value();
    config.vpnProps = settings.vpnSetting.value();
    config.themeProps = settings.themeSetting.value();
    config.proxiesStyleProps = settings.proxiesStyleSetting.value();
    config.windowProps = settings.windowSetting.value();
    config.patchClashConfig = settings.patchClashConfig.value();
    config.campusHostKeys = settings.campusHostKeys.value();
    return config;
}

void restoreSettings(SettingsProviders& settings, const Config& config)
{
    settings.currentProfileId.setValue(config.currentProfileId);
    settings.overrideDns.setValue(config.overrideDns);
    settings.appSetting.setValue(config.appSettingProps);
    settings.davSetting.setValue(config.davProps);
    settings.networkSetting.setValue(config.networkProps);
    settings.vpnSetting.setValue(config.vpnProps);
    settings.themeSetting.setValue(config.themeProps);
    settings.proxiesStyleSetting.setValue(config.proxiesStyleProps);
    settings.patchClashConfig.setValue(config.patchClashConfig);
    settings.campusHostKeys.setValue(config.campusHostKeys);
}

SettingsProviders::SettingsProviders()
    : config([this] { return assembleConfig(*this); },
        { &appSetting, &windowSetting, &vpnSetting, &networkSetting, &themeSetting, &currentProfileId, &davSetting,
            &overrideDns, &proxiesStyleSetting, &patchClashConfig, &campusHostKeys })
{ }

QList<ProviderOverride> buildConfigOverrides(const Config& config)
{
    // A holder's starting value changes behind its watchers' back, so the document is rebuilt
    // once the overrides are in (see ProviderContainer).
    auto s = [](ProviderContainer& c) -> SettingsProviders& { return c.settings(); };
    return {
        { u"appSettingProvider"_s,
            [s, v = config.appSettingProps](ProviderContainer& c) { s(c).appSetting.overrideInitial(v); } },
        { u"windowSettingProvider"_s,
            [s, v = config.windowProps](ProviderContainer& c) { s(c).windowSetting.overrideInitial(v); } },
        { u"vpnSettingProvider"_s,
            [s, v = config.vpnProps](ProviderContainer& c) { s(c).vpnSetting.overrideInitial(v); } },
        { u"networkSettingProvider"_s,
            [s, v = config.networkProps](ProviderContainer& c) { s(c).networkSetting.overrideInitial(v); } },
        { u"themeSettingProvider"_s,
            [s, v = config.themeProps](ProviderContainer& c) { s(c).themeSetting.overrideInitial(v); } },
        { u"currentProfileIdProvider"_s,
            [s, v = config.currentProfileId](ProviderContainer& c) { s(c).currentProfileId.overrideInitial(v); } },
        { u"davSettingProvider"_s,
            [s, v = config.davProps](ProviderContainer& c) { s(c).davSetting.overrideInitial(v); } },
        { u"overrideDnsProvider"_s,
            [s, v = config.overrideDns](ProviderContainer& c) { s(c).overrideDns.overrideInitial(v); } },
        { u"proxiesStyleSettingProvider"_s,
            [s, v = config.proxiesStyleProps](ProviderContainer& c) { s(c).proxiesStyleSetting.overrideInitial(v); } },
        { u"patchClashConfigProvider"_s,
            [s, v = config.patchClashConfig](ProviderContainer& c) { s(c).patchClashConfig.overrideInitial(v); } },
        { u"campusHostKeysProvider"_s,
            [s, v = config.campusHostKeys](ProviderContainer& c) { s(c).campusHostKeys.overrideInitial(v); } },
    };
}

} // namespace karvo
