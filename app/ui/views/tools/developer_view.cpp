#include "ui/views/tools/developer_view.h"
#include "ui/theme/icons.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "platform/utils.h"
#include "providers/provider_container.h"
#include "ui/views/kit/settings_sections.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

DeveloperView::DeveloperView(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
{
    SettingsProviders& settings = controller.ref().settings();

    ListItem* developer = switchRow(
        settings.appSetting, lens(&AppSettingProps::developerMode), { [] { return l10n().developerMode(); } });
    developer->setObjectName(QStringLiteral("developerMode"));
    auto* card = new CommonCard(developer);
    card->setType(CommonCardType::filled);
    card->setRadius(18);

    ListItem* logcat = switchRow(settings.appSetting, lens(&AppSettingProps::openLogs),
        { [] { return l10n().logcat(); }, [](const bool&) { return l10n().logcatDesc(); } });
    logcat->setObjectName(QStringLiteral("logcat"));

    OptionsRowOptions<LogLevel> level;
    level.texts = { [] { return l10n().logLevel(); }, [](const LogLevel& l) { return enumText(l); }, Icons::info };
    for (const auto& entry : EnumTable<LogLevel>::entries)
        level.options << entry.value;
    level.textOf = [](const LogLevel& l) { return enumText(l); };
    ListItem* logLevel = optionsRow(settings.patchClashConfig, lens(&ClashConfig::logLevel), level);
    logLevel->setObjectName(QStringLiteral("logLevel"));

    AppController* c = &controller;
    QList<QWidget*> rows { logcat, logLevel };
    ListItem* message = actionRow(
        [] { return l10n().messageTest(); }, {}, 0, [c] { c->state().showNotifier(l10n().messageTestTip()); });
    message->setObjectName(QStringLiteral("messageTest"));
    rows << message;
    ListItem* logs = actionRow([] { return l10n().logsTest(); }, {}, 0, [this] { logsTest(); });
    logs->setObjectName(QStringLiteral("logsTest"));
    rows << logs;
    // Only in builds that carry the test flag.
    if (controller.state().isPreRelease) {
        ListItem* crash = actionRow([] { return l10n().crashTest(); }, {}, 0,
            [this] { runDetached(crashTest(), QStringLiteral("crash test")); });
        crash->setObjectName(QStringLiteral("crashTest"));
        rows << crash;
    }
    ListItem* clear = actionRow(
        [] { return l10n().clearData(); }, {}, 0, [this] { runDetached(clearData(), QStringLiteral("clear data")); });
    clear->setObjectName(QStringLiteral("clearData"));
    rows << clear;
    ListItem* prune = actionRow([] { return l10n().pruneCache(); }, {}, 0,
        [this] { runDetached(pruneCache(), QStringLiteral("prune cache")); });
    prune->setObjectName(QStringLiteral("pruneCache"));
    rows << prune;
    QWidget* options = generateSectionV2(rows, l10n().options());
    if (auto* header = options->findChild<ListHeader*>())
        onLocaleChanged(header, [header] { header->setTitle(l10n().options()); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(baseInfoEdgeInsets().toMargins());
    column->setSpacing(16);
    column->addWidget(card);
    column->addWidget(options);
    column->addStretch(1);
    mountScrollingPage(this, content, [] { return l10n().developerMode(); });
}

void DeveloperView::logsTest()
{
    for (int i = 0; i < logsTestCount; ++i)
        _controller.addLog(Log::app(u'[' + QString::number(i) + u']' + generateRandomString()));
}

QCoro::Task<> DeveloperView::crashTest()
{
    AppController& controller = _controller;
    auto asking = controller.state().showMessage(l10n().tip(), l10n().confirmForceCrashCore());
    const auto confirmed = co_await std::move(asking);
    if (confirmed != true)
        co_return;
    co_await controller.core().crash();
}

QCoro::Task<> DeveloperView::clearData()
{
    AppController& controller = _controller;
    auto asking = controller.state().showMessage(l10n().tip(), l10n().confirmClearAllData());
    const auto confirmed = co_await std::move(asking);
    if (confirmed != true)
        co_return;
    co_await controller.handleClear();
}

QCoro::Task<> DeveloperView::pruneCache()
{
    AppController& controller = _controller;
    co_await controller.shakingStore();
}

} // namespace karvo

#include "moc_developer_view.cpp"
