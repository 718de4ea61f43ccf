#include "ui/navigation/ui_messages.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_dialog.h"

namespace karvo {

bool UiAppMessages::hasContext() const
{
    return rootWindow() != nullptr;
}

void UiAppMessages::showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action>)
{
    showSnackBar(nullptr, text, std::nullopt, std::chrono::milliseconds(3000));
}

QWidget* buildMessageDialog(const QString& title, const QString& message)
{
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(textTheme().labelLarge);
    text->setFixedWidth(300);
    auto* dialog = new CommonDialog(title, text);
    dialog->scrollArea()->setMaximumHeight(200);
    auto* cancel = new QPushButton(l10n().cancel());
    auto* confirm = new QPushButton(l10n().confirm());
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { popRoute(dialog, false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { popRoute(dialog, true); });
    dialog->setActions({ cancel, confirm });
    return dialog;
}

QCoro::Task<std::optional<bool>> UiAppMessages::showMessage(QString title, QString message)
{
    const QVariant answer = co_await showDialog(nullptr, buildMessageDialog(title, message));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<QVariant> UiAppMessages::showCommonDialog(ChildBuilder child, bool dismissible, bool filter)
{
    ModalRoute::Options options;
    options.dismissible = dismissible;
    options.blur = filter;
    co_return co_await showDialog(nullptr, child(), options);
}

} // namespace karvo
