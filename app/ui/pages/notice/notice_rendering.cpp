#include "ui/pages/notice/notice_rendering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "service/api_service.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/layer_backdrop.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// The round close button in the window's corner.
class CloseCircle : public QAbstractButton
{
public:
    explicit CloseCircle(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(scheme.surface);
        const QColor border = withOpacity(scheme.outlineVariant, 0.2);
        painter.setPen(QPen(border, 0.5));
        painter.drawEllipse(box);
        QPainterPath circle;
        circle.addEllipse(box);
        paintStateLayer(painter, circle, scheme.onSurface, widgetState(this));
        const QColor icon = withOpacity(scheme.onSurface, 0.7);
        paintIcon(painter, QRectF(10, 10, 20, 20), Icons::closeRound, icon);
    }
};

} // namespace

// ---- rules ---------------------------------------------------------------------------------

QString stripHtml(const QString& text)
{
    static const QRegularExpression tag(u"<[^>]*>"_s);
    static const QRegularExpression blanks(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(tag, u" "_s);
    result.replace(blanks, u" "_s);
    return result.trimmed();
}

int marqueeCycleMs(double textWidth)
{
    const double ms = std::round((textWidth + marqueeGap) * 35);
    return int(std::clamp(ms, 45000.0, 180000.0));
}

// ---- the notice window ---------------------------------------------------------------------

NoticeDialog::NoticeDialog(const QString& title, const QString& content, QWidget* parent)
    : QWidget(parent)
    , _title(title)
    , _content(content)
{
    setObjectName(u"noticeDialog"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget;
    auto* header = new QHBoxLayout(_header);
    header->setContentsMargins(24, 20, 24, 0);
    header->setSpacing(8);
    auto* icon = new IconView(Icons::notifications, 24);
    icon->setColor(colorScheme().primary);
    connect(&theme(), &Theme::changed, icon, [icon] { icon->setColor(colorScheme().primary); });
    _titleLabel
        = new ThemedLabel(title, fontRole(&TextTheme::titleLarge, QFont::Bold), colorRole(&ColorScheme::onSurface));
    _titleLabel->setWordWrap(true);
    _titleLabel->setObjectName(u"noticeTitle"_s);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addWidget(_titleLabel, 1);
    column->addWidget(_header);

    // The theme's divider: a hairline in the middle of 16 pixels.
    auto* divider = new SurfaceBox(colorRole(&ColorScheme::outlineVariant), 0);
    divider->setFixedHeight(1);
    auto* dividerRow = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerRow);
    dividerLayout->setContentsMargins(0, 8, 0, 7);
    dividerLayout->addWidget(divider);
    column->addWidget(dividerRow);

    _body = new NoticeHtmlView(noticeHtmlStyle());
    _body->setObjectName(u"noticeContent"_s);
    _body->setAccessibleName(title);
    // The bottom padding lets the last lines scroll clear of the close button.
    _body->setPadding(QMarginsF(24, 8, 24, 24 + 60));
    _body->setBody(noticeBody(content, isMarkdownContent(content)));
    column->addWidget(_body, 1);
    // Pictures that arrive later make the text taller: the window grows with it, up to its limit.
    connect(_body->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!_relayoutPending) {
            _relayoutPending = true;
            QTimer::singleShot(0, this, [this] { relayout(); });
        }
    });

    auto* close = new CloseCircle(this);
    close->setObjectName(u"noticeClose"_s);
    close->setAccessibleName(MaterialTexts::close());
    connect(close, &QAbstractButton::clicked, this, [this] { popRoute(this); });
    _close = close;
    _close->raise();
}

bool NoticeDialog::isMarkdownContent(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    return hasMarkdownSign(text, true);
}

QCoro::Task<> NoticeDialog::show(const QWidget* context, QString title, QString content)
{
    ModalRoute::Options options;
    options.enterMs = 100;
    auto shown = showDialog(context, new NoticeDialog(title, content), options);
    co_await std::move(shown);
}

QSize NoticeDialog::viewLimits() const
{
    const QWidget* view = parentWidget() ? parentWidget() : overlayWindow(this);
    const QSize size = view ? view->size() : QSize(1000, 750);
    return { std::min(800, int(size.width() * 0.8)), int(size.height() * 0.8) };
}

QSize NoticeDialog::sizeHint() const
{
    const QSize limits = viewLimits();
    const int width = std::max(280, limits.width());
    QTextDocument* document = _body->document();
    document->setTextWidth(width);
    const int body = int(std::ceil(document->size().height()));
    const int header = _header->layout()->totalHeightForWidth(width) + 16;
    // A little slack keeps rounding from calling up a scroll bar for text that fits.
    return { width, std::clamp(header + body + 4, 160, std::max(160, limits.height())) };
}

void NoticeDialog::relayout()
{
    _relayoutPending = false;
    QWidget* route = parentWidget();
    if (!route || size().isEmpty())
        return;
    const QSize wanted = sizeHint().boundedTo(route->size() - QSize(32, 32));
    if (wanted.height() <= height())
        return;
    setGeometry(QRect(QPoint((route->width() - wanted.width()) / 2, (route->height() - wanted.height()) / 2), wanted));
}

QSize NoticeDialog::minimumSizeHint() const
{
    return { 240, 160 };
}

void NoticeDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, colorScheme().surface);
    const QColor edge = withOpacity(colorScheme().outlineVariant, 0.5);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

void NoticeDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _close->move(width() - 16 - _close->width(), height() - 16 - _close->height());
    _close->raise();
}

// ---- the ticker bar ------------------------------------------------------------------------

namespace {

constexpr int noticeBarHeight = 32;
constexpr int barBottomMargin = 6;
constexpr int barPadding = 12;
constexpr int barIcon = 16;
constexpr int barIconGap = 6;
constexpr double maxTextImageWidth = 16000;

} // namespace

// The text area of the bar. The bar is see-through over the map, so a step of the text drawn
// by the bar would repaint the map and every layer under it; this strip is opaque instead: it
// keeps a picture of what lies beneath it and each step only draws that and the text's image.
class NoticeMarqueeStrip : public QWidget
{
public:
    explicit NoticeMarqueeStrip(ScrollingNoticeBar* bar)
        : QWidget(bar)
        , _bar(bar)
        , _backdrop(50)
    {
        setObjectName(u"noticeMarquee"_s);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The text moved on: nothing under the strip changed.
    void step()
    {
        _backdrop.markContentOnly();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_backdrop.isStale(*this) && !_retaking) {
            // Taken after this event: the picture holds the bar beneath the strip, and drawing
            // it from inside this event ends this event's own painting (the strip stayed blank
            // until the text's next step, for good with the text standing still).
            _retaking = true;
            QTimer::singleShot(0, this, [this] {
                _retaking = false;
                _backdrop.take(*this, _bar->parentWidget() ? *_bar->parentWidget() : *_bar);
                step();
            });
        }
        QPainter painter(this);
        _backdrop.paint(painter, *this);
        painter.setClipRect(rect());
        _bar->paintText(painter, 0);
    }

private:
    ScrollingNoticeBar* _bar;
    LayerBackdrop _backdrop;
    bool _retaking = false;
};

ScrollingNoticeBar::ScrollingNoticeBar(QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _strip(new NoticeMarqueeStrip(this))
{
    // A failed fetch only hides the bar.
    _loader->setFailureLog(u"notice bar: "_s, LogLevel::warning);
    setObjectName(u"scrollingNoticeBar"_s);
    setFixedHeight(noticeBarHeight + barBottomMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setVisible(false);
    // The ticker's text image holds the font and colour of the theme it was laid out in.
    connect(&theme(), &Theme::changed, this, [this] {
        _textImage = QPixmap();
        update();
    });
    _strip->setGeometry(barPadding + barIcon + barIconGap, 0, 0, noticeBarHeight);
    runDetached(loadNotices(), u"notice bar"_s);
}

QCoro::Task<> ScrollingNoticeBar::loadNotices()
{
    const auto alive = guard(this);
    std::optional<QString> text;
    auto loading = _loader->load(apiService().fetchNotices(), [&text](QList<Notice> notices) {
        if (const auto notice = newestDashboardNotice(notices))
            text = stripHtml(notice->content.trimmed());
    });
    co_await std::move(loading);
    if (!alive)
        co_return;
    _noticeText = text && !text->isEmpty() ? text : std::nullopt;
    // The moving text, read out whole.
    setAccessibleName(_noticeText.value_or(QString()));
    setVisible(_noticeText.has_value());
    update();
    if (_noticeText)
        QTimer::singleShot(0, this, [this] { measureAndStartMarquee(); });
}

bool ScrollingNoticeBar::isLoading() const
{
    return _loader->isLoading();
}

QFont ScrollingNoticeBar::textFont() const
{
    QFont font = textTheme().bodySmall;
    font.setWeight(QFont::Medium);
    return font;
}

void ScrollingNoticeBar::measureAndStartMarquee()
{
    if (!_noticeText || _noticeText->isEmpty())
        return;
    const QFontMetricsF metrics(textFont());
    _cycleWidth = metrics.horizontalAdvance(*_noticeText) + marqueeGap;
    _textImage = QPixmap();
    delete _marquee;
    const int cycleMs = marqueeCycleMs(_cycleWidth - marqueeGap);
    _marquee = new AnimationController(cycleMs, this);
    // The text moves about a pixel every 35 ms: a tick per pixel, and a repaint only when the
    // text has moved to another pixel.
    _marquee->setTickInterval(std::max(16, int(cycleMs / _cycleWidth)));
    connect(_marquee, &AnimationController::valueChanged, this, [this] {
        if (int(std::lround(marqueeOffset())) != _paintedOffset)
            _strip->step();
    });
    if (!isVisible())
        _marquee->pause();
    _marquee->repeat(false);
    update();
}

double ScrollingNoticeBar::marqueeOffset() const
{
    return _marquee ? -_marquee->value() * _cycleWidth : 0.0;
}

void ScrollingNoticeBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_marquee)
        _marquee->resume();
}

void ScrollingNoticeBar::hideEvent(QHideEvent* event)
{
    // Hidden with its page or its window (the tray, minimised): it stops moving until shown.
    QWidget::hideEvent(event);
    if (_marquee)
        _marquee->pause();
}

QWidget* ScrollingNoticeBar::marqueeStrip() const
{
    return _strip;
}

void ScrollingNoticeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int left = barPadding + barIcon + barIconGap;
    _strip->setGeometry(left, 0, std::max(0, width() - left - barPadding), noticeBarHeight);
}

QSize ScrollingNoticeBar::sizeHint() const
{
    return { 400, noticeBarHeight + barBottomMargin };
}

void ScrollingNoticeBar::paintEvent(QPaintEvent*)
{
    if (!_noticeText)
        return;
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRect bar(0, 0, width(), noticeBarHeight);
    const QColor fill = tinted(scheme.surface, tints::glass);
    painter.fillRect(bar, fill);
    WidgetState state = widgetState(this);
    state.pressed = _pressedInside;
    paintStateLayer(painter, QRectF(bar), 0, scheme.primary, state);
    paintIcon(painter, QRectF(barPadding, (noticeBarHeight - barIcon) / 2.0, barIcon, barIcon), Icons::campaign,
        scheme.primary, layoutDirection());
    // The text is drawn by the strip over this.
}

void ScrollingNoticeBar::paintText(QPainter& painter, int left)
{
    if (!_noticeText)
        return;
    const ColorScheme& scheme = colorScheme();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The text is laid out and drawn once into an image that each frame only moves (unless it
    // is too long for one image).
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    _paintedOffset = int(std::lround(marqueeOffset()));
    const int x = left + _paintedOffset;
    if (_cycleWidth * ratio > maxTextImageWidth) {
        const QFontMetricsF metrics(textFont());
        painter.setFont(textFont());
        painter.setPen(scheme.onSurfaceVariant);
        const double baseline = (noticeBarHeight - metrics.height()) / 2.0 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), *_noticeText);
        painter.drawText(QPointF(x + _cycleWidth, baseline), *_noticeText);
        return;
    }
    if (_textImage.isNull() || _textColor != scheme.onSurfaceVariant || _textImage.devicePixelRatio() != ratio) {
        const QFontMetricsF metrics(textFont());
        const QSizeF size(std::ceil(metrics.horizontalAdvance(*_noticeText)) + 2, noticeBarHeight);
        _textImage = QPixmap((size * ratio).toSize());
        _textImage.setDevicePixelRatio(ratio);
        _textImage.fill(Qt::transparent);
        QPainter text(&_textImage);
        text.setRenderHint(QPainter::TextAntialiasing);
        text.setFont(textFont());
        text.setPen(scheme.onSurfaceVariant);
        text.drawText(QPointF(0, (noticeBarHeight - metrics.height()) / 2.0 + metrics.ascent()), *_noticeText);
        _textColor = scheme.onSurfaceVariant;
    }
    painter.drawPixmap(QPointF(x, 0), _textImage);
    painter.drawPixmap(QPointF(x + _cycleWidth, 0), _textImage);
}

void ScrollingNoticeBar::activate()
{
    destinations().open(this, NoticeCenterDestination {});
    Q_EMIT pressed();
}

void ScrollingNoticeBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < noticeBarHeight) {
        _pressedInside = true;
        update();
    }
}

void ScrollingNoticeBar::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = std::exchange(_pressedInside, false);
    update();
    if (wasPressed && event->button() == Qt::LeftButton && QRect(0, 0, width(), noticeBarHeight).contains(event->pos()))
        activate();
}

void ScrollingNoticeBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScrollingNoticeBar::enterEvent(QEnterEvent* event)
{
    update();
    QWidget::enterEvent(event);
}

void ScrollingNoticeBar::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}

} // namespace karvo

#include "moc_notice_rendering.cpp"
