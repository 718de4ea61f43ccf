#pragma once

// The requests the core reported one by one, newest first, following the bounded request list
// of the application (what arrived while the page was closed is there when it opens).

#include "common/clock.h"
#include "models/common.h"
#include "ui/views/stream/stream_page.h"

namespace karvo {

class Requests;
class TrackerInfoItem;

class RequestsView : public StreamPage<TrackerInfosState, TrackerInfo>
{
    Q_OBJECT

public:
    // Over the application's request list.
    explicit RequestsView(QWidget* parent = nullptr);
    RequestsView(Requests& requests, Clock& clock, QWidget* parent = nullptr);

    TrackerInfoItem* item() const { return _item; }

private:
    TrackerInfoItem* _item;
};

} // namespace karvo
