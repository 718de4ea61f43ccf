// The page scaffold: app bar with actions and loading bar, search mode, keyword strip.

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"

using namespace karvo;

namespace {

CommonScaffold* scaffold(bool loading)
{
    auto* body = new NullStatus(l10n().nullTip(l10n().logs()), new IllustrationView(EmptyIllustration::log));
    auto* page = new CommonScaffold(l10n().logs(), body,
        { new IconButton(Icons::refresh, l10n().refresh()),
            new IconButton(Icons::iosShare, QStringLiteral("Export")) });
    AppBarSearchState search;
    search.onSearch = std::make_shared<const AppBarSearchState::OnSearch>([](const QString&) {});
    page->setSearchState(search);
    page->setLoading(loading);
    page->addKeyword(QStringLiteral("google.com"));
    page->addKeyword(QStringLiteral("DIRECT"));
    page->addKeyword(QStringLiteral("192.168.1.1"));
    return page;
}

const bool registeredPlain
    = gallery::add(QStringLiteral("30-scaffold"), QStringLiteral("Scaffold"), [] { return scaffold(true); });

const bool registeredSearch = gallery::add(
    QStringLiteral("31-scaffold-search"), QStringLiteral("Scaffold search"), [] { return scaffold(false); },
    [](QWidget* page) {
        auto* s = static_cast<CommonScaffold*>(page);
        s->enterSearch();
        s->searchField()->setText(QStringLiteral("youtube"));
    });

} // namespace
