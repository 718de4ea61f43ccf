#pragma once

// The about page: version and description in a decorated header card, the update check, and
// the hidden gesture that turns developer mode on (five taps, each within a second of the last).

#include <functional>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/clock.h"

namespace karvo {

class AppController;

// Counts taps; the callback runs on the fifth tap when no pause between two taps reached a
// second. Timed on a clock so that tests can step it.
class DeveloperModeDetector : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 resetMs = 1000;
    static constexpr int tapsNeeded = 5;

    explicit DeveloperModeDetector(
        std::function<void()> onEnable, Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~DeveloperModeDetector() override;

    void handleTap();
    int counter() const { return _counter; }

private:
    void resetCounter();

    std::function<void()> _onEnable;
    Clock& _clock;
    int _counter = 0;
    std::optional<Clock::TimerId> _timer;
};

class AboutView : public QWidget
{
    Q_OBJECT

public:
    explicit AboutView(AppController& controller, QWidget* parent = nullptr);

    DeveloperModeDetector* detector() const { return _detector; }
    QWidget* header() const { return _header; }
    QWidget* checkUpdateCard() const { return _checkUpdate; }
    QCoro::Task<> checkUpdate();

private:
    void enableDeveloperMode();

    AppController& _controller;
    DeveloperModeDetector* _detector;
    QWidget* _header;
    QWidget* _checkUpdate;
};

} // namespace karvo
