#include "ui/pages/invite/invite_qr_dialog.h"

#include <memory>
#include <optional>

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "service/config_service.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/qr_code.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Saves the QR picture of `frame` through the file picker, then closes `dialog` and says how
// it went.
QCoro::Task<> saveQrPicture(QPointer<QWidget> page, Picker& picker, ActionRunner* saving, QPointer<QWidget> frame,
    QPointer<QWidget> dialog, QString code)
{
    QByteArray png;
    if (frame) {
        QImage image(frame->size() * 3, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(3.0);
        image.fill(Qt::transparent);
        frame->render(&image);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (png.isEmpty() || !dialog)
        co_return;
    const AppLocalizations& l = l10n();
    auto error = std::make_shared<QString>();
    auto saved = saving->run(picker.saveFile(inviteQrFileName(code), png),
        ActionFailure::inPlace(
            [](const QString& message) { return message; }, [error](const QString& text) { *error = text; }));
    const std::optional<std::optional<QString>> path = co_await std::move(saved);
    if (!page || !dialog)
        co_return;
    popRoute(dialog);
    if (!path) {
        showSnackBar(page, l.save() + l.qrSaveFailedSuffix() + u": "_s + *error);
        co_return;
    }
    // A cancelled save dialog reads as a failure.
    showSnackBar(page, l.save() + (*path ? l.qrSaveSucceededSuffix() : l.qrSaveFailedSuffix()));
}

} // namespace

QCoro::Task<> showInviteQrDialog(QWidget* page, Picker& picker, ActionRunner* saving, QString code)
{
    const AppLocalizations& l = l10n();
    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    const QString link = generateInviteLink(
        code, config ? std::optional(config->inviteLink) : std::nullopt, selectedServiceBaseUrl().value_or(QString()));
    const bool dark = theme().isDark();

    // The picture: a 232-point box with the code, saved at three times its size.
    auto* frame = new SurfaceBox(
        [dark](const ColorScheme& s) { return dark ? s.surfaceContainerHighest : fixedColors::white; }, 12);
    frame->setBorder(colorRole(&ColorScheme::outline, 0.2));
    frame->setFixedSize(232, 232);
    frame->setObjectName(u"inviteQrFrame"_s);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(16, 16, 16, 16);
    auto* qr = new QrCodeView(link);
    qr->setObjectName(u"inviteQr"_s);
    qr->setColors(dark ? fixedColors::white : fixedColors::black,
        dark ? colorScheme().surfaceContainerHighest : fixedColors::white);
    frameLayout->addWidget(qr);
    auto* hint = new ThemedLabel(
        l.scanQrCodeOrSaveImage(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* content = new QWidget;
    content->setFixedWidth(300);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    column->addWidget(hint);

    auto* cancel = makeButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* save = makeButton(l.save(), u"filled"_s, {}, Icons::save);
    save->setObjectName(u"saveQr"_s);
    save->setEnabled(qr->isValid());
    auto* dialog = new CommonDialog(l.qrcode(), content, { cancel, save });
    dialog->setObjectName(u"inviteQrDialog"_s);
    // The dialog stays while the picture is saved, and closes before the outcome is told.
    QObject::connect(save, &QPushButton::clicked, content,
        [page = QPointer<QWidget>(page), &picker, saving, frame, content, save, code] {
            save->setEnabled(false);
            runDetached(saveQrPicture(page, picker, saving, frame, content, code), u"invite qr save"_s);
        });
    auto shown = showDialog(page, dialog);
    co_await std::move(shown);
}

} // namespace karvo
