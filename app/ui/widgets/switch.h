#pragma once

#include <QAbstractButton>

namespace karvo {

class Tween;

// The Material switch: a 52 × 32 track with a thumb that grows and slides when it turns on.
class Switch : public QAbstractButton
{
    Q_OBJECT

public:
    // How far the switch takes taps: shrink-wrapped to its track, or padded to the 48-pixel
    // minimum tap target above and below it.
    enum class TapTarget
    {
        shrinkWrap,
        padded
    };

    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 52, height() }; }
    void setTapTarget(TapTarget target);
    // Where the track is drawn.
    QRect trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void animate();

    Tween* _animation;
    double _position = 0;
};

} // namespace karvo
