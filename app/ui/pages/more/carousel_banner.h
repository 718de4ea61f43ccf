#pragma once

// The banners of the more page: one picture per view, sliding on to the next every four
// seconds and round again at the end (only with more than one banner), with page dots. A banner
// with an address opens it when pressed, over http or https only.

#include <QList>
#include <QWidget>

#include "service/remote_config.h"

class QTimer;

namespace karvo {

class AnimationController;
class SpinnerTicker;

// The carousel's height for a screen width: 130 below 400 pixels, else 180.
int carouselHeight(int screenWidth);

class CarouselBanner : public QWidget
{
    Q_OBJECT

public:
    explicit CarouselBanner(QList<Carousel> banners, QWidget* parent = nullptr);

    const QList<Carousel>& banners() const { return _banners; }
    int currentIndex() const { return _current; }
    // Slides to the next banner (after the last: the first), as the timer does.
    void advance();
    // Slides to `index` (a swipe, an arrow key or the timer).
    void slideTo(int index, bool forward);
    // The automatic advance; running only with more than one banner, and only while shown.
    QTimer* autoAdvanceTimer() const { return _timer; }
    // Opens the current banner's address, when it has one.
    void openCurrent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void describe();
    void paintBanner(QPainter& painter, const QRectF& rect, const Carousel& banner) const;
    int screenWidth() const;

    QList<Carousel> _banners;
    int _current = 0;
    int _next = 0;
    bool _forward = true;
    AnimationController* _slide;
    QTimer* _timer;
    SpinnerTicker* _spinnerTicker;
    std::optional<QPointF> _pressAt;
    double _drag = 0;
};

} // namespace karvo
