#pragma once

// The developer page: developer mode itself, the core's log stream and level, and test and
// maintenance actions (a test message, a burst of log lines, a forced core crash, clearing all
// data, pruning files nothing refers to).

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class AppController;

class DeveloperView : public QWidget
{
    Q_OBJECT

public:
    explicit DeveloperView(AppController& controller, QWidget* parent = nullptr);

    static constexpr int logsTestCount = 1000;
    void logsTest();
    QCoro::Task<> crashTest();
    QCoro::Task<> clearData();
    QCoro::Task<> pruneCache();

private:
    AppController& _controller;
};

} // namespace karvo
