#pragma once

// The log lines (the core's and the application's own), newest first, following the bounded
// log list of the application. Level chips and the search text narrow the list; export writes
// every collected line, masked as shown here, to a file of the user's choice.

#include <optional>

#include <qcoro/qcorotask.h>

#include "common/clock.h"
#include "models/common.h"
#include "ui/views/stream/stream_page.h"

namespace karvo {

class AppController;
class IconButton;
class LogItem;
class Logs;
class Picker;

class LogsView : public StreamPage<LogsState, Log>
{
    Q_OBJECT

public:
    // Over the application's log list, controller and file picker.
    explicit LogsView(QWidget* parent = nullptr);
    LogsView(Logs& logs, AppController& controller, Picker& picker, Clock& clock, QWidget* parent = nullptr);

    LogItem* item() const { return _item; }
    IconButton* exportButton() const { return _export; }

    // True when the lines were written to the chosen file.
    QCoro::Task<bool> _handleExport();

private:
    AppController& _controller;
    Picker& _picker;
    LogItem* _item;
    IconButton* _export;
};

} // namespace karvo
