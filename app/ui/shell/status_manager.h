#pragma once

// The application-wide status messages: a card near the top end of the window showing the
// message of the queue that is on screen, with its action button when it has one. A
// horizontal swipe slides it away, folds it and dismisses it.

#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "ui/shell/status_queue.h"

class QPushButton;

namespace karvo {

class AnimationController;
class ThemedLabel;
class TransformEffect;

class StatusManager final : public QWidget
{
    Q_OBJECT

public:
    // Lies over `window`'s content, following its size.
    StatusManager(StatusQueue& queue, QWidget* window);
    ~StatusManager() override;

    // The manager of the window around `context`, if any.
    static StatusManager* of(const QWidget* context);

    StatusQueue& queue() const { return _queue; }
    QWidget* card() const { return _card; }
    QString shownText() const;
    void setTopOffset(int offset);

    // The entrance of the shown message: a fade-through, 300 ms.
    AnimationController* entrance() const { return _entrance; }
    // The box around the card follows the card's size, 100 ms, linear, clipping what it does
    // not yet hold (the card stays centred in it).
    AnimationController* sizing() const { return _sizing; }
    // The swipe: the card follows the pointer; released far enough (or flung) it slides on out
    // of sight (200 ms for the whole width), else back; out of sight it folds (300 ms) and the
    // message is dismissed.
    AnimationController* movement() const { return _movement; }
    AnimationController* folding() const { return _folding; }

    // The message that went while the next one comes in, fading out (a picture); null when
    // none goes.
    QWidget* outgoing() const { return _outgoing; }

    // In the window's coordinates: the box, and the card as it is drawn (slid, unfolded).
    QRectF boxRect() const;
    QRectF cardRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();
    void restyle();
    // The size the box grows or shrinks to: the card folded by the swipe, or nothing.
    QSizeF boxTarget() const;
    QSizeF boxSize() const;
    double slide() const;
    void onDragStart();
    void onDragUpdate(QPointF global, qint64 timestamp);
    void onDragEnd(qint64 timestamp);
    void onMoveEnded(bool completed);

    StatusQueue& _queue;
    QPointer<QWidget> _window;
    QWidget* _card;
    ThemedLabel* _text;
    QPushButton* _action;
    QString _shownId;
    AnimationController* _entrance;
    AnimationController* _sizing;
    AnimationController* _movement;
    AnimationController* _folding;
    // Present only while the entrance runs.
    TransformEffect* _effect = nullptr;
    // The look of the message that just went, kept until the event loop turns: when the next
    // one follows at once it fades out while the next one comes in.
    QPixmap _leaving;
    QRect _leavingGeometry;
    QPointer<QWidget> _outgoing;
    int _topOffset = 0;
    QSizeF _sizeFrom { 0, 0 };
    QSizeF _sizeTo { 0, 0 };
    // Swiping: the signed distance dragged, whether the pointer holds the card, and the last
    // pointer position and time (for the fling).
    double _dragExtent = 0;
    bool _dragUnderway = false;
    std::optional<QPointF> _lastAt;
    qint64 _lastTime = 0;
    double _velocity = 0;
};

} // namespace karvo
