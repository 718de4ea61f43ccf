#pragma once

// The more page: the remote configuration's banners in a carousel, then the link page's groups
// of tiles, each opening its address in the browser (http and https only). Both load when the
// page opens; the refresh action reloads them at most once a second.

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/more_link.h"
#include "service/remote_config.h"
#include "ui/pages/kit/page_format.h"

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace karvo {

class CarouselBanner;
class LoadStateView;
class PageLoader;
class RefreshAction;

// The tiles per row of a link section `width` wide: 8 above 1200, 6 above 900, 4 above 600,
// 3 above 400, else 2.
int moreLinkColumns(double width);

// The links of a group that are shown (those marked as needing the connection), in order.
QList<MoreLink> visibleMoreLinks(const MoreLinkGroup& group);

class MorePage : public QWidget
{
    Q_OBJECT

public:
    explicit MorePage(QWidget* parent = nullptr);

    // The refresh action and the retry button: both loads, at most once a second.
    QCoro::Task<> refreshWithDebounce();
    QCoro::Task<> loadMoreConfig();
    QCoro::Task<> loadCarouselData();
    // Both loads side by side, ending when both have (the pull runs it as it is).
    QCoro::Task<> loadBoth();

    const std::optional<MoreLinkConfig>& linkConfig() const { return _linkConfig; }
    const QList<Carousel>& banners() const { return _banners; }
    bool isLoading() const;
    std::optional<QString> errorText() const;
    LoadStateView* stateView() const { return _state; }
    CarouselBanner* carousel() const { return _carousel; }
    // The tiles shown, in order.
    QList<QAbstractButton*> tiles() const;
    RefreshAction* refreshAction() const { return _refresh; }

private:
    void refreshView();
    void rebuildContent();

    bool isEmpty() const;

    std::optional<MoreLinkConfig> _linkConfig;
    QList<Carousel> _banners;
    // The links own the page's face (and its refresh throttle); the banners join it.
    PageLoader* _links;
    PageLoader* _bannerLoads;

    LoadStateView* _state;
    QScrollArea* _scroll;
    QWidget* _content = nullptr;
    CarouselBanner* _carousel = nullptr;
    RefreshAction* _refresh;
};

} // namespace karvo
