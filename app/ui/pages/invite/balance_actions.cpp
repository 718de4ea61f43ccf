#include "ui/pages/invite/balance_actions.h"

#include <memory>
#include <optional>

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

// The commission balance the dialogs check against and show (none without an account).
qint64 commissionBalance()
{
    const std::optional<UserInfo>& user = accountState().userInfo();
    return user ? user->commissionBalance : 0;
}

// The submit of a withdraw or transfer dialog: its controls held while the dialog's submit
// runs; on success the dialog closes and the page reloads, on failure the controls come back
// (the runner has said why). The runner lives with the dialog: once the dialog has gone, its
// outcome shows nothing.
struct DialogSubmit
{
    QPointer<QWidget> page;
    std::function<void()> reload;
    QPointer<QWidget> content;
    ActionRunner* runner;

    static void holdControls(
        ActionRunner* runner, QWidget* content, QWidget* spinner, QWidget* cancel, QWidget* confirm)
    {
        QObject::connect(runner, &ActionRunner::busyChanged, content, [spinner, cancel, confirm](bool busy) {
            spinner->setVisible(busy);
            cancel->setEnabled(!busy);
            confirm->setEnabled(!busy);
        });
    }

    void start(QCoro::Task<bool> request, QString success, QString failed, QString separator, QString name) const
    {
        runDetached(run(*this, std::move(request), std::move(success), std::move(failed), std::move(separator)),
            std::move(name));
    }

    static QCoro::Task<> run(
        DialogSubmit s, QCoro::Task<bool> request, QString success, QString failed, QString separator)
    {
        auto submit = s.runner->run(std::move(request),
            ActionFailure::worded(
                [failed, separator](const QString& message) { return joinFailure(failed, separator, message); }));
        const std::optional<bool> ok = co_await std::move(submit);
        if (!s.page || !s.content)
            co_return;
        if (ok.value_or(false)) {
            popRoute(s.content);
            showSnackBar(s.page, success);
            s.reload();
            co_return;
        }
        if (ok)
            showSnackBar(s.content, failed);
    }
};

} // namespace

BalanceActions::BalanceActions(QWidget* page, std::function<void()> reload)
    : QObject(page)
    , _page(page)
    , _reload(std::move(reload))
    , _withdrawConfig(new ActionRunner(page))
    , _withdrawing(new ActionRunner(page))
    , _transferring(new ActionRunner(page))
{
    connect(_withdrawing, &ActionRunner::busyChanged, this, &BalanceActions::busyChanged);
    connect(_transferring, &ActionRunner::busyChanged, this, &BalanceActions::busyChanged);
}

bool BalanceActions::withdrawBusy() const
{
    return _withdrawing->isBusy();
}

bool BalanceActions::transferBusy() const
{
    return _transferring->isBusy();
}

QCoro::Task<> BalanceActions::handlePress(
    PressThrottle& throttle, ActionRunner* busy, std::function<QCoro::Task<>()> showDialog)
{
    if (throttle.remaining()) {
        showSnackBar(_page, l10n().operationTooFrequent(), std::nullopt, 1000ms);
        co_return;
    }
    if (busy->isBusy())
        co_return;
    throttle.markNow();
    const ActionRunner::Hold held = busy->hold();
    co_await showDialog();
}

QCoro::Task<> BalanceActions::handleWithdrawButtonClick()
{
    co_await handlePress(_withdrawThrottle, _withdrawing, [this] { return showWithdrawDialog(); });
}

QCoro::Task<> BalanceActions::showWithdrawDialog()
{
    const AppLocalizations& l = l10n();
    const QPointer<QWidget> alive = _page;
    auto config = _withdrawConfig->run(apiService().fetchWithdrawMethods(),
        ActionFailure::prefixed([] { return l10n().getWithdrawConfigFailed(); }, u":"_s));
    const std::optional<QStringList> offered = co_await std::move(config);
    if (!alive || !offered)
        co_return;
    const QStringList methods = *offered;
    if (methods.isEmpty()) {
        showSnackBar(_page, l.disableWithdraw());
        co_return;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ThemedLabel(l.currentCommissionBalance() + u":"_s + formatMoney(commissionBalance()),
        fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface)));
    auto* methodLabel = new ThemedLabel(
        l.collectionMethod(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    auto* methodBox = new QComboBox;
    methodBox->setObjectName(u"withdrawMethod"_s);
    methodBox->addItems(methods);
    methodBox->setMinimumHeight(40);
    column->addWidget(columnOf({ methodLabel, methodBox }, 4));
    auto* account = new TextField;
    account->setObjectName(u"withdrawAccount"_s);
    account->setLabel(l.collectionAccount());
    auto accountError = std::make_shared<std::optional<QString>>();
    account->setValidator([accountError](const QString&) { return *accountError; });
    column->addWidget(account);
    auto* spinner = new CircularProgressIndicator(24, 2.5);
    spinner->hide();
    column->addWidget(spinner, 0, Qt::AlignHCenter);

    auto* cancel = new BusyButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* confirm = new BusyButton(l.confirmWithdraw(), u"filled"_s, {});
    confirm->setObjectName(u"confirmWithdraw"_s);
    auto* dialog = new CommonDialog(l.withdraw(), content, { cancel, confirm });
    dialog->setContentMaxWidth(320);
    dialog->setObjectName(u"withdrawDialog"_s);
    const auto clearError = [accountError, account] {
        if (*accountError) {
            accountError->reset();
            account->validate();
        }
    };
    QObject::connect(methodBox, &QComboBox::currentIndexChanged, content, clearError);
    QObject::connect(account, &TextField::textEdited, content, clearError);

    // One submit at a time (the buttons rest while it runs); a tap outside still closes the
    // dialog, and the button of the page takes presses again at once.
    auto* submitting = new ActionRunner(content);
    DialogSubmit::holdControls(submitting, content, spinner, cancel, confirm);
    QPointer<QWidget> page = _page;
    QObject::connect(confirm, &QPushButton::clicked, content,
        [page, reload = _reload, content, account, methodBox, accountError, runner = submitting] {
            if (!page || runner->isBusy())
                return;
            const QString text = account->text().trimmed();
            if (text.isEmpty()) {
                *accountError = l10n().pleaseInputCollectionAccount();
                account->validate();
                return;
            }
            const QString method = methodBox->currentText();
            DialogSubmit { page, reload, content, runner }.start(apiService().submitWithdraw(text, method),
                l10n().withdrawSubmit(), l10n().withdrawFailed(), u":"_s, u"withdraw"_s);
        });
    auto shown = showDialog(_page, dialog);
    co_await std::move(shown);
}

QCoro::Task<> BalanceActions::handleTransferButtonClick()
{
    co_await handlePress(_transferThrottle, _transferring, [this] { return showTransferDialog(); });
}

QCoro::Task<> BalanceActions::showTransferDialog()
{
    const AppLocalizations& l = l10n();
    const qint64 balance = commissionBalance();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ThemedLabel(l.currentCommissionBalance() + u":"_s + formatMoney(balance),
        fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface)));
    auto* amount = new TextField;
    amount->setObjectName(u"transferAmount"_s);
    amount->setLabel(l.amountToTransfer() + u" ("_s + ApiService::currencySymbol() + u")"_s);
    column->addWidget(amount);
    auto* spinner = new CircularProgressIndicator(24, 2.5);
    spinner->hide();
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* cancel = new BusyButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* confirm = new BusyButton(l.confirmTransfer(), u"filled"_s, {});
    confirm->setObjectName(u"confirmTransfer"_s);
    auto* dialog = new CommonDialog(l.transferToBalance(), content, { cancel, confirm });
    dialog->setContentMaxWidth(320);
    dialog->setObjectName(u"transferDialog"_s);

    auto* submitting = new ActionRunner(content);
    DialogSubmit::holdControls(submitting, content, spinner, cancel, confirm);
    QPointer<QWidget> page = _page;
    QObject::connect(confirm, &QPushButton::clicked, content,
        [page, reload = _reload, content, amount, balance, runner = submitting] {
            if (!page || runner->isBusy())
                return;
            const AppLocalizations& l = l10n();
            const TransferAmount checked = checkTransferAmount(amount->text(), balance);
            if (checked.check == TransferCheck::notAnAmount) {
                showSnackBar(content, l.pleaseInputAmount());
                return;
            }
            if (checked.check == TransferCheck::aboveBalance) {
                showSnackBar(content, l.amountMoreThanBalance());
                return;
            }
            const qint64 cents = checked.cents;
            DialogSubmit { page, reload, content, runner }.start(apiService().transferCommission(cents),
                l.transferSuccess(), l.transferFailed(), u": "_s, u"transfer"_s);
        });
    auto shown = showDialog(_page, dialog);
    co_await std::move(shown);
}

} // namespace karvo

#include "moc_balance_actions.cpp"
