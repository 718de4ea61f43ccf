#pragma once

// The dashboard's bottom sheet: a surface with rounded top corners that holds the control
// block and collapses to a 52-pixel strip with only its handle. A tap or Enter on the handle
// toggles it; a vertical drag of more than 36 pixels does too, a shorter one springs back.
// The height animates between the two states.

#include <QWidget>

#include "ui/views/dashboard/dashboard_state.h"

namespace karvo {

class AnimationController;

// The handle area: the bar and the surface around it, which takes taps, keys and drags.
class SheetHandle : public QWidget
{
    Q_OBJECT

public:
    explicit SheetHandle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 120, 14 }; }

Q_SIGNALS:
    void activated();
    void dragStarted();
    void dragMoved(double delta);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Reached by the keyboard: the bar shows it.
    bool _keyboardFocus = false;
};

class DashboardSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int collapsedHeight = 52;

    // Takes `content` (the control block); starts collapsed when `collapsed`.
    DashboardSheet(QWidget* content, bool collapsed, QWidget* parent = nullptr);

    bool isCollapsed() const { return _collapsed; }
    void setCollapsed(bool collapsed);
    // The height the sheet is heading for at `width`, and the height it has right now.
    int targetHeight(int width) const;
    int currentHeight() const;
    // How far a drag in progress moves the sheet (positive downwards).
    double dragOffset() const { return _drag.offset(); }
    SheetHandle* handle() const { return _handle; }
    QWidget* content() const { return _content; }
    // Room below the content (a system inset); 0 on the desktop.
    void setBottomInset(int inset);

    // Follows a change of the content's height with the size animation.
    void refreshHeight();

Q_SIGNALS:
    // Each change of the collapsed state, made by the user.
    void collapsedChanged(bool collapsed);
    // The height or the drag offset changed: the owner places the sheet again.
    void geometryWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void nameHandle();
    void toggleByUser(bool collapsed);
    void placeChildren();
    void animateTo(int height);

    QWidget* _content;
    SheetHandle* _handle;
    AnimationController* _size;
    bool _collapsed;
    int _bottomInset = 0;
    SheetDrag _drag;
    double _fromHeight = 0;
    double _toHeight = 0;
    double _height = 0;
};

// The shade over the map's lower part: clear at its top, the surface colour at 75 % at the
// bottom. It lets every pointer event through.
class BottomGradient : public QWidget
{
    Q_OBJECT

public:
    static constexpr int extent = 520;
    explicit BottomGradient(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace karvo
