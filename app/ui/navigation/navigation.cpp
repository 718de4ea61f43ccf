#include "ui/navigation/navigation.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "providers/derived_providers.h"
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

char32_t Navigation::iconOf(PageLabel label)
{
    switch (label) {
    case PageLabel::dashboard:
        return Icons::spaceDashboard;
    case PageLabel::requests:
        return Icons::swapVert;
    case PageLabel::connections:
        return Icons::lan;
    case PageLabel::resources:
        return Icons::storage;
    case PageLabel::logs:
        return Icons::bugReport;
    case PageLabel::plans:
        return Icons::storefront;
    case PageLabel::more:
        return Icons::explore;
    case PageLabel::profile:
        return Icons::person;
    default:
        return Icons::settings;
    }
}

char32_t Navigation::iconOf(const NavigationItem& item)
{
    // An item names its icon by the glyph's own code point, or by its number in hexadecimal.
    const QList<uint> ucs4 = item.icon.toUcs4();
    if (ucs4.size() == 1 && ucs4.first() >= firstIconCodePoint)
        return char32_t(ucs4.first());
    QString text = item.icon.trimmed();
    if (text.startsWith(u"0x", Qt::CaseInsensitive) || text.startsWith(u"U+", Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const uint code = text.toUInt(&ok, 16);
    if (ok && code > 0)
        return char32_t(code);
    return iconOf(item.label);
}

QList<NavigationItem> Navigation::getItems(bool openLogs, bool hasMore) const
{
    // The list itself (order, descriptions, when an item shows) is the providers' one table;
    // the interface adds each item's icon and page.
    QList<NavigationItem> items = defaultNavigationItems(openLogs, hasMore);
    for (NavigationItem& entry : items) {
        entry.icon = iconText(iconOf(entry.label));
        entry.keep = true;
        const auto found = _builders.find(entry.label);
        NavigationItem::Builder builder;
        if (found != _builders.end()) {
            builder = found->second;
        } else {
            builder = [shown = entry](QWidget* parent) { return buildPlaceholderPage(shown, parent); };
        }
        entry.builder = std::make_shared<const NavigationItem::Builder>(std::move(builder));
    }
    return items;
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
