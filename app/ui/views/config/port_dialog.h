#pragma once

// The port dialog: the mixed port, and behind a toggle the HTTP, SOCKS, redirect and TProxy
// ports. Submit writes all five at once when the shown fields are valid; Reset (confirmed)
// writes the defaults. Dismissing it writes nothing.

#include <array>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/widgets/common_dialog.h"

namespace karvo {

class AppController;
class AnimatedHeightBox;
class CommonExpandIcon;
class TextField;

class PortDialog : public CommonDialog
{
    Q_OBJECT

public:
    static constexpr int minPort = 1024;
    static constexpr int maxPort = 49151;

    explicit PortDialog(AppController& controller, QWidget* parent = nullptr);

    // Mixed, HTTP, SOCKS, redirect, TProxy.
    const std::array<TextField*, 5>& fields() const { return _fields; }
    bool isExpanded() const { return _expanded; }

    void handleUpdate();
    QCoro::Task<> handleReset();
    void handleMore();

    // The message for field `index` holding `text` beside the others' texts; none when valid.
    static std::optional<QString> validatePort(
        const QString& label, const QString& text, const std::array<QString, 5>& texts, int index);

private:
    std::array<QString, 5> texts() const;
    static QString label(int index);

    AppController& _controller;
    std::array<TextField*, 5> _fields {};
    QWidget* _more;
    AnimatedHeightBox* _moreBox = nullptr;
    CommonExpandIcon* _expandIcon;
    QWidget* _moreToggle = nullptr;
    bool _expanded = false;
};

QCoro::Task<> showPortDialog(const QWidget* context, AppController& controller);

} // namespace karvo
