#pragma once

// The dashboard's campus network card: one switch that pins the proxy servers' host names in
// the core's hosts table (after the user confirms) and releases them again. The switch shows
// the settings' state and is disabled while a change runs.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class CampusNetwork;
class CommonCard;
class ProviderContainer;
class Switch;

class CampusNetworkWidget : public QWidget
{
    Q_OBJECT

public:
    // Over the application's campus network mode unless another is given (tests, gallery).
    explicit CampusNetworkWidget(QWidget* parent = nullptr, CampusNetwork* campus = nullptr);

    Switch* toggle() const { return _switch; }
    CommonCard* card() const { return _card; }

    // The confirmation before turning the mode on; false when dismissed.
    QCoro::Task<bool> _confirmEnableCampusNetwork();

private:
    void refresh();
    void onSwitchChanged(bool on);
    QCoro::Task<> change(bool on);

    CampusNetwork& _campus;
    ProviderContainer& _ref;
    CommonCard* _card;
    Switch* _switch;
};

// A dialog with a check mark and `message` that closes itself after two seconds and not on
// a tap outside; not awaited.
void showCampusMessage(const QWidget* context, const QString& message);

} // namespace karvo
