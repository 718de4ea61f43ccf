#pragma once

// The "Send" button inside an e-mail code field. After a code went out it counts down from 60
// ("60Seconds" … "0Seconds") and offers sending again a second after reaching 0. The seconds come
// from a clock, so tests move time by hand.

#include <optional>

#include <QPushButton>

#include "common/clock.h"

namespace karvo {

class CountdownButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int defaultSeconds = 60;

    explicit CountdownButton(Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~CountdownButton() override;

    void start(int seconds = defaultSeconds);
    bool isCountingDown() const { return _isCountingDown; }
    int countdown() const { return _countdown; }
    // Disabled while a request of the page runs.
    void setBusy(bool busy);
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    void refresh();

    Clock& _clock;
    std::optional<Clock::TimerId> _timer;
    bool _isCountingDown = false;
    int _countdown = defaultSeconds;
    bool _busy = false;
};

} // namespace karvo
