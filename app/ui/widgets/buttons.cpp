#include "ui/widgets/buttons.h"

#include <algorithm>

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/motion.h"

namespace karvo {

namespace {

// Repolishes after a dynamic property changed, so the style sheet's selectors see it.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

class GreyEffect final : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap source
            = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = disabledMaskPixel(line[x]);
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, image);
        painter->restore();
    }
};

} // namespace

// ---- IconButton ----------------------------------------------------------------------------

IconButton::IconButton(char32_t codePoint, const QString& tooltip, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent)
    , _codePoint(codePoint)
{
    setToolTip(tooltip);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
    if (onPressed)
        connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    connect(&theme(), &Theme::changed, this, &IconButton::refresh);
    refresh();
}

bool IconButton::event(QEvent* event)
{
    // A glyph says nothing to a screen reader: the button reads out its tooltip, and follows it
    // into another language. A name given on purpose stays.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "variant")
        refresh();
    if (event->type() == QEvent::ToolTipChange
        && (accessibleName().isEmpty() || accessibleName() == _nameFromToolTip)) {
        _nameFromToolTip = toolTip();
        setAccessibleName(_nameFromToolTip);
    }
    return QToolButton::event(event);
}

void IconButton::setCodePoint(char32_t codePoint)
{
    _codePoint = codePoint;
    refresh();
}

void IconButton::setColor(std::optional<QColor> color)
{
    _color = color;
    refresh();
}

void IconButton::setGlyphSize(int size)
{
    _glyphSize = size;
    _ownGlyphSize = true;
    refresh();
}

void IconButton::setThemeGlyphSize(int size)
{
    if (_ownGlyphSize)
        return;
    _glyphSize = size;
    refresh();
}

void IconButton::refresh()
{
    const bool tonal = property("variant").toString() == u"tonal";
    const QColor glyph = _color.value_or(tonal ? colorScheme().onSecondaryContainer : colorScheme().onSurfaceVariant);
    setIcon(makeIcon(_codePoint, glyph, _glyphSize));
    setIconSize(QSize(_glyphSize, _glyphSize));
}

QPushButton* makeButton(const QString& text, const QString& variant, std::function<void()> onPressed, char32_t icon)
{
    auto* button = new QPushButton(text);
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    if (icon) {
        auto refresh = [button, icon, variant] {
            const ColorScheme& s = colorScheme();
            const QColor color = variant == u"filled" ? s.onPrimary
                : variant == u"tonal"                 ? s.onSecondaryContainer
                : variant == u"error"                 ? s.onError
                                                      : s.primary;
            button->setIcon(makeIcon(icon, color, 18));
            button->setIconSize(QSize(18, 18));
        };
        refresh();
        QObject::connect(&theme(), &Theme::changed, button, refresh);
    }
    return button;
}

namespace {

// The subtree's own widget counts too: a page often wraps a single button.
template <typename T> QList<T*> selfAndChildren(QWidget* subtree)
{
    QList<T*> found = subtree->findChildren<T*>();
    if (auto* self = qobject_cast<T*>(subtree))
        found.prepend(self);
    return found;
}

} // namespace

void applyMinFilledButtonTheme(QWidget* subtree)
{
    // The filled-button theme covers the tonal kind as well.
    for (QPushButton* button : selfAndChildren<QPushButton>(subtree)) {
        const QString variant = button->property("variant").toString();
        if (variant == u"filled" || variant == u"tonal") {
            button->setProperty("compact", true);
            repolish(button);
        }
    }
}

void applyMinIconButtonTheme(QWidget* subtree)
{
    const int themed = int(std::lround(theme().ap(20)));
    for (IconButton* button : selfAndChildren<IconButton>(subtree)) {
        button->setThemeGlyphSize(themed);
        const int side = button->glyphSize() + 8;
        button->setFixedSize(side, side);
        button->setProperty("compact", true);
        // Round at any glyph size: a radius beyond half the side would square the corners.
        button->setStyleSheet(QStringLiteral("border-radius: %1px;").arg(side / 2));
        repolish(button);
    }
}

// ---- CommonExpandIcon ----------------------------------------------------------------------

CommonExpandIcon::CommonExpandIcon(bool expanded, int size, QWidget* parent)
    : QWidget(parent)
    , _icon(new IconView(Icons::expandMore, size, this))
    , _turn(new AnimationController(200, this))
    , _expanded(expanded)
{
    placeIn(this, _icon);
    _turn->setValue(expanded ? 1.0 : 0.0);
    _icon->setRotation(rotation());
    connect(_turn, &AnimationController::valueChanged, this, [this] { _icon->setRotation(rotation()); });
}

double CommonExpandIcon::rotation() const
{
    return 180.0 * Curves::fastOutSlowIn.transform(_turn->value());
}

void CommonExpandIcon::setExpanded(bool expanded)
{
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    if (expanded)
        _turn->forward();
    else
        _turn->reverse();
}

void CommonExpandIcon::setColor(std::optional<QColor> color)
{
    _icon->setColor(color);
}

// ---- DisabledMask, ActivateBox -------------------------------------------------------------

QRgb disabledMaskPixel(QRgb pixel)
{
    const double grey = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel) + 30;
    const int v = std::clamp(int(std::lround(grey)), 0, 255);
    return qRgba(v, v, v, qAlpha(pixel));
}

DisabledMask::DisabledMask(QWidget* child, bool status, QWidget* parent)
    : QWidget(parent)
    , _child(child)
{
    placeIn(this, child);
    setStatus(status);
}

void DisabledMask::setStatus(bool status)
{
    if (status == _status && (status == bool(_child->graphicsEffect())))
        return;
    _status = status;
    _child->setGraphicsEffect(status ? new GreyEffect(_child) : nullptr);
}

ActivateBox::ActivateBox(QWidget* child, bool active, QWidget* parent)
    : QWidget(parent)
    , _child(child)
{
    placeIn(this, child);
    setActive(active);
}

void ActivateBox::setActive(bool active)
{
    _active = active;
    _child->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
}

} // namespace karvo

#include "moc_buttons.cpp"
