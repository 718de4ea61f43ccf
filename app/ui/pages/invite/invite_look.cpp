#include "ui/pages/invite/invite_look.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/cast_shadow.h"
#include "ui/widgets/color_ext.h"

namespace karvo {

InviteCard::InviteCard(QWidget* parent)
    : SurfaceBox(&tints::paperCard, 14, parent)
{
    setBorder(&tints::paperOutline);
    new CastShadow(this, { .radius = 14, .elevation = tints::paperCardShadow, .blur = 10, .offsetY = 2 });
}

QWidget* inviteBadge(char32_t icon, int size, ColorRole ink)
{
    auto* circle = new SurfaceBox([ink](const ColorScheme& s) { return withOpacity(ink(s), 0.12); }, (size + 12) / 2.0);
    circle->setFixedSize(size + 12, size + 12);
    auto* layout = new QVBoxLayout(circle);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* glyph = new IconView(icon, size);
    const auto recolour = [glyph, ink] { glyph->setColor(ink(colorScheme())); };
    recolour();
    QObject::connect(&theme(), &Theme::changed, glyph, recolour);
    layout->addWidget(glyph);
    return circle;
}

QWidget* inviteCardHeader(char32_t icon, const QString& title, double px)
{
    return rowOf({ inviteBadge(icon, 14, colorRole(&ColorScheme::primary)),
                     new ThemedLabel(title, fontRole(&TextTheme::titleMedium, QFont::Bold, px),
                         colorRole(&ColorScheme::onSurface)) },
        8);
}

QWidget* inviteTile(char32_t icon, const QString& label, const QString& value, QColor ColorScheme::*role,
    const QString& name, double labelPx)
{
    auto* box = new SurfaceBox([role](const ColorScheme& s) { return tinted(s.*role, tints::faintWash); }, 10);
    box->setBorder([role](const ColorScheme& s) { return tinted(s.*role, tints::accentOutline); });
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(inviteBadge(icon, 12, colorRole(role)), 0, Qt::AlignVCenter);
    auto* labelText = new ThemedLabel(
        label, fontRole(&TextTheme::bodySmall, QFont::Medium, labelPx), colorRole(&ColorScheme::onSurfaceVariant));
    labelText->setElided(true);
    auto* valueText = new ThemedLabel(value, fontRole(&TextTheme::titleMedium, QFont::Bold, 15), colorRole(role));
    valueText->setElided(true);
    valueText->setObjectName(name);
    layout->addWidget(columnOf({ labelText, valueText }, 2), 1);
    return box;
}

void onInviteItemTap(QWidget* target, std::function<void()> onTap)
{
    class TapFilter final : public QObject
    {
    public:
        TapFilter(QObject* parent, std::function<void()> onTap)
            : QObject(parent)
            , _onTap(std::move(onTap))
        { }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::MouseButtonPress)
                return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            if (event->type() == QEvent::MouseButtonRelease) {
                const auto* release = static_cast<QMouseEvent*>(event);
                if (release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint()))
                    _onTap();
                return true;
            }
            return false;
        }

    private:
        std::function<void()> _onTap;
    };
    target->setCursor(Qt::PointingHandCursor);
    target->installEventFilter(new TapFilter(target, std::move(onTap)));
}

IconButton* inviteRoundAction(
    char32_t icon, const QString& tooltip, QColor ColorScheme::*role, std::function<void()> onPressed)
{
    auto* button = new IconButton(icon, tooltip, std::move(onPressed));
    button->setGlyphSize(16);
    button->setColor(colorScheme().*role);
    QObject::connect(&theme(), &Theme::changed, button, [button, role] { button->setColor(colorScheme().*role); });
    return button;
}

} // namespace karvo

#include "moc_invite_look.cpp"
