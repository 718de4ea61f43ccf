#pragma once

// The plans tab's segmented control: three equal segments (all, periodic, one-time) with a
// highlight that slides to the chosen one. Arrow keys move the choice.

#include <QList>
#include <QWidget>

namespace karvo {

class PartHover;
class Tween;

class PlanTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit PlanTabBar(QWidget* parent = nullptr);

    int currentIndex() const { return _current; }
    void setCurrentIndex(int index);
    void setNarrow(bool narrow);
    // The segment under a point (for tests and clicks); -1 outside.
    int segmentAt(QPoint point) const;
    QRect segmentRect(int index) const;
    QStringList labels() const { return _labels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF barRect() const;

    QStringList _labels;
    int _current = 0;
    bool _narrow = false;
    double _highlight = 0; // the highlight's position in segments
    Tween* _slide;
    PartHover* _hover;
};

} // namespace karvo
