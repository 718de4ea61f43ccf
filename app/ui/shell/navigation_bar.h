#pragma once

// The two ways of choosing a top-level page: the rail of the desktop sidebar and the bottom
// bar of the narrow layout. Both show the current navigation items and report the chosen index.

#include <functional>

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "models/common.h"

class QBoxLayout;

namespace karvo {

class Tween;
struct ColorScheme;

// The selected rail glyph: white on the indicator in the light theme, unless white does not
// read there (under 3:1 on the pale indicator of a light seed or of a tonal scheme): then the
// indicator's own foreground. The primary colour at 90 % in the dark theme.
QColor railSelectedIconColor(const ColorScheme& scheme);

// One destination: a glyph over its title, drawn as the rail or the bar wants it.
class NavigationDestination final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Style
    {
        rail,
        bar
    };

    NavigationDestination(Style style, char32_t icon, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Style _style;
    char32_t _icon;
    bool _selected = false;
    double _progress = 0; // 0 unselected … 1 selected
    Tween* _animation;
};

// The destinations in a row (bar) or a column (rail); selecting one calls `onSelected`.
class NavigationDestinations : public QWidget
{
    Q_OBJECT

public:
    NavigationDestinations(
        NavigationDestination::Style style, std::function<void(int index)> onSelected, QWidget* parent = nullptr);

    void setItems(const QList<NavigationItem>& items, int currentIndex);
    void setCurrentIndex(int index);
    int currentIndex() const { return _current; }
    const QList<NavigationDestination*>& destinations() const { return _destinations; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    NavigationDestination::Style _style;
    std::function<void(int)> _onSelected;
    QBoxLayout* _layout;
    QList<NavigationItem> _items;
    QList<NavigationDestination*> _destinations;
    int _current = -1;
};

// The desktop sidebar: the application icon, the rail (scrolling when it does not fit) and
// the settings button, which opens the tools.
class AppSidebar final : public QWidget
{
    Q_OBJECT

public:
    AppSidebar(std::function<void(int index)> onSelected, std::function<void()> onSettings, QWidget* parent = nullptr);

    NavigationDestinations& rail() const { return *_rail; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavigationDestinations* _rail;
};

// The application icon on its rounded tile.
class AppIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit AppIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 50, 50 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace karvo
