#pragma once

#include <QAbstractButton>

namespace karvo {

class Tween;

// The Material switch: a 52 × 32 track with a thumb that grows and slides when it turns on.
class Switch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 52, 32 }; }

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
