#pragma once

// The QR dialog of an invite code: the code's invite link as a QR picture, saved as a PNG
// file where the user chooses.

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace karvo {

class ActionRunner;
class Picker;

// Shows the dialog over `page`; its Save runs through `saving` and asks `picker` where.
QCoro::Task<> showInviteQrDialog(QWidget* page, Picker& picker, ActionRunner* saving, QString code);

} // namespace karvo
