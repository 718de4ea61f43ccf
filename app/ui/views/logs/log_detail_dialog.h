#pragma once

// One log line in full: its level as a badge, the time, and the masked text in a monospace
// font, selectable.

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/core_data.h"

class QTextEdit;

namespace karvo {

class LogDetailDialog : public QWidget
{
    Q_OBJECT

public:
    explicit LogDetailDialog(const Log& log, QWidget* parent = nullptr);

    QString shownText() const;
    QTextEdit* textView() const { return _text; }

private:
    QTextEdit* _text;
};

// The badge colours of a level: fill and text.
struct LogBadgeColors
{
    QColor fill;
    QColor text;
};
LogBadgeColors logBadgeColors(LogLevel level);

// Shows the dialog over the window of `context`; completes when it is closed.
QCoro::Task<> showLogDetailDialog(const QWidget* context, Log log);

} // namespace karvo
