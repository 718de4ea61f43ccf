#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/widgets/motion.h"

namespace karvo {

class AnimationController;

// Holds one child and animates its own height towards the child's (or to nothing while
// closed), clipping the child meanwhile instead of squeezing it: a section that opens and
// shuts, or a bar that follows its text. The child keeps its full height under the clip.
class AnimatedHeightBox : public QWidget
{
    Q_OBJECT

public:
    AnimatedHeightBox(QWidget* child, int durationMs, const Cubic& curve, bool open, QWidget* parent = nullptr);

    bool isOpen() const { return _open; }
    // Opens or shuts, animating from the height shown now.
    void setOpen(bool open);
    int targetHeight() const { return _to; }
    AnimationController* controller() const { return _animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Each frame of a change, so that a parent without a layout (a dialog) can resize.
    void heightChanged(int height);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int childHeight(int width) const;
    // Re-measures the child and animates to its height (or to 0 while shut).
    void retarget();
    void setCurrent(double height);

    QPointer<QWidget> _child;
    AnimationController* _animation;
    Cubic _curve;
    bool _open;
    double _height = 0;
    double _from = 0;
    int _to = 0;
};

} // namespace karvo
