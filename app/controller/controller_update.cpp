#include "controller/app_controller.h"

#include <QUrl>

#include "common/guard.h"
#include "common/print.h"
#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "platform/link_policy.h"
#include "platform/request.h"
#include "providers/provider_container.h"
#include "service/api_service.h"

namespace karvo {

namespace {
constexpr std::chrono::milliseconds snackBarDuration { 3000 };

// A key's text form; a missing or null key is absent.
std::optional<QString> updateText(const QVariantMap& data, const QString& key)
{
    const auto it = data.constFind(key);
    if (it == data.cend() || it->isNull() || !it->isValid())
        return std::nullopt;
    return it->toString();
}
} // namespace

QCoro::Task<std::optional<QVariantMap>> checkServiceForUpdate(ApiService& api)
{
    // The service client reads the manifest for this machine; the download service weighs it
    // against the running version.
    const std::optional<UpdateInfo> update = co_await api.checkAppUpdate();
    if (!update)
        co_return std::nullopt;
    co_return request().checkForUpdate({ update->version, update->body, update->downloadUrl, std::nullopt });
}

QCoro::Task<> AppController::autoCheckUpdate()
{
    if (!ref().settings().appSetting.value().autoCheckUpdate)
        co_return;
    const auto alive = guard(this);
    std::optional<QVariantMap> data;
    try {
        data = co_await _hooks.checkForUpdate();
    } catch (...) {
        // At start-up a check that could not be made is only logged.
        commonPrint().log(
            QStringLiteral("update check failed: ") + errorText(std::current_exception()), LogLevel::warning);
        co_return;
    }
    if (!alive)
        co_return;
    co_await checkUpdateResultHandle(std::move(data), false);
}

QCoro::Task<> AppController::checkUpdateResultHandle(std::optional<QVariantMap> data, bool isUser)
{
    if (!data) {
        if (isUser) {
            std::optional<QString> title = l10n().checkUpdate();
            QString message = l10n().checkUpdateError();
            co_await _state.showMessage(std::move(title), std::move(message));
        }
        co_return;
    }
    const auto alive = guard(this);
    std::exception_ptr failure;
    try {
        const QString version = updateText(*data, QStringLiteral("version")).value_or(l10n().newVersion());
        const QString body = updateText(*data, QStringLiteral("body")).value_or(l10n().newVersionAvailable());
        const QString runtime = _hooks.runtimeVersion();
        const bool isAppleSilicon
            = runtime.contains(QStringLiteral("arm64")) || runtime.contains(QStringLiteral("aarch64"));
        std::optional<QString> link;
        QString platform;
        if (isAppleSilicon) {
            link = updateText(*data, QStringLiteral("download_url"));
            platform = QStringLiteral("macOS (Apple Silicon)");
        } else {
            link = updateText(*data, QStringLiteral("download_url_amd"));
            if (!link)
                link = updateText(*data, QStringLiteral("download_url"));
            platform = QStringLiteral("macOS (Intel)");
        }
        const std::optional<bool> chosen = co_await _showUpdateDialog(body, platform, version);
        if (!alive)
            co_return;
        if (chosen == true) {
            WindowShell& window = _hooks.shell->window();
            if (!link || link->isEmpty()) {
                window.showSnackBar(l10n().updateApiNoDownloadLink(platform), snackBarDuration);
            } else {
                // The manifest is outside input: only a web address reaches the desktop.
                const QUrl url = allowedLink(*link);
                UrlLauncher& launcher = _hooks.shell->urlLauncher();
                if (!url.isValid()) {
                    commonPrint().log(QStringLiteral("refused an update link with scheme ") + QUrl(*link).scheme(),
                        LogLevel::warning);
                    window.showSnackBar(l10n().linkNotOpened(), snackBarDuration);
                } else if (!launcher.canLaunch(url) || !launcher.launch(url)) {
                    window.showSnackBar(l10n().unableToOpenLink(), snackBarDuration);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!isUser || !alive) {
        // Nobody asked for this check: the failure goes to the log only.
        commonPrint().log(QStringLiteral("处理更新信息失败: ") + errorText(failure), LogLevel::warning);
        co_return;
    }
    QString message = l10n().processUpdateInfoFailed(errorText(failure));
    std::optional<QString> title = l10n().checkUpdate();
    co_await _state.showMessage(std::move(title), std::move(message));
}

QCoro::Task<std::optional<bool>> AppController::_showUpdateDialog(QString body, QString platform, QString version)
{
    const Shell::UpdateDialogBuilder& builder = _hooks.shell->updateDialog();
    if (!builder) {
        commonPrint().log(QStringLiteral("update dialog unavailable: ") + version, LogLevel::warning);
        co_return std::nullopt;
    }
    AppMessages::ChildBuilder child = builder(body, platform, version);
    const QVariant result = co_await _state.showCommonDialog(std::move(child));
    if (result.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return result.toBool();
}

} // namespace karvo
