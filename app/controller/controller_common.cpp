#include "controller/app_controller.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/debouncer.h"
#include "common/file_ext.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/sensitive_filter.h"
#include "common/task.h"
#include "controller/shell.h"
#include "core/core_controller.h"
#include "database/database.h"
#include "l10n/app_localizations.h"
#include "pipeline/task_library.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "platform/utils.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
// Whether `path` names an entry right inside `folder` (no "..", no deeper level). Links are not
// resolved: the entry itself is what counts.
bool isDirectChild(const QString& folder, const QString& path)
{
    const QString parent = QFileInfo(QDir::cleanPath(QDir(folder).absoluteFilePath(path))).absolutePath();
    return !folder.isEmpty() && QDir::cleanPath(QDir(folder).absolutePath()) == QDir::cleanPath(parent);
}
} // namespace

// ---- guarded runners -------------------------------------------------------------------------

QCoro::Task<bool> AppController::safeRun(std::function<QCoro::Task<>()> function, SafeRunOptions options)
{
    if (options.onStart)
        options.onStart();
    const auto alive = guard(this);
    std::exception_ptr failure;
    try {
        co_await function();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = errorText(failure);
        // C++ exceptions carry no stack trace; the part after ", " stays empty.
        commonPrint().log(
            options.title.value_or(QStringLiteral("null")) + QStringLiteral(" ===> ") + text + QStringLiteral(", "),
            LogLevel::warning);
        if (!alive)
            co_return false;
        if (options.silence)
            _state.showNotifier(text);
        else {
            std::optional<QString> title = l10n().tip();
            co_await _state.showMessage(std::move(title), text);
        }
    }
    if (!alive)
        co_return !failure;
    if (options.onEnd)
        options.onEnd();
    co_return !failure;
}

QCoro::Task<bool> AppController::loadingRun(
    std::function<QCoro::Task<>()> function, std::optional<LoadingTag> tag, bool silence, std::optional<QString> title)
{
    SafeRunOptions options;
    options.silence = silence;
    options.title = std::move(title);
    if (tag) {
        ProviderContainer* container = &ref();
        const LoadingTag loadingTag = *tag;
        options.onStart = [container, loadingTag] { container->app().loading(loadingTag).start(); };
        options.onEnd = [container, loadingTag] { container->app().loading(loadingTag).stop(); };
    }
    co_return co_await safeRun(std::move(function), std::move(options));
}

// ---- the one-second tasks ------------------------------------------------------------------

bool AppController::isTrafficWatched() const
{
    // The speeds and the run time are shown by the dashboard and, when the user asks for it, the
    // tray's title: with neither on screen the core is not asked every second.
    return ref().settings().appSetting.value().showTrayTitle
        || (isWindowShown() && ref().app().currentPageLabel.value() == PageLabel::dashboard);
}

void AppController::windowShown()
{
    _state.resumeUpdateTasks();
}

bool AppController::isWindowShown() const
{
    return _hooks.shell->window().isShown();
}

QCoro::Task<> AppController::updateTraffic()
{
    if (!isTrafficWatched())
        co_return;
    const auto alive = guard(this);
    const bool onlyProxy = ref().settings().appSetting.value().onlyStatisticsProxy;
    const Traffic traffic = co_await _core.getTraffic(onlyProxy);
    if (!alive)
        co_return;
    ref().app().traffics.addTraffic(traffic);
    // The totals are shown by the traffic card alone: the core is not asked for them while no
    // card is on screen.
    if (!ref().app().totalTraffic.isWatched())
        co_return;
    const Traffic total = co_await _core.getTotalTraffic(onlyProxy);
    if (!alive)
        co_return;
    ref().app().totalTraffic.setValue(total);
}

void AppController::updateRunTime()
{
    ref().app().runTime.setValue(_state.runTimeMs());
}

std::function<QCoro::Task<>()> AppController::updateTrafficTask()
{
    return [self = guard(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->updateTraffic();
    };
}

std::function<QCoro::Task<>()> AppController::updateRunTimeTask()
{
    return [self = guard(this)]() -> QCoro::Task<> {
        if (self)
            self->updateRunTime();
        co_return;
    };
}

void AppController::toPage(PageLabel pageLabel)
{
    ref().app().currentPageLabel.setValue(pageLabel);
}

// ---- store ---------------------------------------------------------------------------------

void AppController::savePreferencesDebounce()
{
    if (_cleared)
        return;
    _debouncer.call(FunctionTag::savePreferences, [self = guard(this)] {
        if (self && !self->_cleared)
            runDetached(self->savePreferences(), QStringLiteral("savePreferences"));
    });
}

QCoro::Task<> AppController::savePreferences()
{
    const Config document = config();
    const auto alive = guard(this);
    const bool saved = co_await preferences().saveConfig(document);
    if (!alive || !isBound())
        co_return;
    if (saved) {
        _storedConfig = document;
        co_return;
    }
    const std::optional<FileWriteError>& failure = preferences().lastWriteError();
    // A store that never loaded refuses every write; start-up has reported it already.
    if (!failure)
        co_return;
    _state.showNotifier(failure->message());
    if (!_storedConfig)
        co_return;
    restoreSettings(ref().settings(), *_storedConfig);
    // Putting the stored document back is no change to save.
    _debouncer.cancel(FunctionTag::savePreferences);
}

void AppController::flushPendingSave()
{
    if (_cleared || !_debouncer.isPending(FunctionTag::savePreferences) || !isBound())
        return;
    _debouncer.cancel(FunctionTag::savePreferences);
    runDetached(preferences().saveConfig(config()), QStringLiteral("savePreferences"));
}

QCoro::Task<> AppController::handleClear()
{
    // A save still waiting (or one asked for while clearing) would bring the document back.
    _cleared = true;
    _debouncer.cancel(FunctionTag::savePreferences);
    const auto alive = guard(this);
    co_await preferences().clearPreferences();
    commonPrint().log(QStringLiteral("clear preferences"));
    co_await database().close();
    if (!alive)
        co_return;
    _hooks.deletePath(appPath().databasePath());
    // Only the folder's own entries: the core removes a folder with what is inside it. A link is
    // removed itself, here, and never followed to what it points at.
    const QString profilesPath = appPath().profilesPath();
    const QFileInfoList entries
        = QDir(profilesPath)
              .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!isDirectChild(profilesPath, entry.absoluteFilePath()))
            continue;
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        co_await _core.deleteFile(entry.absoluteFilePath());
        if (!alive)
            co_return;
    }
    co_await preferences().clearPreferences();
    if (!alive)
        co_return;
    runDetached(handleExit(), QStringLiteral("handleExit"));
}

QCoro::Task<> AppController::shakingStore()
{
    const auto alive = guard(this);
    QList<qint64> profileIds;
    for (const Profile& profile : ref().database().profiles().value())
        profileIds.append(profile.id);
    QList<qint64> scriptIds;
    auto loadScripts = ref().database().scripts();
    const QList<Script> scripts = co_await std::move(loadScripts);
    for (const Script& script : scripts)
        scriptIds.append(script.id);
    VM2<QList<qint64>, QList<qint64>> ids { profileIds, scriptIds };
    const QStringList paths = co_await shakingProfileTask(std::move(ids));
    if (!alive || paths.isEmpty())
        co_return;
    // All at once; every deletion is tried before the first refusal is reported. Only entries
    // right inside the three folders qualify; a link is removed itself, never followed.
    const QStringList folders { appPath().profilesPath(), appPath().getProvidersRootPath(),
        appPath().scriptsDirPath() };
    std::vector<QCoro::Task<QString>> deletions;
    for (const QString& path : paths) {
        const bool inside = std::any_of(
            folders.begin(), folders.end(), [&path](const QString& folder) { return isDirectChild(folder, path); });
        if (!inside)
            continue;
        if (QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            continue;
        }
        deletions.push_back(_core.deleteFile(path));
    }
    std::optional<QString> firstError;
    for (QCoro::Task<QString>& deletion : deletions) {
        const QString message = co_await std::move(deletion);
        if (!message.isEmpty() && !firstError)
            firstError = message;
    }
    if (firstError)
        throw KarvoError(*firstError);
}

// ---- logs ----------------------------------------------------------------------------------

void AppController::addLog(const Log& log)
{
    // In place: watchers see it with the next notification of the list.
    FixedList<Log> logs = ref().app().logs.value();
    logs.add(log);
}

QCoro::Task<bool> AppController::exportLogs(
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickTarget)
{
    // The lines as they were when asked, masked as the log view shows them: an exported file
    // gets passed around, so it must not carry more than the screen did.
    QList<Log> logs = ref().app().logs.value().list();
    auto pick = pickTarget(logFile(clock()));
    const std::optional<QString> target = co_await std::move(pick);
    if (!target || target->isEmpty())
        co_return false;
    auto encode = runInWorker(
        [](QList<Log> input) {
            for (Log& log : input)
                log.payload = filterSensitiveDomains(log.payload);
            return encodeLogs(input);
        },
        std::move(logs));
    const QString text = co_await std::move(encode);
    // Straight to the chosen place, through a file beside it that replaces it only when
    // complete: no copy of the logs is left anywhere else, and a failure throws.
    safeWriteAsString(*target, text);
    co_return true;
}

} // namespace karvo
