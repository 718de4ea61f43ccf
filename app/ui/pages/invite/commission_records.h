#pragma once

// The commission records of the invite page: their load, what it brought, and the records tab
// that shows them (loading, error with Retry, empty, or the list with its own pull-to-refresh).

#include <optional>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "service/invite_records.h"

class QWidget;

namespace karvo {

class CommissionListModel;
class LoadStateView;
class PageLoader;

class CommissionRecords : public QObject
{
    Q_OBJECT

public:
    // Snack bars and the loader live with `page`.
    explicit CommissionRecords(QWidget* page);

    // Loading until the first load has answered (and while any load runs).
    bool isLoading() const;
    PageLoader* loader() const { return _loader; }
    const std::optional<CommissionRecordsResponse>& data() const { return _data; }
    // Whether a load was ever asked for.
    bool requested() const { return _requested; }

    QCoro::Task<> fetch();

    // A new records tab; the records show there until the next one is made.
    QWidget* makeTab();

private:
    void refreshTab();

    PageLoader* _loader;
    CommissionListModel* _model;
    std::optional<CommissionRecordsResponse> _data;
    bool _requested = false;
    QPointer<LoadStateView> _state;
};

} // namespace karvo
