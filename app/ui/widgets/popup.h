#pragma once

// An anchored popup: `CommonPopupBox` wraps a target (usually an icon button) and opens a
// transparent route that shows a popup next to it, follows it while the window changes and
// stays inside the window. `CommonPopupMenu` is the popup used with it: a rounded card of
// entries, where an entry runs its action or slides a sub-menu in place of the list.

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class AnimatedCrossSlide;

struct PopupMenuItemData
{
    QString label;
    // No action and no sub-items: the entry is shown dimmed and does nothing.
    std::function<void()> onPressed;
    std::optional<char32_t> icon;
    bool danger = false;
    QList<PopupMenuItemData> subItems;
};

class CommonPopupBox : public QWidget
{
    Q_OBJECT

public:
    // Opens the popup; `offset` moves the anchor (the target's top-left corner).
    using Open = std::function<void(QPointF offset)>;
    using TargetBuilder = std::function<QWidget*(Open open)>;
    using PopupBuilder = std::function<QWidget*()>;

    CommonPopupBox(TargetBuilder targetBuilder, PopupBuilder popup, QWidget* parent = nullptr);

    bool isOpen() const { return _isOpen; }
    QWidget* target() const { return _target; }
    // The popup shown now; null while closed.
    QWidget* popup() const;
    // Resolves when the popup closes.
    QCoro::Task<> open(QPointF offset = {});

    // Where the popup's top-right corner aims, in the window's coordinates.
    QPointF anchor() const;

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TargetBuilder _targetBuilder;
    PopupBuilder _popup;
    QWidget* _target;
    QPointer<QWidget> _route;
    QPointF _openOffset;
    bool _isOpen = false;
};

// The layout numbers of the menu's entries.
struct PopupMenuLayout
{
    int minWidth = 200;
    int itemPadding = 16;
    int fontSize = 15;
};

// The popup card of menu entries.
class CommonPopupMenu : public QWidget
{
    Q_OBJECT

public:
    using Layout = PopupMenuLayout;

    explicit CommonPopupMenu(QList<PopupMenuItemData> items, QWidget* parent = nullptr, Layout layout = {});

    // The slide between the entries and an opened sub-menu.
    AnimatedCrossSlide* slide() const { return _slide; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedCrossSlide* _slide;
};

} // namespace karvo
