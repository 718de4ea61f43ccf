#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>

namespace karvo {

class Tween;

// The Material switch: a 52 × 32 track with a thumb that grows and slides when it turns on.
class Switch : public QAbstractButton
{
    Q_OBJECT

public:
    // How far the switch takes taps: shrink-wrapped to its track, or padded to the 48-pixel
    // minimum tap target, which also takes taps on its parent 8 pixels above and below the
    // track without taking room in the layout.
    enum class TapTarget
    {
        shrinkWrap,
        padded
    };

    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 52, 32 }; }
    void setTapTarget(TapTarget target);
    // Where the track is drawn.
    QRect trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void animate();
    void watchAncestors();

    Tween* _animation;
    double _position = 0;
    TapTarget _tapTarget = TapTarget::shrinkWrap;
    bool _paddedPress = false;
    QList<QPointer<QWidget>> _watched;
};

} // namespace karvo
