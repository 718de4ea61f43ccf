#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QQueue>

#include "common/clock.h"
#include "models/view_state.h"

namespace karvo {

// Transient status messages, shown one at a time for their duration each, in the order they
// were posted. The next waiting message is shown as soon as the current one goes, whether its
// time ran out or the user dismissed it.
class StatusQueue final : public QObject
{
    Q_OBJECT

public:
    explicit StatusQueue(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~StatusQueue() override;

    // Posts a message (3 s, a fresh id) and shows it when its turn comes; answers its id.
    QString message(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState = {});
    // The user dismissed it: a waiting message with that id is dropped, a shown one removed.
    void _cancelMessage(const QString& id);

    // What is on screen: at most one message.
    const QList<CommonMessage>& shown() const { return _shown; }
    qsizetype waiting() const { return _queue.size(); }

Q_SIGNALS:
    void shownChanged();

private:
    void _processQueue();
    void _removeMessage(const QString& id);

    Clock& _clock;
    QList<CommonMessage> _shown;
    QQueue<CommonMessage> _queue;
    std::map<QString, Clock::TimerId> _timers;
    bool _processing = false;
};

} // namespace karvo
