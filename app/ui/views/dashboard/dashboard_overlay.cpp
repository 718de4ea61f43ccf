#include "ui/views/dashboard/dashboard_overlay.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/transitions.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QColor overlayBorder()
{
    return withOpacity(colorScheme().outlineVariant, 0.2);
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

QColor overlayFill()
{
    return tinted(colorScheme().surfaceContainerHighest, tints::overlay);
}

QColor overlayChipFill()
{
    return tinted(colorScheme().surfaceContainerHigh, tints::overlay);
}

// ---- CoreStatusButton --------------------------------------------------------------------

CoreStatusButton::CoreStatusButton(CoreStatus status, QWidget* parent)
    : QAbstractButton(parent)
    , _status(status)
{
    setObjectName(u"coreStatusButton"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label().isEmpty() ? l10n().connected() : label());
    if (_status == CoreStatus::connecting) {
        // Stroke 3 inside 2 pixels of padding in the 18-pixel icon box; clicks go to the button.
        _spinner = new CircularProgressIndicator(17, 3, this);
        _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        _spinner->setColor(colorScheme().onPrimary);
    }
    connect(&theme(), &Theme::changed, this, [this] {
        if (_spinner)
            _spinner->setColor(colorScheme().onPrimary);
        updateGeometry();
        update();
    });
}

QString CoreStatusButton::label() const
{
    switch (_status) {
    case CoreStatus::connecting:
        return l10n().connecting();
    case CoreStatus::disconnected:
        return l10n().disconnected();
    case CoreStatus::connected:
        break;
    }
    return QString();
}

QSize CoreStatusButton::sizeHint() const
{
    if (_status == CoreStatus::connected)
        return { 32, 32 };
    // 8 of padding on both sides, the 18-pixel icon box and 8 before the label.
    const QFontMetrics metrics(textTheme().labelSmall);
    return { 8 + 18 + 8 + metrics.horizontalAdvance(label()) + 8, 32 };
}

void CoreStatusButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (_spinner)
        _spinner->move(8, height() / 2 - 9);
}

void CoreStatusButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const WidgetState state = widgetState(this);
    if (_status == CoreStatus::connected) {
        QPainterPath circle;
        circle.addEllipse(box);
        painter.fillPath(circle, scheme.primaryContainer);
        paintStateLayer(painter, circle, scheme.onPrimaryContainer, state);
        paintIcon(painter, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16), Icons::check,
            scheme.onPrimaryContainer);
        return;
    }
    const bool error = _status == CoreStatus::disconnected;
    const QColor fill = error ? scheme.error : scheme.primary;
    const QColor on = error ? scheme.onError : scheme.onPrimary;
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, fill);
    paintStateLayer(painter, shape, on, state);
    const QRectF iconBox(box.left() + 8, box.center().y() - 9, 18, 18);
    if (_status != CoreStatus::connecting)
        paintIcon(painter, iconBox, Icons::powerOff, on);
    painter.setPen(on);
    painter.setFont(textTheme().labelSmall);
    painter.drawText(QRectF(iconBox.right() + 8, box.top(), box.right() - iconBox.right() - 8, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label());
}

// ---- CoreStatusPill ----------------------------------------------------------------------

CoreStatusPill::CoreStatusPill(QWidget* parent)
    : QWidget(parent)
    , _box(new FadeScaleBox)
    , _version(new QLabel)
{
    setObjectName(u"coreStatusPill"_s);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(1);
    row->addWidget(_box, 0, Qt::AlignVCenter);
    row->addWidget(_version, 0, Qt::AlignVCenter);
    connect(&theme(), &Theme::changed, this, &CoreStatusPill::restyle);
    onLocaleChanged(this, [this] {
        if (const std::optional<CoreStatus> status = std::exchange(_status, std::nullopt))
            setStatus(*status);
    });
    restyle();
    setStatus(CoreStatus::disconnected);
}

void CoreStatusPill::restyle()
{
    QFont font = weighted(textTheme().labelSmall, QFont::Medium);
    _version->setFont(font);
    setTextColor(_version, colorScheme().onSurfaceVariant);
    update();
}

void CoreStatusPill::setStatus(CoreStatus status)
{
    if (_status == status)
        return;
    _status = status;
    auto* button = new CoreStatusButton(status);
    button->setToolTip(l10n().coreStatus());
    connect(button, &QAbstractButton::clicked, this, &CoreStatusPill::pressed);
    // Keyed by the status: a change of status swaps the button with a fade.
    _box->setChild(button, QString::number(int(status)));
    _box->setFixedSize(button->sizeHint());
    updateGeometry();
}

void CoreStatusPill::setVersion(const QString& version)
{
    _version->setText(u"V"_s + version);
    updateGeometry();
}

CoreStatusButton* CoreStatusPill::button() const
{
    return qobject_cast<CoreStatusButton*>(_box->child());
}

QString CoreStatusPill::versionText() const
{
    return _version->text();
}

void CoreStatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(overlayBorder(), 1));
    painter.setBrush(overlayFill());
    painter.drawRoundedRect(box, 18, 18);
}

// ---- OverlayIconButton -------------------------------------------------------------------

OverlayIconButton::OverlayIconButton(char32_t icon, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(36, 36);
}

void OverlayIconButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void OverlayIconButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void OverlayIconButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(overlayBorder(), 1));
    painter.setBrush(overlayFill());
    painter.drawEllipse(box);
    QPainterPath circle;
    circle.addEllipse(box);
    paintStateLayer(painter, circle, scheme.onSurfaceVariant, widgetState(this));
    paintIcon(painter, QRectF(box.center().x() - 10, box.center().y() - 10, 20, 20), _icon, scheme.onSurfaceVariant);
}

// ---- OverlayChip -------------------------------------------------------------------------

namespace {
constexpr int chipTextMax = 72;
constexpr int chipIcon = 14;
constexpr int chipIconGap = 2;
constexpr int chipPartGap = 1;
} // namespace

OverlayChip::OverlayChip(QWidget* parent)
    : QWidget(parent)
    , _backdrop(30)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QFont OverlayChip::font() const
{
    return weighted(textTheme().bodySmall, QFont::Medium);
}

int OverlayChip::textWidth(const QString& text) const
{
    return std::min(QFontMetrics(font()).horizontalAdvance(text), chipTextMax);
}

void OverlayChip::setParts(const QList<Part>& parts)
{
    if (parts == _parts)
        return;
    const QSize before = sizeHint();
    const QList<Part> old = std::exchange(_parts, parts);
    if (sizeHint() != before || old.size() != _parts.size()) {
        updateGeometry();
        update();
        return;
    }
    // Only what the chip shows changed, nothing beneath it: the parts that changed are drawn
    // again over the frame.
    _backdrop.markContentOnly();
    QRegion changed;
    for (qsizetype i = 0; i < _parts.size(); ++i) {
        if (_parts[i] != old[i])
            changed += partBox(old, i).toAlignedRect() | partBox(_parts, i).toAlignedRect();
    }
    update(changed);
}

QRectF OverlayChip::body() const
{
    return QRectF(rect()).adjusted(shadowMargin + 0.5, shadowMargin + 0.5, -shadowMargin - 0.5, -shadowMargin - 0.5);
}

QRectF OverlayChip::partBox(const QList<Part>& parts, qsizetype index) const
{
    const QRectF inside = body();
    double x = inside.left() + 7.5;
    for (qsizetype i = 0; i < index; ++i)
        x += chipIcon + chipIconGap + textWidth(parts[i].text) + chipPartGap;
    return QRectF(x, inside.top(), chipIcon + chipIconGap + textWidth(parts[index].text) + 1, inside.height());
}

QSize OverlayChip::sizeHint() const
{
    int width = 16;
    for (qsizetype i = 0; i < _parts.size(); ++i)
        width += chipIcon + chipIconGap + textWidth(_parts[i].text) + (i > 0 ? chipPartGap : 0);
    const int height = std::max(QFontMetrics(font()).height(), chipIcon) + 12;
    return QSize(width, height) + QSize(2 * shadowMargin, 2 * shadowMargin);
}

void OverlayChip::paintFrame()
{
    const qreal ratio = devicePixelRatioF();
    _frame = QPixmap((QSizeF(size()) * ratio).toSize());
    _frame.setDevicePixelRatio(ratio);
    const ColorScheme& scheme = colorScheme();
    QPainter painter(&_frame);
    _backdrop.paint(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = this->body();
    // A soft shadow one pixel down, faded over about six pixels.
    const QColor shadow = shadowColor(scheme);
    const double strength = opacityOf(tints::overlayShadow);
    painter.setPen(Qt::NoPen);
    for (int i = 4; i >= 1; --i) {
        const QRectF spread = body.adjusted(-i, -i + 1, i, i + 1);
        painter.setBrush(withOpacity(shadow, strength / 4));
        painter.drawRoundedRect(spread, 16 + i, 16 + i);
    }
    painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.25), 1));
    painter.setBrush(overlayChipFill());
    painter.drawRoundedRect(body, 16, 16);
}

void OverlayChip::paintEvent(QPaintEvent* event)
{
    // Anything but a new text may have changed what lies beneath (the map moved, a tile came).
    if (_backdrop.isStale(*this)) {
        if (parentWidget())
            _backdrop.take(*this, *parentWidget());
        _frame = QPixmap();
    }
    if (_frame.isNull())
        paintFrame();
    QPainter painter(this);
    painter.drawPixmap(0, 0, _frame);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = this->font();
    painter.setFont(font);
    painter.setPen(colorScheme().onSurface);
    const QFontMetrics metrics(font);
    for (qsizetype i = 0; i < _parts.size(); ++i) {
        const QRectF box = partBox(_parts, i);
        if (!event->region().intersects(box.toAlignedRect()))
            continue;
        const Part& part = _parts[i];
        paintIcon(
            painter, QRectF(box.left(), box.center().y() - chipIcon / 2.0, chipIcon, chipIcon), part.icon, part.color);
        painter.setPen(colorScheme().onSurface);
        const QRectF text = box.adjusted(chipIcon + chipIconGap, 0, 0, 0);
        painter.drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(part.text, Qt::ElideRight, int(text.width())));
    }
}

} // namespace karvo

#include "moc_dashboard_overlay.cpp"
