#include "ui/pages/more/carousel_banner.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "ui/common/links.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int autoAdvanceMs = 4000;
constexpr int slideMs = 800;
constexpr double bannerRadius = 12;

} // namespace

int carouselHeight(int screenWidth)
{
    return screenWidth < 400 ? 130 : 180;
}

void CarouselBanner::describe()
{
    // Read out as where a press on the banner shown leads.
    const bool shown = _current >= 0 && _current < int(_banners.size());
    const QString host = shown ? QUrl(_banners[_current].carouseladdress).host() : QString();
    setAccessibleName(host.isEmpty() ? l10n().more() : host);
}

CarouselBanner::CarouselBanner(QList<Carousel> banners, QWidget* parent)
    : QWidget(parent)
    , _banners(std::move(banners))
    , _slide(new AnimationController(slideMs, this))
    , _timer(new QTimer(this))
    , _spinnerTicker(new SpinnerTicker(this))
{
    setObjectName(u"carouselBanner"_s);
    setOwnsDrag(this);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(carouselHeight(screenWidth()));
    connect(_slide, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_slide, &AnimationController::ended, this, [this](bool) {
        if (_next != _current && _slide->value() >= 1.0) {
            _current = _next;
            _slide->setValue(0);
        }
        describe();
        update();
    });
    connect(&networkImages(), &NetworkImageLoader::finished, this, qOverload<>(&QWidget::update));
    _timer->setInterval(autoAdvanceMs);
    describe();
    connect(_timer, &QTimer::timeout, this, &CarouselBanner::advance);
    // Started when shown.
    _slide->pause();
    for (const Carousel& banner : _banners)
        networkImages().request(QUrl(banner.carouselimages.trimmed()));
    setCursor(Qt::PointingHandCursor);
}

int CarouselBanner::screenWidth() const
{
    const QScreen* shown = screen();
    return shown ? shown->geometry().width() : 1280;
}

void CarouselBanner::advance()
{
    if (_banners.size() <= 1)
        return;
    slideTo((_current + 1) % int(_banners.size()), true);
}

void CarouselBanner::slideTo(int index, bool forward)
{
    if (_banners.size() <= 1 || index < 0 || index >= _banners.size())
        return;
    if (_slide->isAnimating()) {
        // A slide still running ends where it was going first.
        _slide->finish();
    }
    if (index == _current)
        return;
    _next = index;
    _forward = forward;
    _slide->forward(0.0);
    if (_timer->isActive())
        _timer->start(); // a manual change restarts the wait
    update();
}

void CarouselBanner::openCurrent()
{
    if (_banners.isEmpty())
        return;
    const QString address = _banners[_current].carouseladdress.trimmed();
    if (address.isEmpty())
        return;
    openExternalLink(this, address, LinkPolicy::web);
}

QSize CarouselBanner::sizeHint() const
{
    return { 400, carouselHeight(screenWidth()) };
}

QSize CarouselBanner::minimumSizeHint() const
{
    return { 120, carouselHeight(screenWidth()) };
}

void CarouselBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int height = carouselHeight(screenWidth());
    if (this->height() != height)
        setFixedHeight(height);
}

void CarouselBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _slide->resume();
    if (_banners.size() > 1)
        _timer->start();
}

void CarouselBanner::hideEvent(QHideEvent* event)
{
    // Behind another page or in the tray nobody sees it slide.
    QWidget::hideEvent(event);
    _timer->stop();
    _slide->pause();
}

void CarouselBanner::paintBanner(QPainter& painter, const QRectF& rect, const Carousel& banner) const
{
    const ColorScheme& scheme = colorScheme();
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0, 0, 0, -4), bannerRadius, bannerRadius);
    paintDropShadow(painter, rect.adjusted(0, 0, 0, -4), bannerRadius, shadowOf(tints::bannerShadow));
    painter.save();
    painter.setClipPath(shape);
    const QRectF box = shape.boundingRect();
    const QUrl url(banner.carouselimages.trimmed());
    if (const auto image = networkImages().cached(url)) {
        // Stretched to fill the banner.
        painter.drawImage(box, *image);
    } else if (networkImages().status(url) == NetworkImageLoader::Status::failed) {
        painter.fillRect(box, withOpacity(scheme.surfaceContainer, 0.3));
        const QFont font = textTheme().bodySmall;
        const double textHeight = QFontMetricsF(font).height();
        const double top = box.center().y() - (32 + 8 + textHeight) / 2;
        paintIcon(painter, QRectF(box.center().x() - 16, top, 32, 32), Icons::hideImage, scheme.onSurfaceVariant);
        painter.setFont(font);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(box.left(), top + 40, box.width(), textHeight), Qt::AlignCenter, l10n().loadingFailed());
    } else {
        painter.fillRect(box, withOpacity(scheme.surfaceContainer, 0.3));
        const QRectF ring(box.center().x() - 12, box.center().y() - 12, 24, 24);
        paintCircularProgress(painter, ring, scheme.primary, 2, _spinnerTicker->phase());
    }
    painter.restore();
}

void CarouselBanner::paintEvent(QPaintEvent*)
{
    if (_banners.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF full(rect());
    const double progress = _next != _current ? Curves::fastOutSlowIn.transform(_slide->value()) : 0.0;
    const double direction = _forward ? -1.0 : 1.0;
    const double shift = progress * full.width() * direction + _drag;
    paintBanner(painter, full.translated(shift, 0), _banners[_current]);
    if (_next != _current)
        paintBanner(painter, full.translated(shift - direction * full.width(), 0), _banners[_next]);
    else if (_drag != 0 && _banners.size() > 1) {
        const int neighbour = (_current + (_drag < 0 ? 1 : int(_banners.size()) - 1)) % int(_banners.size());
        paintBanner(
            painter, full.translated(_drag + (_drag < 0 ? full.width() : -full.width()), 0), _banners[neighbour]);
    }

    if (_banners.size() > 1) {
        // Page dots, 12 above the bottom edge.
        const int shown = progress > 0.5 ? _next : _current;
        double total = 0;
        for (int i = 0; i < _banners.size(); ++i)
            total += (i == shown ? 10 : 8) + 8;
        double x = full.center().x() - total / 2;
        const double centreY = full.bottom() - 12 - 5;
        for (int i = 0; i < _banners.size(); ++i) {
            const double size = i == shown ? 10 : 8;
            const QRectF dot(x + 4, centreY - size / 2, size, size);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fixedColors::blackAt(51));
            painter.drawEllipse(dot.translated(0, 1));
            painter.setBrush(i == shown ? colorScheme().primary : fixedColors::whiteAt(179));
            painter.drawEllipse(dot);
            x += size + 8;
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(colorScheme().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(full.adjusted(1, 1, -1, -5), bannerRadius, bannerRadius);
    }
}

void CarouselBanner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _pressAt = event->position();
}

void CarouselBanner::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressAt || _banners.size() <= 1)
        return;
    _drag = event->position().x() - _pressAt->x();
    update();
}

void CarouselBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_pressAt || event->button() != Qt::LeftButton)
        return;
    const double moved = event->position().x() - _pressAt->x();
    _pressAt.reset();
    _drag = 0;
    const int count = int(_banners.size());
    if (std::abs(moved) > 40 && count > 1) {
        slideTo(moved < 0 ? (_current + 1) % count : (_current + count - 1) % count, moved < 0);
        return;
    }
    update();
    if (rect().contains(event->position().toPoint()))
        openCurrent();
}

void CarouselBanner::keyPressEvent(QKeyEvent* event)
{
    const int count = int(_banners.size());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (count > 1) {
            const bool next = (event->key() == Qt::Key_Right) != rtl;
            slideTo(next ? (_current + 1) % count : (_current + count - 1) % count, next);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        openCurrent();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace karvo

#include "moc_carousel_banner.cpp"
