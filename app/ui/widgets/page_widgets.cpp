#include "ui/widgets/page_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <QStyle>

#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/progress.h"

namespace karvo {

FontRole fontRole(QFont TextTheme::*base, std::optional<QFont::Weight> weight, std::optional<double> pixelSize)
{
    return [base, weight, pixelSize](const TextTheme& text) {
        QFont font = text.*base;
        if (weight)
            font.setWeight(*weight);
        if (pixelSize)
            font.setPixelSize(qMax(1, qRound(*pixelSize * theme().textScale())));
        return font;
    };
}

ColorRole colorRole(QColor ColorScheme::*role, double opacity)
{
    return [role, opacity](const ColorScheme& scheme) { return withOpacity(scheme.*role, opacity); };
}

// ---- text colour ---------------------------------------------------------------------------

namespace {

// Holds a widget's text colour role and puts the colour back whenever something resets the
// palette; a child of the widget, so it goes with it.
class TextColorKeeper : public QObject
{
public:
    static constexpr QLatin1StringView name { "textColorKeeper" };

    explicit TextColorKeeper(QWidget* widget)
        : QObject(widget)
    {
        setObjectName(name);
        widget->installEventFilter(this);
        connect(&theme(), &Theme::changed, this, &TextColorKeeper::apply);
    }

    void setRole(ColorRole role)
    {
        _role = std::move(role);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::ParentChange:
            if (watched == parent())
                apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply()
    {
        auto* widget = static_cast<QWidget*>(parent());
        const QColor color = _role ? _role(colorScheme()) : colorScheme().onSurface;
        QPalette palette = widget->palette();
        if (palette.isBrushSet(QPalette::Active, QPalette::WindowText) && palette.color(QPalette::WindowText) == color
            && palette.color(QPalette::Text) == color)
            return;
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    ColorRole _role;
};

} // namespace

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setTextColor(QWidget* widget, ColorRole color)
{
    TextColorKeeper* keeper = nullptr;
    for (QObject* child : widget->children()) {
        if (child->objectName() == TextColorKeeper::name) {
            keeper = static_cast<TextColorKeeper*>(child);
            break;
        }
    }
    if (!keeper)
        keeper = new TextColorKeeper(widget);
    keeper->setRole(std::move(color));
}

// ---- ThemedLabel -------------------------------------------------------------------------

ThemedLabel::ThemedLabel(const QString& text, FontRole font, ColorRole color, QWidget* parent)
    : QLabel(text, parent)
    , _font(std::move(font))
    , _color(std::move(color))
    , _full(text)
{
    setTextFormat(Qt::PlainText);
    connect(&theme(), &Theme::changed, this, &ThemedLabel::restyle);
    restyle();
}

void ThemedLabel::setFontRole(FontRole font)
{
    _font = std::move(font);
    restyle();
}

void ThemedLabel::setColorRole(ColorRole color)
{
    _color = std::move(color);
    restyle();
}

void ThemedLabel::setStrikeOut(bool strike)
{
    _strike = strike;
    restyle();
}

void ThemedLabel::setElided(bool elided)
{
    _elided = elided;
    setWordWrap(false);
    applyElision();
}

void ThemedLabel::setFullText(const QString& text)
{
    _full = text;
    if (_elided)
        applyElision();
    else
        setText(text);
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (!_elided)
        return QLabel::minimumSizeHint();
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4, QLabel::minimumSizeHint().height() };
}

void ThemedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (_elided)
        applyElision();
}

void ThemedLabel::applyElision()
{
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, qMax(0, contentsRect().width()));
    if (shown != text())
        setText(shown);
    setToolTip(shown == _full ? QString() : _full);
}

void ThemedLabel::restyle()
{
    QFont font = _font ? _font(textTheme()) : textTheme().bodyMedium;
    font.setStrikeOut(_strike);
    setFont(font);
    setTextColor(this, _color ? _color : colorRole(&ColorScheme::onSurface));
    if (_elided)
        applyElision();
}

// ---- SurfaceBox --------------------------------------------------------------------------

SurfaceBox::SurfaceBox(ColorRole fill, double radius, QWidget* parent)
    : QWidget(parent)
    , _fill(std::move(fill))
    , _top(radius)
    , _bottom(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void SurfaceBox::setFill(ColorRole fill)
{
    _fill = std::move(fill);
    update();
}

void SurfaceBox::setBorder(ColorRole color, double width)
{
    _border = std::move(color);
    _borderWidth = width;
    update();
}

void SurfaceBox::setCornerRadii(double top, double bottom)
{
    _top = top;
    _bottom = bottom;
    update();
}

void SurfaceBox::setGradient(ColorRole from, ColorRole to)
{
    _gradientFrom = std::move(from);
    _gradientTo = std::move(to);
    update();
}

void SurfaceBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = _borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = roundedPath(box, _top, _bottom);
    const ColorScheme& scheme = colorScheme();
    if (_gradientFrom && _gradientTo) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, _gradientFrom(scheme));
        gradient.setColorAt(1, _gradientTo(scheme));
        painter.fillPath(path, gradient);
    } else if (_fill) {
        painter.fillPath(path, _fill(scheme));
    }
    if (_border && _borderWidth > 0) {
        painter.setPen(QPen(_border(scheme), _borderWidth));
        painter.drawPath(path);
    }
}

// ---- BusyButton --------------------------------------------------------------------------

BusyButton::BusyButton(
    const QString& text, const QString& variant, std::function<void()> onPressed, char32_t icon, QWidget* parent)
    : QPushButton(parent)
    , _label(text)
    , _icon(icon)
    , _spinner(new CircularProgressIndicator(20, 2, this))
{
    setProperty("variant", variant);
    setCursor(Qt::PointingHandCursor);
    _spinner->hide();
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    connect(&theme(), &Theme::changed, this, &BusyButton::refresh);
    refresh();
}

void BusyButton::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    setEnabled(!busy);
    _spinner->setVisible(busy);
    refresh();
    placeSpinner();
}

void BusyButton::setLabel(const QString& text)
{
    _label = text;
    refresh();
}

void BusyButton::setSpinnerSize(int size)
{
    delete _spinner;
    _spinner = new CircularProgressIndicator(size, 2, this);
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinner->setVisible(_busy);
    refresh();
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner()
{
    const QSize size = _spinner->sizeHint();
    _spinner->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void BusyButton::setGlyph(char32_t icon)
{
    _icon = icon;
    if (!_icon)
        setIcon(QIcon());
    refresh();
}

void BusyButton::refresh()
{
    // The spinner stands where the label was; the label's width is kept so the button does
    // not jump.
    const QString variant = property("variant").toString();
    const bool onPrimary = variant == QStringLiteral("filled");
    _spinner->setColor(onPrimary ? colorScheme().onPrimary : colorScheme().primary);
    if (_busy) {
        setText(QString());
        setIcon(QIcon());
        setMinimumWidth(qMax(minimumWidth(), fontMetrics().horizontalAdvance(_label) + 48));
    } else {
        setText(_label);
        if (_icon) {
            const QColor iconColor = onPrimary       ? colorScheme().onPrimary
                : variant == QStringLiteral("error") ? colorScheme().onError
                                                     : colorScheme().primary;
            setIcon(makeIcon(_icon, iconColor, 18));
        }
    }
}

// ---- layout helpers ----------------------------------------------------------------------

QWidget* columnOf(QList<QWidget*> children, int spacing, QMargins margins, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return box;
}

QWidget* rowOf(QList<QWidget*> children, int spacing, QMargins margins, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return box;
}

QWidget* vspace(int height)
{
    auto* space = new QWidget;
    space->setFixedHeight(height);
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    return space;
}

QWidget* hspace(int width)
{
    auto* space = new QWidget;
    space->setFixedWidth(width);
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    return space;
}

} // namespace karvo

#include "moc_page_widgets.cpp"
