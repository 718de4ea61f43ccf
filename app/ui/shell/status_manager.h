#pragma once

// The application-wide status messages: a card near the top end of the window showing the
// message of the queue that is on screen, with its action button when it has one. A
// horizontal swipe dismisses it.

#include <QPointer>
#include <QWidget>

#include "ui/shell/status_queue.h"

class QLabel;
class QPushButton;

namespace karvo {

class AnimationController;
class TransformEffect;

class StatusManager final : public QWidget
{
    Q_OBJECT

public:
    // Lies over `window`'s content, following its size.
    StatusManager(StatusQueue& queue, QWidget* window);

    // The manager of the window around `context`, if any.
    static StatusManager* of(const QWidget* context);

    StatusQueue& queue() const { return _queue; }
    QWidget* card() const { return _card; }
    QString shownText() const;
    void setTopOffset(int offset);
    // The entrance of the shown message: a fade-through, 300 ms.
    AnimationController* entrance() const { return _entrance; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();
    void restyle();

    StatusQueue& _queue;
    QPointer<QWidget> _window;
    QWidget* _card;
    QLabel* _text;
    QPushButton* _action;
    QString _shownId;
    AnimationController* _entrance;
    // Present only while the entrance runs.
    TransformEffect* _effect = nullptr;
    int _topOffset = 0;
    // Swiping: where the press started and how far the card has moved.
    std::optional<QPointF> _pressAt;
    double _drag = 0;
};

} // namespace karvo
