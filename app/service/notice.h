#pragma once

// A notice (announcement) of the service, and the rules the notice centre, the notice bar and
// the dashboard's popup choose notices by. Every field is read on its own and a field of the
// wrong kind is kept as such: each rule below says what it means to it.

#include <QStringList>

#include "service/record_base.h"

namespace karvo {

// "created_at", Unix seconds.
struct NoticeTime
{
    std::optional<qint64> seconds; // when it came as an integer
    bool unreadable = false; // it came, but as something other than an integer

    bool operator==(const NoticeTime&) const = default;
};

struct Notice
{
    std::optional<QString> title; // none when absent or not a text
    QString content; // empty when absent or not a text
    QString imgUrl; // empty when absent or not a text
    // True for the boolean true or the integer 1; false for false, another integer or none;
    // none when "show" is of another kind.
    std::optional<bool> show = false;
    // The texts of a "tags" list; empty when absent; none when "tags" is of another kind.
    std::optional<QStringList> tags = QStringList();
    NoticeTime createdAt;

    bool isShown() const { return show == true; }
    KARVO_RECORD_MEMBERS(Notice)
};

size_t qHash(const Notice& value, size_t seed = 0);

// The notices the centre lists: those marked as shown, in the service's order. A "show" of the
// wrong kind fails the whole answer: throws a ReadError naming the first such notice.
QList<Notice> shownNotices(const QList<Notice>& notices);

// The notices the dashboard shows: shown and tagged "RozeVidad", in the service's order. None
// when any notice has a "show" or "tags" of the wrong kind: the dashboard takes nothing from
// such an answer.
std::optional<QList<Notice>> dashboardNotices(const QList<Notice>& notices);

// The notice the bar scrolls: the newest (largest "created_at", absent counts as 0) of the
// dashboard notices, the first of equal times. None when there is none, and none when the
// answer cannot be judged (see above) or a time among them is not an integer.
std::optional<Notice> newestDashboardNotice(const QList<Notice>& notices);

} // namespace karvo
