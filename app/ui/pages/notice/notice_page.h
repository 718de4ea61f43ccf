#pragma once

// The notice centre: the service's announcements marked as shown, in the service's order, as
// cards that open on demand. Reloads are held to one per two seconds.

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/notice.h"
#include "ui/navigation/extend.h"
#include "ui/pages/kit/page_format.h"

namespace karvo {

class IconButton;
class RefreshAction;
class LoadStateView;
class PageLoader;
class NoticeListModel;
class NoticeListView;

class NoticePage : public QWidget
{
    Q_OBJECT

public:
    explicit NoticePage(SheetType type = SheetType::page, QWidget* parent = nullptr);

    // Loads the notices, unless a load started less than two seconds ago (then it says so).
    QCoro::Task<> fetchNotices();
    void toggleExpanded(int row);

    const QList<Notice>& notices() const;
    bool isLoading() const;
    // The refresh action spins for as long as a load runs.
    bool isRefreshing() const { return isLoading(); }
    std::optional<QString> errorText() const;
    LoadStateView* stateView() const { return _state; }
    NoticeListView* listView() const { return _list; }
    NoticeListModel* model() const { return _model; }
    IconButton* refreshButton() const;
    RefreshAction* refreshAction() const { return _refresh; }

private:
    PageLoader* _loader;
    LoadStateView* _state;
    NoticeListModel* _model;
    NoticeListView* _list;
    RefreshAction* _refresh;
};

// Opens the notice centre from `context`: a side sheet up to 400 wide, or a page in the narrow
// layout.
void showNoticeCenter(const QWidget* context);

} // namespace karvo
