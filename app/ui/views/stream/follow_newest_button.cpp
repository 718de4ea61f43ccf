#include "ui/views/stream/follow_newest_button.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

FabButton::FabButton(char32_t icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    if (!tooltip.isEmpty()) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("focusRingRadius", metrics::radiusLarge);
    setFixedSize(56, 56);
}

void FabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A soft tone under the button stands in for elevation.
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadowOf(tints::liftShadow));
    painter.drawRoundedRect(box.translated(0, 1), metrics::radiusLarge, metrics::radiusLarge);
    painter.setBrush(s.primaryContainer);
    painter.drawRoundedRect(box, metrics::radiusLarge, metrics::radiusLarge);
    paintStateLayer(painter, box, metrics::radiusLarge, s.onPrimaryContainer, widgetState(this));
    const QRectF glyph(box.center().x() - 12, box.center().y() - 12, 24, 24);
    paintIcon(painter, glyph, _icon, s.onPrimaryContainer);
}

FollowNewestButton::FollowNewestButton(std::function<void()> onPressed, QWidget* parent)
    : FadeRotationScaleBox(parent)
    , _onPressed(std::move(onPressed))
{
    setFixedSize(56, 56);
    setFollowing(true);
    onLocaleChanged(this, [this] {
        if (FabButton* fab = button()) {
            const QString name = _following ? l10n().stop() : l10n().start();
            fab->setToolTip(name);
            fab->setAccessibleName(name);
        }
    });
}

void FollowNewestButton::setFollowing(bool following)
{
    if (_built && following == _following)
        return;
    _built = true;
    _following = following;
    // Named by what a press does: stop following the newest entries, or start again.
    auto* button
        = new FabButton(following ? Icons::block : Icons::verticalAlignTop, following ? l10n().stop() : l10n().start());
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    setChild(button, following ? QStringLiteral("following") : QStringLiteral("still"));
}

FabButton* FollowNewestButton::button() const
{
    return qobject_cast<FabButton*>(child());
}

} // namespace karvo

#include "moc_follow_newest_button.cpp"
