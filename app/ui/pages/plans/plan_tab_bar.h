#pragma once

// The plans tab's segmented control: three equal segments (all, periodic, one-time) with a
// highlight that slides to the chosen one. Arrow keys move the choice.

#include <QColor>
#include <QFont>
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
    // In place of the catalog's texts (a long translation, for tests).
    void setLabels(const QStringList& labels);
    // How far segment `index` wears the selected look, 0 to 1: it changes with the choice
    // over the same 200 ms as the highlight slides.
    double selectedness(int index) const;
    // The label's colour and font of segment `index` as painted now, and its text as it fits.
    QColor labelColor(int index) const;
    QColor iconColor(int index) const;
    QFont labelFont(int index) const;
    QString shownLabel(int index) const;
    // The motions, for tests that step them.
    Tween& slide() { return *_slide; }
    Tween& fade() { return *_fade; }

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
    int _previous = 0;
    bool _narrow = false;
    double _highlight = 0; // the highlight's position in segments
    Tween* _slide;
    Tween* _fade; // 0 to 1 from the previous choice's look to the current one's
    PartHover* _hover;
};

} // namespace karvo
