#pragma once

// Every known field of a connection as label and value rows, and its proxy chain as chips, in
// a sheet (or a page on a narrow window) opened from its row. The whole of it is one text: a
// selection runs across rows, labels and chips included, and copies as text.

#include <QList>
#include <QPair>
#include <QTextEdit>
#include <QTextObjectInterface>

#include <qcoro/qcorotask.h>

#include "models/core_data.h"

namespace karvo {

// A chain name drawn as an action chip inside the detail's text, 8 clear of the next chip and
// line.
class TrackerChipObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override;
    void drawObject(
        QPainter* painter, const QRectF& rect, QTextDocument* doc, int position, const QTextFormat& format) override;
};

class TrackerInfoDetailView : public QTextEdit
{
    Q_OBJECT

public:
    explicit TrackerInfoDetailView(const TrackerInfo& info, QWidget* parent = nullptr);

    // The rows in order, label and value, the chain row left out: what a person reads.
    static QList<QPair<QString, QString>> rows(const TrackerInfo& info);

protected:
    // Chips are objects in the text: a copy writes their names.
    QMimeData* createMimeDataFromSelection() const override;

private:
    TrackerInfo _info;
};

// "1.2.3.4:443"; the port only when there is one; empty without an address.
QString trackerAddressText(const QString& ip, const QString& port);

// Opens the detail beside (or over) `context`; completes when it is closed.
QCoro::Task<> showTrackerInfoDetail(const QWidget* context, TrackerInfo info, QString title);

} // namespace karvo
