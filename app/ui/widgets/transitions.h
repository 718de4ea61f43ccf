#pragma once

// Small animated building blocks: child switchers that animate when their child changes
// (fade-through; fade, rotation and scale; fade and scale), a one-time entrance, a two-child
// cross-slide, a long-press shrink and the morphing-star loading indicator.
// Live children are drawn through a transform effect, so they stay interactive and up to date
// while they move. Every animation runs on an AnimationController that tests can drive.

#include <functional>
#include <optional>

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/motion.h"

class QPainterPath;
class QTimer;

namespace karvo {

class AnimationController;

// Draws its widget faded, scaled and turned about a point of the widget, and moved.
class TransformEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit TransformEffect(QObject* parent = nullptr);

    void setOpacity(double opacity);
    void setScale(double scale);
    void setTurns(double turns);
    // In units of the widget's size, as a slide is given.
    void setFractionalOffset(QPointF offset);
    // The fixed point of scaling and turning, in units of the widget's size: (0.5, 0.5) is the
    // centre, (1, 0) the top-right corner.
    void setOrigin(QPointF origin);

    double opacity() const { return _opacity; }
    double scale() const { return _scale; }
    double turns() const { return _turns; }
    QPointF fractionalOffset() const { return _offset; }

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    double _opacity = 1;
    double _scale = 1;
    double _turns = 0;
    QPointF _offset;
    QPointF _origin { 0.5, 0.5 };
};

// Holds one child at a time; a child of another key replaces it with a transition. The same
// key again swaps the widget without animating.
class AnimatedSwitcher : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        fadeThrough, // FadeThroughBox
        fadeRotationScale, // FadeRotationScaleBox
        fadeScale, // FadeScaleBox
    };

    AnimatedSwitcher(Kind kind, Qt::Alignment alignment, QWidget* parent = nullptr);

    // Takes ownership of `child`.
    void setChild(QWidget* child, const QString& key);
    QWidget* child() const { return _child; }
    QString key() const { return _key; }
    AnimationController* animation() const { return _animation; }
    // The outgoing child while a transition runs.
    QWidget* outgoing() const { return _outgoing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(QWidget* child);
    void applyFrame();
    void finishSwitch();

    Kind _kind;
    Qt::Alignment _alignment;
    QPointer<QWidget> _child;
    QPointer<QWidget> _outgoing;
    QString _key;
    AnimationController* _animation;
};

// Fade-through with the given alignment (default centre-left).
class FadeThroughBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeThroughBox(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
        : AnimatedSwitcher(Kind::fadeThrough, alignment, parent)
    { }
};

class FadeRotationScaleBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeRotationScaleBox(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignCenter)
        : AnimatedSwitcher(Kind::fadeRotationScale, alignment, parent)
    { }
};

class FadeScaleBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeScaleBox(QWidget* parent = nullptr)
        : AnimatedSwitcher(Kind::fadeScale, Qt::AlignLeft | Qt::AlignVCenter, parent)
    { }
};

// Fades and grows its child in once, when created.
class FadeScaleEnterBox : public QWidget
{
    Q_OBJECT

public:
    explicit FadeScaleEnterBox(QWidget* child, QWidget* parent = nullptr);
    AnimationController* animation() const { return _animation; }

private:
    AnimationController* _animation;
};

enum class CrossSlideState
{
    showFirst,
    showSecond
};

// Two children: the first leaves to the left while the second comes in from the right (and
// back), fading, while the box's size follows the child being shown.
class AnimatedCrossSlide : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        int durationMs = 250;
        Cubic firstCurve = Curves::linear;
        Cubic secondCurve = Curves::easeOut;
        Cubic sizeCurve = Curves::linear;
        Qt::Alignment alignment = Qt::AlignTop | Qt::AlignHCenter;
        bool excludeBottomFocus = true;
    };

    AnimatedCrossSlide(
        QWidget* first, QWidget* second, CrossSlideState state, Options options, QWidget* parent = nullptr);

    void setState(CrossSlideState state);
    CrossSlideState state() const { return _state; }
    // Replaces the second child (the first stays).
    void setSecond(QWidget* second);
    QWidget* first() const { return _first; }
    QWidget* second() const { return _second; }
    AnimationController* animation() const { return _animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFrame();
    QSize childSize(QWidget* child) const;

    QPointer<QWidget> _first;
    QPointer<QWidget> _second;
    CrossSlideState _state;
    Options _options;
    AnimationController* _animation;
    QSize _fromSize;
};

// Shrinks its child to 95 % while a long press holds and calls `onLongPress` when the press
// is recognised; a short click calls `onTap` when one is given and otherwise passes through.
class EffectGestureDetector : public QWidget
{
    Q_OBJECT

public:
    EffectGestureDetector(
        QWidget* child, std::function<void()> onLongPress, QWidget* parent = nullptr, std::function<void()> onTap = {});

    AnimationController* animation() const { return _animation; }
    double scale() const;
    // The hold that counts as a long press.
    static constexpr int longPressMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scaleTo(double target);

    QWidget* _child;
    std::function<void()> _onLongPress;
    std::function<void()> _onTap;
    QTimer* _pressTimer;
    AnimationController* _animation;
    TransformEffect* _effect;
    double _from = 1;
    double _to = 1;
    bool _pressed = false;
};

// A rounded star in the primary colour, pulsing between 3 and 9 points each second while
// turning once every 3 s.
class CommonCircleLoading : public QWidget
{
    Q_OBJECT

public:
    explicit CommonCircleLoading(QWidget* parent = nullptr);

    AnimationController* rotation() const { return _rotate; }
    AnimationController* points() const { return _points; }
    double pointCount() const;

    QSize sizeHint() const override { return { 24, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AnimationController* _rotate;
    AnimationController* _points;
};

// The outline of a rounded star of `points` points (fractional counts morph between whole
// stars) filling `rect`, with the inner radius at `innerRatio` of the outer.
QPainterPath morphingStarPath(const QRectF& rect, double points, double innerRatio = 0.8);

// The scale of a row picked up for dragging, by the drag animation's value: up to 102 %.
inline double commonProxyDecoratorScale(double t)
{
    return 1.0 + 0.02 * Curves::easeInOut.transform(t);
}

// The picture of a row picked up for dragging. It grows about its centre from the row's own
// size to 102 % as the drag animation runs, which starts when the decorator is made.
class CommonProxyDecorator : public QWidget
{
    Q_OBJECT

public:
    CommonProxyDecorator(QPixmap picture, QWidget* parent);

    AnimationController* animation() const { return _animation; }
    double scale() const;
    // Places the row, at its own size, with its top left corner at `topLeft`.
    void placeRow(QPoint topLeft);
    QPoint rowTopLeft() const;
    // The length of the pick-up.
    static constexpr int dragAnimationMs = 250;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _picture;
    QSize _rowSize;
    QPoint _margin;
    AnimationController* _animation;
};

} // namespace karvo
