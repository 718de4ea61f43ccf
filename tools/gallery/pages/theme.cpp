// The colour roles, the type scale and the icon table.

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "gallery_registry.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

using namespace karvo;

namespace {

// A swatch of one role with its name in the matching "on" colour.
class Swatch : public QWidget
{
public:
    Swatch(QString name, QColor ColorScheme::*fill, QColor ColorScheme::*ink)
        : _name(std::move(name))
        , _fill(fill)
        , _ink(ink)
    {
        setMinimumSize(150, 56);
        connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = colorScheme();
        painter.setPen(QPen(s.outlineVariant, 1));
        painter.setBrush(s.*_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.setPen(s.*_ink);
        painter.setFont(textTheme().labelMedium);
        painter.drawText(rect().adjusted(12, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, _name);
        painter.setFont(textTheme().labelSmall);
        painter.drawText(rect().adjusted(12, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom, (s.*_fill).name());
    }

private:
    QString _name;
    QColor ColorScheme::*_fill;
    QColor ColorScheme::*_ink;
};

QWidget* roles()
{
    struct Role
    {
        const char* name;
        QColor ColorScheme::*fill;
        QColor ColorScheme::*ink;
    };
    const Role all[] = {
        { "primary", &ColorScheme::primary, &ColorScheme::onPrimary },
        { "primaryContainer", &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer },
        { "secondary", &ColorScheme::secondary, &ColorScheme::onSecondary },
        { "secondaryContainer", &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer },
        { "tertiary", &ColorScheme::tertiary, &ColorScheme::onTertiary },
        { "tertiaryContainer", &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer },
        { "error", &ColorScheme::error, &ColorScheme::onError },
        { "errorContainer", &ColorScheme::errorContainer, &ColorScheme::onErrorContainer },
        { "surface", &ColorScheme::surface, &ColorScheme::onSurface },
        { "surfaceContainerLow", &ColorScheme::surfaceContainerLow, &ColorScheme::onSurface },
        { "surfaceContainer", &ColorScheme::surfaceContainer, &ColorScheme::onSurface },
        { "surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, &ColorScheme::onSurface },
        { "surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, &ColorScheme::onSurfaceVariant },
        { "inverseSurface", &ColorScheme::inverseSurface, &ColorScheme::onInverseSurface },
        { "outline", &ColorScheme::outline, &ColorScheme::surface },
        { "outlineVariant", &ColorScheme::outlineVariant, &ColorScheme::onSurface },
    };
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    int i = 0;
    for (const Role& role : all) {
        layout->addWidget(new Swatch(QString::fromLatin1(role.name), role.fill, role.ink), i / 4, i % 4);
        ++i;
    }
    return grid;
}

QWidget* typeScale()
{
    struct Style
    {
        const char* name;
        QFont TextTheme::*font;
    };
    const Style all[]
        = { { "displaySmall", &TextTheme::displaySmall }, { "headlineMedium", &TextTheme::headlineMedium },
              { "headlineSmall", &TextTheme::headlineSmall }, { "titleLarge", &TextTheme::titleLarge },
              { "titleMedium", &TextTheme::titleMedium }, { "titleSmall", &TextTheme::titleSmall },
              { "bodyLarge", &TextTheme::bodyLarge }, { "bodyMedium", &TextTheme::bodyMedium },
              { "bodySmall", &TextTheme::bodySmall }, { "labelLarge", &TextTheme::labelLarge },
              { "labelMedium", &TextTheme::labelMedium }, { "labelSmall", &TextTheme::labelSmall } };
    QList<QWidget*> lines;
    for (const Style& style : all) {
        auto* label = new QLabel(QStringLiteral("%1 — Karvo 代理 Прокси 🚀").arg(QLatin1String(style.name)));
        auto restyle = [label, font = style.font] { label->setFont(textTheme().*font); };
        restyle();
        QObject::connect(&theme(), &Theme::changed, label, restyle);
        lines << label;
    }
    return gallery::column(lines, 6);
}

QWidget* icons()
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    int i = 0;
    for (const IconEntry& entry : iconTable()) {
        auto* icon = new IconView(entry.codePoint, 24);
        icon->setToolTip(QStringLiteral("%1  %2").arg(QString::number(entry.codePoint, 16),
            QString::fromLatin1(entry.meaning.data(), qsizetype(entry.meaning.size()))));
        layout->addWidget(icon, i / 24, i % 24);
        ++i;
    }
    return grid;
}

const bool themeRegistered = gallery::add(QStringLiteral("00-theme"), QStringLiteral("Theme"), [] {
    return gallery::scrollPage({ gallery::section(QStringLiteral("Colour roles"), roles()),
        gallery::section(QStringLiteral("Type scale"), typeScale()),
        gallery::section(QStringLiteral("Icons"), icons()) });
});

} // namespace
