#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

namespace karvo::gallery {

// When anything in the application last changed: a widget shown, polished or laid out again, or a
// queued call landing (work from another thread: map tiles, decoded images). Paints and timers are
// left out: a spinner paints for ever. Install it on the application.
class ActivityWatch final : public QObject
{
public:
    ActivityWatch() { _sinceChange.start(); }

    quint64 changes() const { return _changes; }
    qint64 quietMs() const { return _sinceChange.elapsed(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
            ++_changes;
            _sinceChange.restart();
            break;
        default:
            break;
        }
        return false;
    }

private:
    quint64 _changes = 0;
    QElapsedTimer _sinceChange;
};

} // namespace karvo::gallery
