#pragma once

// The progress indicators: the indeterminate ring and bar, and the quota bar.

#include <optional>

#include <QColor>
#include <QWidget>

class QPainter;
class QRectF;

namespace karvo {

class AnimationController;

// One frame of the spinner below at `phase` (0 to 1, one turn of its cycle), for rows and cards
// that paint it inside their own painting and advance the phase while it shows.
void paintCircularProgress(QPainter& painter, const QRectF& ring, const QColor& color, double stroke, double phase);
// How long one cycle of the spinner lasts.
inline constexpr int circularProgressCycleMs = 1400;

// The clock of the spinners a widget or a delegate paints itself, on an AnimationController.
// Painting a spinner asks for `phase()`, which starts the clock; each tick moves the phase on and
// repaints `target`. A tick that finds no spinner painted since the one before, or the target
// hidden, stops it, so no timer runs while no spinner shows; the next painted spinner starts it
// again.
class SpinnerTicker : public QObject
{
    Q_OBJECT

public:
    // The ticker is a child of `target`.
    explicit SpinnerTicker(QWidget* target);
    // Where the spinners are in their cycle, 0 to 1; call it for each spinner painted.
    double phase();
    bool isActive() const;
    // The clock that moves the phase, for tests that step it.
    AnimationController& clock() { return *_clock; }

private:
    void tick();

    QWidget* _target; // the parent: it outlives the ticker
    AnimationController* _clock;
    double _rest = 0; // where the spinners stood when the clock last stopped
    bool _painted = false;
};

// A small spinning ring in the primary colour; it runs only while shown.
class CircularProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgressIndicator(int size = 24, double strokeWidth = 2.5, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { _size, _size }; }
    void setColor(std::optional<QColor> color);
    std::optional<QColor> color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _size;
    double _stroke;
    std::optional<QColor> _color;
    AnimationController* _animation;
    double _phase = 0;
};

// A 4-pixel bar with a segment sweeping across it.
class LinearProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit LinearProgressIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 160, 4 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AnimationController* _animation;
    double _phase = 0;
};

// A quota bar filled to `value` (0 to 1): a rounded track of `thickness` pixels and the used
// part, either a rounded bar of its own (`Fill::rounded`) or cut by the track's shape.
class UsageBar : public QWidget
{
    Q_OBJECT

public:
    enum class Fill
    {
        rounded,
        clipped,
    };
    UsageBar(int thickness, double radius, Fill fill, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return _value; }
    void setColors(const QColor& bar, const QColor& track);
    QColor barColor() const { return _bar; }
    QColor trackColor() const { return _track; }
    QSize sizeHint() const override { return { 120, height() }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _radius;
    Fill _fill;
    double _value = 0;
    QColor _bar;
    QColor _track;
};

} // namespace karvo
