#include "ui/views/config/advanced_config_view.h"
#include "ui/theme/icons.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/navigation/destinations.h"
#include "ui/views/config/dns_view.h"
#include "ui/views/config/network_view.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

namespace {

QWidget* titled(const std::function<QString()>& title, QWidget* body, QList<QWidget*> actions = {})
{
    auto* scaffold = new BaseScaffold(title(), body, std::move(actions));
    onLocaleChanged(scaffold, [scaffold, title] { scaffold->setTitle(title()); });
    return scaffold;
}

QWidget* placeholder(const std::function<QString()>& title, EmptyIllustration illustration)
{
    auto* empty = new NullStatus(l10n().noData(), new IllustrationView(illustration));
    return titled(title, empty);
}

} // namespace

QCoro::Task<> resetDns(AppController& controller)
{
    auto asking = controller.state().showMessage(l10n().reset(), l10n().resetTip());
    const auto confirmed = co_await std::move(asking);
    if (confirmed != true)
        co_return;
    writeField(controller.ref().settings().patchClashConfig, lens(&ClashConfig::dns), Dns {});
}

QWidget* buildNetworkPage(AppController& controller)
{
    return titled([] { return l10n().network(); }, new NetworkListView(controller.ref()));
}

QWidget* buildDnsPage(AppController& controller)
{
    AppController* c = &controller;
    auto* reset = new IconButton(
        Icons::replay, l10n().reset(), [c] { runDetached(resetDns(*c), QStringLiteral("reset DNS")); });
    reset->setObjectName(QStringLiteral("resetDns"));
    onLocaleChanged(reset, [reset] { reset->setToolTip(l10n().reset()); });
    return titled([] { return QStringLiteral("DNS"); }, new DnsListView(controller.ref()), { reset });
}

AdvancedConfigView::AdvancedConfigView(AppController& controller, QWidget* parent)
    : QWidget(parent)
{
    AppController* c = &controller;
    QList<QWidget*> rows {
        openPageRow({ [] { return l10n().network(); }, [] { return l10n().networkDesc(); }, Icons::wifi,
            [c] { return buildNetworkPage(*c); }, 400 }),
        openPageRow({ [] { return QStringLiteral("DNS"); }, [] { return l10n().dnsDesc(); }, Icons::dns,
            [c] { return buildDnsPage(*c); }, 400 }),
        openPageRow(
            { [] { return l10n().addedRules(); }, [] { return l10n().controlGlobalAddedRules(); }, Icons::playlistAdd,
                [c] {
                    QWidget* page = destinations().open(nullptr, AddedRulesPageDestination { c });
                    return page ? page : placeholder([] { return l10n().addedRules(); }, EmptyIllustration::rule);
                },
                400 }),
        openPageRow({ [] { return l10n().script(); }, [] { return l10n().overrideScript(); }, Icons::code,
            [c] {
                QWidget* page = destinations().open(nullptr, ScriptsPageDestination { c });
                return page ? page : placeholder([] { return l10n().script(); }, EmptyIllustration::script);
            },
            400 }),
    };
    rows[0]->setObjectName(QStringLiteral("network"));
    rows[1]->setObjectName(QStringLiteral("dns"));
    rows[2]->setObjectName(QStringLiteral("addedRules"));
    rows[3]->setObjectName(QStringLiteral("script"));
    QWidget* scaffold = titled([] { return l10n().advancedConfig(); }, generateListView(separated(rows)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace karvo

#include "moc_advanced_config_view.cpp"
