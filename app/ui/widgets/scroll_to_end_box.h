#pragma once

// Keeps a growing list scrolled to its end while the page wants it, and tells the page when the
// user scrolls by hand.

#include <any>
#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace karvo {

class Tween;

class ScrollToEndBox : public QObject
{
    Q_OBJECT

public:
    ScrollToEndBox(QAbstractScrollArea* area, std::function<void()> onCancelToEnd, QObject* parent = nullptr);

    // Turning it on scrolls to the end at once; while on, new data scrolls there too.
    void setEnable(bool enable);
    bool enable() const { return _enable; }

    // The list the view shows; a list that differs element by element from the last one
    // scrolls to the end (while enabled).
    template <typename T> void setDataSource(const QList<T>& data)
    {
        const auto* previous = std::any_cast<QList<T>>(&_data);
        const bool changed = !previous || *previous != data;
        _data = data;
        if (changed && _enable)
            tryToEnd();
    }

    bool isFastScrolling() const { return _fastScrolling; }

    // For a list that shows its newest entry first: the end to keep to is the top.
    void setEndAtTop(bool endAtTop) { _endAtTop = endAtTop; }
    bool endAtTop() const { return _endAtTop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryToEnd();
    void userScrolled();

    QPointer<QAbstractScrollArea> _area;
    std::function<void()> _onCancelToEnd;
    std::any _data;
    Tween* _animation;
    bool _enable = false;
    bool _fastScrolling = false;
    bool _endAtTop = false;
};

} // namespace karvo
