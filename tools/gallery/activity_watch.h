#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

namespace karvo::gallery {

// When anything in the application last changed: a widget shown, polished or laid out again, or a
// queued call landing (work from another thread: map tiles, decoded images). Paints and timers are
// left out: a spinner paints for ever. Install it on the application.
//
// It also counts the HTTP requests still on their way: a page waiting for the demo service
// changes nothing for as long as a loaded machine takes to answer, which is no sign of rest.
class ActivityWatch final : public QObject
{
public:
    ActivityWatch() { _sinceChange.start(); }

    quint64 changes() const { return _changes; }
    qint64 quietMs() const { return _sinceChange.elapsed(); }

    int requestsInFlight()
    {
        int count = 0;
        for (auto it = _requests.begin(); it != _requests.end();) {
            // A reply is a manager's child from its construction; it counts until it has finished.
            // The manager's other children (its cookie jar, say) are no requests.
            auto* reply = qobject_cast<QNetworkReply*>(it->data());
            if (!reply || reply->isFinished()) {
                it = _requests.erase(it);
                continue;
            }
            ++count;
            ++it;
        }
        return count;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (qobject_cast<QNetworkAccessManager*>(receiver))
                _requests.append(static_cast<QChildEvent*>(event)->child());
            break;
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
    QList<QPointer<QObject>> _requests;
};

} // namespace karvo::gallery
