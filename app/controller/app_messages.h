#pragma once

// How logic outside a page talks to the user: a transient notification, a message dialog
// with cancel and confirm, and a general modal dialog. The interface layer implements it over
// the root navigator; the core only sees this interface, and tests record what it was asked.

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "models/view_state.h"

class QWidget;

namespace karvo {

class AppMessages
{
public:
    using ChildBuilder = std::function<QWidget*()>;

    virtual ~AppMessages() = default;

    // Whether the root navigator has a current context (an interface to show things in).
    virtual bool hasContext() const = 0;
    // A transient notification; only called with a non-empty text and a context.
    virtual void showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState) = 0;
    // The message dialog: true on confirm, false on cancel, none when dismissed otherwise.
    virtual QCoro::Task<std::optional<bool>> showMessage(QString title, QString message) = 0;
    // The same for a message about the user's data (a file kept aside, a write refused): it stays
    // above what opens after it until it is closed.
    virtual QCoro::Task<std::optional<bool>> showDataMessage(QString title, QString message)
    {
        return showMessage(std::move(title), std::move(message));
    }
    // A modal dialog around the widget `child` builds (owned by the dialog); the value it
    // closes with.
    virtual QCoro::Task<QVariant> showCommonDialog(ChildBuilder child, bool dismissible, bool filter) = 0;
};

// Stands in until the interface installs its own: there is no context, so notifications are
// dropped and dialogs are answered as dismissed. Everything asked is logged.
class HeadlessAppMessages final : public AppMessages
{
public:
    bool hasContext() const override { return false; }
    void showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState) override;
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message) override;
    QCoro::Task<QVariant> showCommonDialog(ChildBuilder child, bool dismissible, bool filter) override;
};

} // namespace karvo
