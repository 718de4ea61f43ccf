#include "ui/pages/login/auth_layout.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/login/auth_button.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int overlayLeft = 16;
constexpr int overlayTop = 44;
// The top of each pane's content when nothing is scrolled.
constexpr int wideContentTop = 96;
constexpr int narrowContentTop = 92;
constexpr int formMaxWidth = 420;
constexpr int formPadding = 24;
constexpr int cardMaxWidth = 400;
constexpr int cardPadding = 16;
constexpr int cardRadius = 18;

QColor white(int alphaPercent)
{
    return withOpacity(fixedColors::white, alphaPercent / 100.0);
}

// The wide layout's left pane: a dark veil over the backdrop.
class VeilPane : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), tinted(fixedColors::black, tints::heroVeil));
    }
};

// The form pane: the theme's page colour.
class SurfacePane : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colorScheme().surface);
    }
};

// The narrow layout's card.
class FormCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(12, 8, -12, -16);
        paintRaisedShadow(painter, box, cardRadius, 10, QPointF(0, 4), shadowOf(tints::heroCardShadow));
        const ColorScheme& s = colorScheme();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme().isDark() ? s.surfaceContainerHigh : s.surfaceContainerLowest);
        painter.drawRoundedRect(box, cardRadius, cardRadius);
    }
};

// The glass circle with its icon.
class GlassBadge : public QWidget
{
public:
    GlassBadge(char32_t icon, QWidget* parent)
        : QWidget(parent)
        , _icon(icon)
    {
        setFixedSize(160 + 2 * 28, 160 + 2 * 28);
    }

    void setIcon(char32_t icon)
    {
        _icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(28, 28, 160, 160);
        // The glow, then the dark drop shadow below it, both outside the glass only.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath glass;
        glass.addEllipse(circle);
        painter.save();
        painter.setClipPath(outside.subtracted(glass));
        for (int i = 10; i >= 1; --i) {
            const double grow = 5 + 20.0 * i / 10;
            const QColor glow = withOpacity(fixedColors::white, 0.2 / 10 * (11 - i) * 0.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(circle.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2));
        }
        for (int i = 8; i >= 1; --i) {
            const double grow = 2 + 15.0 * i / 8;
            const QColor shade = withOpacity(fixedColors::black, 0.3 / 8 * (9 - i) * 0.35);
            painter.setBrush(shade);
            painter.drawEllipse(circle.translated(0, 5).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2));
        }
        painter.restore();
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(15));
        painter.drawEllipse(circle);
        QRadialGradient gloss(circle.topLeft(), circle.width());
        gloss.setColorAt(0, white(30));
        gloss.setColorAt(1, white(10));
        painter.setBrush(gloss);
        painter.setPen(QPen(white(30), 2));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        const QRectF glyph(circle.center() - QPointF(40, 40), QSizeF(80, 80));
        paintIcon(painter, glyph, _icon, fixedColors::white);
    }

private:
    char32_t _icon;
};

} // namespace

// ---- StaticInfoPanel ----------------------------------------------------------------------------

StaticInfoPanel::StaticInfoPanel(char32_t icon, QWidget* parent)
    : QWidget(parent)
    , _badge(nullptr)
    , _title(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(24 - 28);
    _badge = new GlassBadge(icon, this);
    column->addWidget(_badge, 0, Qt::AlignHCenter);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    connect(&theme(), &Theme::changed, this, &StaticInfoPanel::restyle);
    restyle();
}

void StaticInfoPanel::setTitle(const QString& title)
{
    _title->setText(title);
}

void StaticInfoPanel::setIcon(char32_t icon)
{
    static_cast<GlassBadge*>(_badge)->setIcon(icon);
}

QString StaticInfoPanel::title() const
{
    return _title->text();
}

void StaticInfoPanel::restyle()
{
    QFont font = textTheme().displayMedium;
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    _title->setFont(font);
    setTextColor(_title, fixedColors::white);
}

// ---- AuthLayout ---------------------------------------------------------------------------------

// The controls float over the page; a scrolled form slides out of sight below them instead of
// passing under them, since the viewport starts where they end.
class OverlaidScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    using QScrollArea::setViewportMargins;
};

AuthLayout::AuthLayout(QWidget* body, QWidget* parent)
    : QWidget(parent)
    , _body(body)
    , _panel(nullptr)
{
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);

    // Wide: the veiled info pane beside the form pane.
    _wideBox = new QWidget(this);
    auto* row = new QHBoxLayout(_wideBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _leftPane = new VeilPane(_wideBox);
    auto* left = new QVBoxLayout(_leftPane);
    left->setContentsMargins(0, 0, 0, 24);
    left->addStretch(1);
    _panel = new StaticInfoPanel(Icons::security, _leftPane);
    left->addWidget(_panel);
    left->addStretch(1);
    _leftFooter = new QLabel(_leftPane);
    _leftFooter->setAlignment(Qt::AlignCenter);
    _leftFooter->setWordWrap(true);
    left->addWidget(_leftFooter);
    row->addWidget(_leftPane, 4);

    auto* rightPane = new SurfacePane(_wideBox);
    auto* rightLayout = new QVBoxLayout(rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* rightScroll = new OverlaidScrollArea(rightPane);
    _rightScroll = rightScroll;
    rightScroll->setFrameShape(QFrame::NoFrame);
    // Only a frame around the form: Tab goes from field to field, never to the frame.
    rightScroll->setFocusPolicy(Qt::NoFocus);
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->viewport()->setAutoFillBackground(false);
    auto* rightInner = new QWidget;
    rightInner->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(rightInner);
    _rightCentring = centring;
    centring->setContentsMargins(0, wideContentTop, 0, 48);
    centring->addStretch(1);
    _formColumn = new QWidget(rightInner);
    _formColumn->setMaximumWidth(formMaxWidth + 2 * formPadding);
    _formColumnLayout = new QVBoxLayout(_formColumn);
    _formColumnLayout->setContentsMargins(formPadding, 0, formPadding, 0);
    _formColumnLayout->addStretch(1);
    _formColumnLayout->addStretch(1);
    centring->addWidget(_formColumn, 100);
    centring->addStretch(1);
    rightScroll->setWidget(rightInner);
    rightLayout->addWidget(rightScroll);
    row->addWidget(rightPane, 6);
    _stack->addWidget(_wideBox);

    // Narrow: one centred column with the form in a card.
    _narrowScroll = new OverlaidScrollArea(this);
    _narrowScroll->setFrameShape(QFrame::NoFrame);
    _narrowScroll->setFocusPolicy(Qt::NoFocus);
    _narrowScroll->setWidgetResizable(true);
    _narrowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _narrowScroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    _narrowScroll->viewport()->setAutoFillBackground(false);
    auto* narrowInner = new QWidget;
    narrowInner->setAutoFillBackground(false);
    _narrowColumn = new QVBoxLayout(narrowInner);
    _narrowColumn->setContentsMargins(20, narrowContentTop, 20, 20);
    _narrowColumn->setSpacing(0);
    _narrowColumn->addStretch(1);
    _card = new FormCard(narrowInner);
    _cardLayout = new QVBoxLayout(_card);
    // The painted card sits inside room for its shadow.
    _cardLayout->setContentsMargins(12 + cardPadding, 8 + cardPadding, 12 + cardPadding, 16 + cardPadding);
    _narrowColumn->addWidget(_card, 0, Qt::AlignHCenter);
    _narrowColumn->addSpacing(20 - 16);
    _narrowFooter = new QLabel(narrowInner);
    _narrowFooter->setAlignment(Qt::AlignCenter);
    _narrowFooter->setWordWrap(true);
    _narrowColumn->addWidget(_narrowFooter);
    _narrowColumn->addStretch(1);
    _narrowScroll->setWidget(narrowInner);
    _stack->addWidget(_narrowScroll);

    _loadingBox = new QWidget(this);
    auto* loading = new QVBoxLayout(_loadingBox);
    loading->addStretch(1);
    auto* spinner = new CircularProgressIndicator(36, 3, _loadingBox);
    _loadingSpinner = spinner;
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    loading->addSpacing(16);
    _loadingText = new QLabel(_loadingBox);
    _loadingText->setAlignment(Qt::AlignCenter);
    loading->addWidget(_loadingText);
    loading->addStretch(1);
    _stack->addWidget(_loadingBox);

    setFooterVisible(false);
    onLocaleChanged(this, [this] {
        _leftFooter->setText(footerText());
        _narrowFooter->setText(footerText());
    });
    connect(&theme(), &Theme::changed, this, &AuthLayout::restyle);
    restyle();
    arrange();
}

QString AuthLayout::footerText()
{
    return l10n().rightsReserved(QDate::currentDate().year());
}

void AuthLayout::setNarrowHeading(QWidget* heading)
{
    if (_heading)
        _heading->deleteLater();
    _heading = heading;
    if (!heading)
        return;
    // After the top stretch, followed by the gap above the card.
    // Full width (the labels centre their own text): an aligned widget keeps its hinted size,
    // and a wrapped subtitle then loses its last line.
    _narrowColumn->insertWidget(1, heading);
    _narrowColumn->insertSpacing(2, 16 - 8);
}

void AuthLayout::setFooterVisible(bool visible)
{
    _footerVisible = visible;
    _leftFooter->setVisible(visible);
    _narrowFooter->setVisible(visible);
}

void AuthLayout::setTopLeft(QWidget* widget)
{
    _topLeft = widget;
    widget->setParent(this);
    widget->installEventFilter(this);
    widget->show();
    placeOverlays();
}

void AuthLayout::setTopRight(QWidget* widget)
{
    _topRight = widget;
    widget->setParent(this);
    widget->installEventFilter(this);
    widget->show();
    placeOverlays();
}

void AuthLayout::setBackgrounds(Background wide, Background narrow)
{
    _wideBackground = wide;
    _narrowBackground = narrow;
    update();
}

void AuthLayout::setLoading(bool loading, const QString& text)
{
    _loading = loading;
    _loadingText->setText(text);
    if (_topLeft)
        _topLeft->setVisible(!loading);
    if (_topRight)
        _topRight->setVisible(!loading);
    _arranged = false;
    arrange();
    restyle();
}

bool AuthLayout::eventFilter(QObject* watched, QEvent* event)
{
    // A control that appears, goes or changes size (the retry pill with its countdown) moves
    // the line below which the form may scroll.
    if ((watched == _topLeft || watched == _topRight)
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        keepScrolledTextClearOfOverlays();
    return QWidget::eventFilter(watched, event);
}

void AuthLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
    placeOverlays();
}

void AuthLayout::arrange()
{
    const bool wide = isWideWidth(width());
    _card->setFixedWidth(std::min(int(width() * 0.9), cardMaxWidth) + 24);
    if (_arranged && wide == _wide)
        return;
    const bool changedMode = _arranged && wide != _wide;
    _arranged = true;
    _wide = wide;
    _body->setParent(nullptr);
    if (wide)
        _formColumnLayout->insertWidget(1, _body);
    else
        _cardLayout->addWidget(_body);
    _body->show();
    _stack->setCurrentWidget(_loading ? _loadingBox : wide ? _wideBox : static_cast<QWidget*>(_narrowScroll));
    placeOverlays();
    if (changedMode)
        Q_EMIT wideChanged(wide);
}

void AuthLayout::placeOverlays()
{
    if (_topLeft) {
        _topLeft->adjustSize();
        _topLeft->move(overlayLeft, overlayTop);
        _topLeft->raise();
    }
    if (_topRight) {
        _topRight->adjustSize();
        _topRight->move(width() - overlayLeft - _topRight->width(), overlayTop);
        _topRight->raise();
    }
    keepScrolledTextClearOfOverlays();
}

void AuthLayout::keepScrolledTextClearOfOverlays()
{
    const auto bottomOf
        = [](const QPointer<QWidget>& w) { return w && !w->isHidden() ? w->geometry().bottom() + 1 : 0; };
    // Wide: the controls that reach into the form pane float over it; narrow: both float over the
    // column. The content keeps its place at rest: what the viewport gives up comes off its top
    // margin.
    const int formLeft = _rightScroll->mapTo(this, QPoint()).x();
    const auto bottomInForm
        = [&](const QPointer<QWidget>& w) { return w && w->geometry().right() >= formLeft ? bottomOf(w) : 0; };
    const int wideBand = std::min(std::max(bottomInForm(_topLeft), bottomInForm(_topRight)), wideContentTop);
    const int narrowBand = std::min(std::max(bottomOf(_topLeft), bottomOf(_topRight)), narrowContentTop);
    _rightScroll->setViewportMargins(0, wideBand, 0, 0);
    QMargins wide = _rightCentring->contentsMargins();
    wide.setTop(wideContentTop - wideBand);
    _rightCentring->setContentsMargins(wide);
    _narrowScroll->setViewportMargins(0, narrowBand, 0, 0);
    QMargins narrow = _narrowColumn->contentsMargins();
    narrow.setTop(narrowContentTop - narrowBand);
    _narrowColumn->setContentsMargins(narrow);
}

void AuthLayout::restyle()
{
    QFont footer = textTheme().bodySmall;
    footer.setPixelSize(12);
    _leftFooter->setFont(footer);
    footer.setPixelSize(13);
    _narrowFooter->setFont(footer);
    for (QLabel* label : { _leftFooter, _narrowFooter })
        setTextColor(label, fixedColors::whiteAt(179));
    // Light: white on the coloured backdrop; dark: the theme's own colours on the surface.
    const bool dark = theme().isDark();
    static_cast<CircularProgressIndicator*>(_loadingSpinner)
        ->setColor(dark ? colorScheme().primary : fixedColors::white);
    QFont loadingFont = textTheme().bodyLarge;
    loadingFont.setPixelSize(16);
    _loadingText->setFont(loadingFont);
    setTextColor(_loadingText, dark ? colorScheme().onSurface : fixedColors::white);
    update();
}

void AuthLayout::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const ColorScheme& s = colorScheme();
    const Background background = _wide ? _wideBackground : _narrowBackground;
    if (background == Background::picture) {
        paintPicture(painter, event->rect());
        return;
    }
    if (theme().isDark()) {
        painter.fillRect(rect(), s.surface);
        return;
    }
    painter.fillRect(rect(), s.surface);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    const QColor faded = withOpacity(s.primary, 0.8);
    gradient.setColorAt(0, s.primary);
    gradient.setColorAt(1, faded);
    painter.fillRect(rect(), gradient);
}

void AuthLayout::paintPicture(QPainter& painter, const QRect& dirty)
{
    // The backdrop: a deep wash of the theme's own hues with soft lights and a faint mesh of
    // linked points (a network, for a network tool). Painted straight onto the window, only
    // where it is dirty: a copy of it would keep a window's worth of pixels for as long as the
    // sign-in page is open, and the parts over it (a blinking cursor) need only small pieces.
    painter.setClipRect(dirty);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, s.onPrimaryFixedVariant);
    wash.setColorAt(0.55, s.primary.darker(150));
    wash.setColorAt(1, s.onTertiaryFixedVariant);
    painter.fillRect(dirty, wash);
    auto light = [&](QPointF centre, double radius, const QColor& color, double alpha) {
        if (!QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)).intersects(dirty))
            return;
        QRadialGradient g(centre, radius);
        g.setColorAt(0, withOpacity(color, alpha));
        g.setColorAt(1, withOpacity(color, 0));
        painter.fillRect(dirty, g);
    };
    const double span = std::max(r.width(), r.height());
    light(QPointF(r.width() * 0.18, r.height() * 0.22), span * 0.45, s.primaryFixedDim, 0.55);
    light(QPointF(r.width() * 0.85, r.height() * 0.8), span * 0.5, s.tertiaryFixedDim, 0.45);
    light(QPointF(r.width() * 0.55, r.height() * 0.05), span * 0.3, s.secondaryFixed, 0.25);
    // Points on a jittered grid, each linked to its right and lower neighbours.
    const double step = 88;
    const int cols = int(r.width() / step) + 2;
    const int rows = int(r.height() / step) + 2;
    auto point = [&](int c, int row) {
        const quint32 h = quint32(c * 73856093) ^ quint32(row * 19349663);
        const double jx = double(h % 1000) / 1000.0 - 0.5;
        const double jy = double((h / 1000) % 1000) / 1000.0 - 0.5;
        return QPointF((c + jx * 0.7) * step, (row + jy * 0.7) * step);
    };
    // What reaches into the dirty part: a line or a dot is at most this far outside its points.
    const QRectF reach = QRectF(dirty).adjusted(-4, -4, 4, 4);
    const auto line = [&](QPointF a, QPointF b) {
        if (QRectF(a, b).normalized().adjusted(-1, -1, 1, 1).intersects(reach))
            painter.drawLine(a, b);
    };
    painter.setPen(QPen(white(9), 1));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            const QPointF a = point(c, row);
            line(a, point(c + 1, row));
            line(a, point(c, row + 1));
            if ((c + row) % 3 == 0)
                line(a, point(c + 1, row + 1));
        }
    }
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            const QPointF at = point(c, row);
            if (!reach.contains(at))
                continue;
            const bool bright = (c * 7 + row * 3) % 5 == 0;
            painter.setBrush(white(bright ? 35 : 16));
            const double radius = bright ? 2.6 : 1.6;
            painter.drawEllipse(at, radius, radius);
        }
    }
}

AuthLayout::Heading AuthLayout::addNarrowHeading()
{
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    Heading labels { new QLabel(heading), new QLabel(heading) };
    for (QLabel* label : { labels.title, labels.subtitle }) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    setNarrowHeading(heading);
    return labels;
}

} // namespace karvo

#include "moc_auth_layout.cpp"
