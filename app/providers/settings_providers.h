#pragma once

// The settings document at run time: one holder per section, so that whoever depends on one
// section is told only about that section, and the whole document reassembled from them for
// the debounced save.

#include <optional>

#include <QList>

#include "models/clash_config.h"
#include "models/common.h"
#include "models/config.h"
#include "providers/app_providers.h"
#include "providers/holder.h"

namespace karvo {

class SettingsProviders
{
public:
    SettingsProviders();
    SettingsProviders(const SettingsProviders&) = delete;
    SettingsProviders& operator=(const SettingsProviders&) = delete;

    Holder<AppSettingProps> appSetting { AppSettingProps {}, HolderLifetime::autoDispose };
    // The window geometry is kept even while nothing watches it.
    Holder<WindowProps> windowSetting { WindowProps {}, HolderLifetime::kept };
    Holder<VpnProps> vpnSetting { VpnProps {}, HolderLifetime::autoDispose };
    Holder<NetworkProps> networkSetting { NetworkProps {}, HolderLifetime::autoDispose };
    // Without a stored document the holder has no primary colour, unlike a fresh document.
    Holder<ThemeProps> themeSetting { ThemeProps {}, HolderLifetime::autoDispose };
    Holder<std::optional<qint64>> currentProfileId { std::nullopt, HolderLifetime::autoDispose };
    Holder<std::optional<DAVProps>> davSetting { std::nullopt, HolderLifetime::autoDispose };
    Holder<bool> overrideDns { false, HolderLifetime::autoDispose };
    Holder<ProxiesStyleProps> proxiesStyleSetting { ProxiesStyleProps {}, HolderLifetime::autoDispose };
    Holder<ClashConfig> patchClashConfig { ClashConfig {}, HolderLifetime::autoDispose };
    Holder<std::optional<QStringList>> campusHostKeys { std::nullopt, HolderLifetime::autoDispose };

    // The whole document, rebuilt whenever a section changes.
    Derived<Config> config;
};

// The document as the holders hold it now.
Config assembleConfig(const SettingsProviders& settings);

// Every section of the document back in its holder, but the window's geometry, which follows
// the window and not a choice of the user's.
void restoreSettings(SettingsProviders& settings, const Config& config);

// The starting values of the settings holders, from the stored document.
QList<ProviderOverride> buildConfigOverrides(const Config& config);

} // namespace karvo
