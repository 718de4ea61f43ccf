#pragma once

// The main screen after sign-in: one top-level page at a time out of the current navigation
// items, the sidebar (desktop) or the bottom bar (narrow layout) to switch between them, the
// back routing, and the loading overlay shown while the subscription is being checked.
// Every page is built the first time it is shown and then kept, with its state.

#include <functional>
#include <map>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "models/common.h"

namespace karvo {

class AnimationController;
class AppController;
class AppSidebar;
class NavigationDestinations;
class Navigator;
class ProviderContainer;

// Shows one page at a time; a change of page may slide the new one in.
class PageView final : public QWidget
{
    Q_OBJECT

public:
    // `pageAt` answers the page at an index of the current items, building it when needed
    // (null when there is none).
    explicit PageView(std::function<QWidget*(int)> pageAt, QWidget* parent = nullptr);

    // Takes a page in; it stays hidden until it comes into view.
    void addPage(QWidget* page);
    void jumpToPage(int index);
    // Scrolls to the page over 300 ms (ease-out) from where the view stands now, so a switch
    // during a switch goes on without a jump; the pages on the way pass by.
    void animateToPage(int index);
    // Where the view stands, in pages: 1.5 shows half of page 1 and half of page 2.
    double position() const { return _position; }
    AnimationController* slide() const { return _slide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::function<QWidget*(int)> _pageAt;
    QList<QPointer<QWidget>> _pages;
    AnimationController* _slide;
    double _position = 0;
    double _from = 0;
    double _to = 0;
};

// The dark barrier with the "getting line" card over the page area (the navigation stays in
// reach); a tap on the barrier hides it.
class LoadingOverlay final : public QWidget
{
    Q_OBJECT

public:
    LoadingOverlay(std::function<void()> onTap, QWidget* parent);

    QWidget* card() const { return _card; }
    // Lies over `area` (a sibling), following its place and size.
    void cover(QWidget* area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onTap;
    QWidget* _card;
    QWidget* _area = nullptr;
};

class HomePage final : public QWidget
{
    Q_OBJECT

public:
    HomePage(AppController& controller, ProviderContainer& container, QWidget* parent = nullptr);
    ~HomePage() override;

    // The overlay shows from creation until the subscription check clears it.
    void setLoading(bool loading);
    bool isLoading() const;
    LoadingOverlay* loadingOverlay() const { return _overlay; }

    // The page of a label, when it has been built.
    QWidget* page(PageLabel label) const;
    PageView* pageView() const { return _pages; }
    // The label of the page on screen.
    std::optional<PageLabel> currentLabel() const { return _shown; }
    AppSidebar* sidebar() const { return _sidebar; }
    NavigationDestinations* bottomBar() const { return _bottomBar; }

    // Back: a page that has pushed a sub-page pops it; at a page's root the application hides
    // or exits, by the user's setting.
    QCoro::Task<> handleBack();

Q_SIGNALS:
    void pageShown(PageLabel label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onItemsChanged();
    void onNavigationStateChanged();
    void _toPage(PageLabel label, bool noAnimate = false);
    void selectIndex(int index);
    void openTools();
    Navigator* buildPage(const NavigationItem& item);

    AppController& _controller;
    ProviderContainer& _container;
    AppSidebar* _sidebar;
    NavigationDestinations* _bottomBar;
    QWidget* _bottomArea;
    PageView* _pages;
    LoadingOverlay* _overlay;
    std::map<PageLabel, QPointer<Navigator>> _built;
    std::optional<PageLabel> _shown;
    qsizetype _itemCount = -1;
};

} // namespace karvo
