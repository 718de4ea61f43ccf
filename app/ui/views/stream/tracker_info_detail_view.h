#pragma once

// Every known field of a connection as label and value rows, the values selectable, in a
// sheet (or a page on a narrow window) opened from its row.

#include <QList>
#include <QPair>
#include <QScrollArea>

#include <qcoro/qcorotask.h>

#include "models/core_data.h"

namespace karvo {

class TrackerInfoDetailView : public QScrollArea
{
    Q_OBJECT

public:
    explicit TrackerInfoDetailView(const TrackerInfo& info, QWidget* parent = nullptr);

    // The rows in order, label and value, the chain row left out: what a person reads.
    static QList<QPair<QString, QString>> rows(const TrackerInfo& info);

private:
    TrackerInfo _info;
};

// "1.2.3.4:443"; the port only when there is one; empty without an address.
QString trackerAddressText(const QString& ip, const QString& port);

// Opens the detail beside (or over) `context`; completes when it is closed.
QCoro::Task<> showTrackerInfoDetail(const QWidget* context, TrackerInfo info, QString title);

} // namespace karvo
