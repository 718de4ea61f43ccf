#pragma once

// The geo resources page: the four geo databases the core reads, each with its local file's size
// and age, its download URL (editable) and a sync that has the core fetch the file again.

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/list_item.h"

class QLabel;

namespace karvo {

class ActionRunner;
class AppController;

struct GeoItem
{
    QString label; // the row title, the dialog title and the geo type sent to the core
    QString key; // the URL's key in the geo-data section
    QString fileName; // the file in the home directory, the geo name sent to the core
};

// GEOIP, GEOSITE, MMDB, ASN, in page order.
const QList<GeoItem>& geoItems();

class GeoDataListItem : public ListItem
{
    Q_OBJECT

public:
    GeoDataListItem(AppController& controller, GeoItem item, QWidget* parent = nullptr);

    const GeoItem& item() const { return _item; }
    bool isUpdating() const;
    QString url() const;
    QCoro::Task<> updateUrl(QString url);
    QCoro::Task<> handleUpdateGeoDataItem();

Q_SIGNALS:
    // The file line was read again (tests).
    void fileInfoShown();

private:
    void buildSubtitle();
    QCoro::Task<> showFileInfo(QPointer<QLabel> line);
    QCoro::Task<> updateGeoDateItem();

    AppController& _controller;
    GeoItem _item;
    // Busy while the core fetches the file again: the row shows a spinner for its sync chip.
    ActionRunner* _updating;
    std::optional<QString> _shownUrl;
};

class ResourcesView : public QWidget
{
    Q_OBJECT

public:
    explicit ResourcesView(QWidget* parent = nullptr);
    explicit ResourcesView(AppController& controller, QWidget* parent = nullptr);

    QList<GeoDataListItem*> rows() const { return _rows; }

private:
    QList<GeoDataListItem*> _rows;
};

// The URL edit dialog: Submit closes with the text (an empty field keeps it open); Reset, shown
// when the default differs from the text, closes with the default. None when dismissed.
QCoro::Task<std::optional<QString>> showGeoUrlDialog(
    const QWidget* context, QString title, QString url, std::optional<QString> defaultValue);

} // namespace karvo
