#include "ui/pages/plans/payment_dialogs.h"

#include <algorithm>

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/qr_code.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Material's orange tones.
using fixedColors::orange50, fixedColors::orange100, fixedColors::orange200, fixedColors::orange300,
    fixedColors::orange400, fixedColors::orange600, fixedColors::orange700, fixedColors::orange800,
    fixedColors::orange900;
constexpr QColor orange500 = fixedColors::orange;

ColorRole byMode(QColor light, QColor dark)
{
    return [light, dark](const ColorScheme&) { return theme().isDark() ? dark : light; };
}

IconView* themedIcon(char32_t codePoint, int size, ColorRole color)
{
    auto* icon = new IconView(codePoint, size);
    const auto recolour = [icon, color] { icon->setColor(color(colorScheme())); };
    recolour();
    QObject::connect(&theme(), &Theme::changed, icon, recolour);
    return icon;
}

// The orange box of warnings: an icon and the message.
QWidget* warningBox(const QString& message, ThemedLabel** textOut = nullptr)
{
    auto* box = new SurfaceBox(byMode(orange50, withOpacity(orange900, 0.3)), 12);
    box->setBorder(byMode(orange200, withOpacity(orange700, 0.5)), 1);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(themedIcon(Icons::infoNotice, 20, byMode(orange700, orange400)), 0, Qt::AlignTop);
    auto* text = new ThemedLabel(message, fontRole(&TextTheme::bodyMedium), byMode(orange800, orange300));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (textOut)
        *textOut = text;
    return box;
}

// The gradient header of a dialog: an icon in a soft circle and the title.
QWidget* dialogHeader(char32_t icon, int iconSize, const QString& title, ColorRole from, ColorRole to,
    ColorRole foreground, ColorRole circle, double radius, int padding, FontRole titleFont)
{
    auto* header = new SurfaceBox(ColorRole(), radius);
    header->setCornerRadii(radius, 0);
    header->setGradient(std::move(from), std::move(to));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    auto* badge = new SurfaceBox(circle, (iconSize + 24) / 2.0);
    badge->setFixedSize(iconSize + 24, iconSize + 24);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(12, 12, 12, 12);
    badgeLayout->addWidget(themedIcon(icon, iconSize, foreground));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* titleLabel = new ThemedLabel(title, std::move(titleFont), std::move(foreground));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    return header;
}

// Two buttons side by side with equal widths in `width`, or stacked at that width when the
// longer label would not fit its half (long translations in the narrow QR dialog).
QWidget* buttonPair(QWidget* first, QWidget* second, int spacing, int width)
{
    auto* pair = new QWidget;
    const bool fits = 2 * std::max(first->sizeHint().width(), second->sizeHint().width()) + spacing <= width;
    auto* layout = new QBoxLayout(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(first, 1);
    layout->addWidget(second, 1);
    if (!fits)
        pair->setMinimumWidth(width);
    return pair;
}

// A dialog card: rounded, in the surface colour, with a header and a body.
class DialogCard : public SurfaceBox
{
public:
    DialogCard(QWidget* header, QWidget* body, double radius, QSize limit)
        : SurfaceBox(colorRole(&ColorScheme::surfaceContainerHigh), radius)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header);
        column->addWidget(body);
        setMaximumSize(limit);
        setMinimumWidth(qMin(limit.width(), 300));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
};

} // namespace

// ---- PaymentDialog ---------------------------------------------------------------------------

PaymentDialog::PaymentDialog(QString tradeNo, std::optional<QString> qrCodeData, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , _tradeNo(std::move(tradeNo))
    , _qrCodeData(std::move(qrCodeData))
    , _callbacks(std::move(callbacks))
    , _check(new ActionRunner(this))
{
    const AppLocalizations& l = l10n();
    const bool qr = _qrCodeData.has_value();
    setObjectName(qr ? u"qrPaymentDialog"_s : u"confirmPaymentDialog"_s);
    auto* header = dialogHeader(qr ? Icons::qrCode2 : Icons::taskAltConfirm, qr ? 32 : 28,
        qr ? l.scanCodeToPay() : l.paymentConfirmTitle(), colorRole(&ColorScheme::primary, 0.8),
        colorRole(&ColorScheme::primary), colorRole(&ColorScheme::onPrimary), colorRole(&ColorScheme::onPrimary, 0.2),
        20, 24, fontRole(&TextTheme::headlineSmall, QFont::Bold));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    if (qr) {
        // The code on white (light) or the surface (dark), in a soft frame.
        auto* frame = new SurfaceBox(
            [](const ColorScheme& scheme) { return theme().isDark() ? scheme.surface : fixedColors::white; }, 16);
        frame->setBorder([](const ColorScheme& scheme) { return tinted(scheme.outline, tints::frameOutline); }, 1);
        frame->setFixedSize(220, 220);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(8, 8, 8, 8);
        _qr = new QrCodeView(*_qrCodeData);
        _qr->setObjectName(u"paymentQr"_s);
        const auto recolour = [this] {
            const bool dark = theme().isDark();
            _qr->setColors(
                dark ? colorScheme().onSurface : fixedColors::black, dark ? colorScheme().surface : fixedColors::white);
        };
        recolour();
        connect(&theme(), &Theme::changed, this, recolour);
        frameLayout->addWidget(_qr);
        column->addWidget(frame, 0, Qt::AlignHCenter);
    } else {
        auto* hint = new SurfaceBox(
            [](const ColorScheme& scheme) { return tinted(scheme.surfaceContainer, tints::wellWash); }, 16);
        hint->setBorder(&tints::noteOutline);
        auto* row = new QHBoxLayout(hint);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        auto* badge = new SurfaceBox(colorRole(&ColorScheme::primary, 0.1), 18);
        badge->setFixedSize(36, 36);
        auto* badgeLayout = new QVBoxLayout(badge);
        badgeLayout->setContentsMargins(8, 8, 8, 8);
        badgeLayout->addWidget(themedIcon(Icons::infoNotice, 20, colorRole(&ColorScheme::primary)));
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* text = new ThemedLabel(
            l.paymentConfirmDescription(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(hint);
    }
    column->addSpacing(20);

    // Status area: the checking line, the scan hint, or the warning box.
    _statusArea = new QWidget;
    auto* statusLayout = new QVBoxLayout(_statusArea);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    auto* checking = new SurfaceBox(colorRole(&ColorScheme::primary, 0.1), 12);
    checking->setBorder(colorRole(&ColorScheme::primary, 0.3), 1);
    auto* checkingRow = new QHBoxLayout(checking);
    checkingRow->setContentsMargins(16, 12, 16, 12);
    checkingRow->setSpacing(12);
    checkingRow->addStretch(1);
    checkingRow->addWidget(new CircularProgressIndicator(20, 2.5));
    checkingRow->addWidget(new ThemedLabel(
        l.checkpaymentstatus(), fontRole(&TextTheme::bodyMedium, QFont::Medium), colorRole(&ColorScheme::primary)));
    checkingRow->addStretch(1);
    _checkingLine = checking;
    _checkingLine->setObjectName(u"checkingLine"_s);
    auto* scan = new SurfaceBox(colorRole(&ColorScheme::surfaceContainer, 0.5), 12);
    auto* scanRow = new QHBoxLayout(scan);
    scanRow->setContentsMargins(16, 12, 16, 12);
    scanRow->setSpacing(8);
    scanRow->addStretch(1);
    scanRow->addWidget(themedIcon(Icons::tipsAndUpdates, 20, colorRole(&ColorScheme::onSurface, 0.7)));
    auto* scanText
        = new ThemedLabel(l.scancodetopay(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface, 0.7));
    scanText->setWordWrap(true);
    scanText->setAlignment(Qt::AlignCenter);
    scanRow->addWidget(scanText);
    scanRow->addStretch(1);
    _scanHint = scan;
    _warningBox = warningBox(QString(), &_warningText);
    _warningBox->setObjectName(u"statusWarning"_s);
    statusLayout->addWidget(_checkingLine);
    statusLayout->addWidget(_scanHint);
    statusLayout->addWidget(_warningBox);
    column->addWidget(_statusArea);
    column->addSpacing(qr ? 20 : 24);

    _cancel = new BusyButton(
        l.thinkAgain(), u"outlined"_s, [this] { runDetached(handleCancelPressed(), u"think again"_s); });
    _cancel->setObjectName(u"thinkAgain"_s);
    _paid
        = new BusyButton(l.iHavePaid(), u"filled"_s, [this] { runDetached(handleConfirmPayment(), u"i have paid"_s); });
    _paid->setObjectName(u"iHavePaid"_s);
    for (BusyButton* button : { _cancel, _paid })
        button->setMinimumHeight(48);
    const QSize limit = qr ? QSize(360, 600) : QSize(400, 500);
    column->addWidget(buttonPair(_cancel, _paid, 12, limit.width() - 48));

    auto* card = new DialogCard(header, body, 20, limit);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    connect(_check, &ActionRunner::busyChanged, this, &PaymentDialog::setChecking);
    refreshStatusArea();
}

QWidget* PaymentDialog::paidButton() const
{
    return _paid;
}

QWidget* PaymentDialog::cancelButton() const
{
    return _cancel;
}

bool PaymentDialog::isChecking() const
{
    return _check->isBusy();
}

void PaymentDialog::setChecking(bool checking)
{
    _paid->setEnabled(!checking);
    _cancel->setEnabled(!checking);
    refreshStatusArea();
}

void PaymentDialog::refreshStatusArea()
{
    const bool checking = isChecking();
    _checkingLine->setVisible(checking);
    _scanHint->setVisible(!checking && isQrCode());
    _warningBox->setVisible(!checking && !isQrCode() && _statusMessage.has_value());
    if (_statusMessage)
        _warningText->setText(*_statusMessage);
    _statusArea->setVisible(_checkingLine->isVisibleTo(_statusArea) || _scanHint->isVisibleTo(_statusArea)
        || _warningBox->isVisibleTo(_statusArea));
}

QCoro::Task<int> PaymentDialog::checkStatus()
{
    auto check = _callbacks.onCheckStatus(_tradeNo);
    co_return co_await std::move(check);
}

QCoro::Task<> PaymentDialog::handleConfirmPayment()
{
    if (isChecking())
        co_return;
    const auto alive = guard(this);
    // What escapes the page's own check reads as it came, a leading "Exception: " included.
    auto check = _check->run(checkStatus(), ActionFailure::worded([](const QString& message) {
        return l10n().checkOrderStatusFailed() + u": "_s + message;
    }));
    const std::optional<int> status = co_await std::move(check);
    if (!alive || !status)
        co_return;
    const AppLocalizations& l = l10n();
    switch (*status) {
    case 1:
    case 3: {
        const auto onSuccess = _callbacks.onPaymentSuccess;
        popRoute(this);
        if (onSuccess)
            onSuccess();
        break;
    }
    case 0:
        if (isQrCode()) {
            showSnackBar(this, l.orderPaidWaiting());
        } else {
            _statusMessage = l.orderPaidWaiting();
            refreshStatusArea();
        }
        break;
    case 2:
        showSnackBar(this, l.orderCanceled());
        popRoute(this);
        break;
    case 4:
        showSnackBar(this, l.orderDeduction());
        break;
    default:
        showSnackBar(this, l.orderStatusUpdated());
        break;
    }
}

QCoro::Task<> PaymentDialog::handleCancelPressed()
{
    if (isChecking())
        co_return;
    const auto alive = guard(this);
    // A check that throws counts as no status at all; the cause goes to the log.
    auto check = _check->run(checkStatus(), ActionFailure::silent(u"order status check failed: "_s));
    const std::optional<int> checked = co_await std::move(check);
    const int status = checked.value_or(-1);
    if (!alive)
        co_return;
    if (status == 1 || status == 3) {
        const auto onSuccess = _callbacks.onPaymentSuccess;
        popRoute(this);
        if (onSuccess)
            onSuccess();
        co_return;
    }
    // The buttons stay disabled while the question is open: nothing can start twice.
    _paid->setEnabled(false);
    _cancel->setEnabled(false);
    auto question = showCancelOrderConfirm(this);
    const bool confirmed = co_await std::move(question);
    if (!alive)
        co_return;
    _paid->setEnabled(true);
    _cancel->setEnabled(true);
    if (!confirmed)
        co_return;
    const auto onCancel = _callbacks.onCancelOrder;
    popRoute(this);
    if (onCancel) {
        auto cancel = onCancel();
        co_await std::move(cancel);
    }
}

// ---- warning confirmations -------------------------------------------------------------------

QCoro::Task<bool> showWarningConfirm(const QWidget* context, WarningDialogKind kind, QString title, QString message,
    QString confirmLabel, QString cancelLabel)
{
    const bool change = kind == WarningDialogKind::changePlan;
    const ColorRole foreground = byMode(fixedColors::white, orange100);
    auto* header = change
        ? dialogHeader(Icons::warningTitle, 24, title, byMode(orange400, orange700), byMode(orange600, orange900),
            foreground, byMode(withOpacity(fixedColors::white, 0.2), withOpacity(orange100, 0.15)), 16, 20,
            fontRole(&TextTheme::titleLarge, QFont::Bold))
        : dialogHeader(Icons::warningTitle, 24, title, byMode(orange500, orange800), byMode(orange600, orange900),
            foreground, fixedColor(Qt::transparent), 16, 20, fontRole(&TextTheme::titleLarge, QFont::Bold));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(warningBox(message));
    column->addSpacing(20);
    QWidget* holder = body;
    auto* confirm = new BusyButton(confirmLabel, u"warning"_s, [holder] { popRoute(holder, true); });
    confirm->setObjectName(u"warningConfirm"_s);
    confirm->setStyleSheet(u"QPushButton { border-radius: %1px; }"_s.arg(change ? 10 : 8));
    auto* cancel
        = new BusyButton(cancelLabel, change ? u"text"_s : u"outlined"_s, [holder] { popRoute(holder, false); });
    cancel->setObjectName(u"warningCancel"_s);
    if (change) {
        confirm->setMinimumHeight(52);
        cancel->setMinimumHeight(44);
        column->addWidget(confirm);
        column->addSpacing(12);
        column->addWidget(cancel);
    } else {
        confirm->setMinimumHeight(44);
        cancel->setMinimumHeight(44);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
    }
    auto* card = new DialogCard(header, body, 16, change ? QSize(380, 480) : QSize(360, 400));
    card->setObjectName(change ? u"changePlanConfirm"_s : u"cancelOrderConfirm"_s);
    auto dialog = showDialog(context, card);
    const QVariant answer = co_await std::move(dialog);
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<bool> showCancelOrderConfirm(const QWidget* context)
{
    const AppLocalizations& l = l10n();
    return showWarningConfirm(context, WarningDialogKind::cancelOrder, l.cancelOrderConfirm(), l.cancelOrderDesc(),
        l.continueCancel(), l.confirmReturn());
}

} // namespace karvo

#include "moc_payment_dialogs.cpp"
