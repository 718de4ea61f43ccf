#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace karvo::test {

// Counts the paint events a widget is sent.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace karvo::test
