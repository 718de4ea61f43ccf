#include "ui/navigation/navigation.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

Navigation& Navigation::instance()
{
    static Navigation navigation;
    return navigation;
}

QString Navigation::iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

char32_t Navigation::iconOf(const NavigationItem& item)
{
    const QList<uint> ucs4 = item.icon.toUcs4();
    return ucs4.isEmpty() ? 0 : char32_t(ucs4.first());
}

QList<NavigationItem> Navigation::getItems(bool openLogs, bool hasMore) const
{
    using M = NavigationItemMode;
    auto item = [this](PageLabel label, char32_t icon, std::optional<QString> description, QList<M> modes) {
        NavigationItem entry;
        entry.icon = iconText(icon);
        entry.label = label;
        entry.description = std::move(description);
        entry.keep = true;
        entry.modes = std::move(modes);
        const auto found = _builders.find(label);
        NavigationItem::Builder builder;
        if (found != _builders.end()) {
            builder = found->second;
        } else {
            builder = [label, icon, description = entry.description](QWidget* parent) {
                NavigationItem shown;
                shown.label = label;
                shown.icon = iconText(icon);
                shown.description = description;
                return buildPlaceholderPage(shown, parent);
            };
        }
        entry.builder = std::make_shared<const NavigationItem::Builder>(std::move(builder));
        return entry;
    };
    return {
        item(PageLabel::dashboard, Icons::spaceDashboard, std::nullopt, { M::mobile, M::desktop }),
        item(PageLabel::requests, Icons::swapVert, QStringLiteral("requestsDesc"), { M::more }),
        item(PageLabel::connections, Icons::lan, QStringLiteral("connectionsDesc"), { M::more }),
        item(PageLabel::resources, Icons::storage, QStringLiteral("resourcesDesc"), { M::more }),
        item(PageLabel::logs, Icons::bugReport, QStringLiteral("logsDesc"),
            openLogs ? QList<M> { M::desktop, M::more } : QList<M> {}),
        item(PageLabel::plans, Icons::storefront, QStringLiteral("plansDesc"), { M::desktop, M::mobile }),
        item(PageLabel::more, Icons::explore, QStringLiteral("moreDesc"),
            hasMore ? QList<M> { M::desktop, M::mobile } : QList<M> {}),
        item(PageLabel::profile, Icons::person, QStringLiteral("profileDesc"), { M::desktop, M::mobile }),
    };
}

void Navigation::setPageBuilder(PageLabel label, NavigationItem::Builder builder)
{
    _builders[label] = std::move(builder);
}

QString Navigation::title(PageLabel label)
{
    if (label == PageLabel::profile)
        return l10n().byName(QStringLiteral("profileDesc"));
    return l10n().byName(enumText(label));
}

QString Navigation::title(const NavigationItem& item)
{
    if (item.label == PageLabel::profile && item.description)
        return l10n().byName(*item.description);
    return title(item.label);
}

QWidget* buildPlaceholderPage(const NavigationItem& item, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("placeholderPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(metrics::space24, metrics::space24, metrics::space24, metrics::space24);
    layout->setSpacing(metrics::space12);
    layout->addStretch(1);
    auto* icon = new IconView(Navigation::iconOf(item), 56, page);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(page);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* description = new QLabel(page);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);

    const auto restyle = [icon, title, description] {
        const ColorScheme& scheme = theme().colorScheme();
        icon->setColor(scheme.primary);
        title->setFont(theme().textTheme().titleLarge);
        description->setFont(theme().textTheme().bodyMedium);
        setTextColor(title, scheme.onSurface);
        setTextColor(description, scheme.onSurfaceVariant);
    };
    QObject::connect(&theme(), &Theme::changed, page, restyle);
    restyle();
    const PageLabel label = item.label;
    const std::optional<QString> descriptionKey = item.description;
    onLocaleChanged(page, [title, description, label, descriptionKey] {
        title->setText(Navigation::title(label));
        description->setText(descriptionKey ? l10n().byName(*descriptionKey) : QString());
        description->setVisible(descriptionKey.has_value() && label != PageLabel::profile);
    });
    return page;
}

} // namespace karvo
