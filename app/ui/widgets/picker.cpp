#include "ui/widgets/picker.h"

#include <memory>

#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

#include "common/file_ext.h"
#include "platform/app_path.h"

namespace karvo {

namespace {

QCoro::Task<std::optional<QString>> showFileDialog(Picker::Mode mode, QString directory, QString fileName)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), directory);
    if (mode == Picker::Mode::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(fileName);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    const QStringList files = dialog->selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

Picker::Picker(Dialog dialog, std::function<QString()> downloadDir)
    : _dialog(dialog ? std::move(dialog) : showFileDialog)
    , _downloadDir(downloadDir ? std::move(downloadDir) : [] { return appPath().downloadDirPath(); })
{ }

Picker& Picker::instance()
{
    static Picker instance;
    return instance;
}

QCoro::Task<std::optional<QString>> Picker::pickerFile()
{
    const auto dialog = _dialog;
    co_return co_await dialog(Mode::open, _downloadDir(), QString());
}

QCoro::Task<std::optional<QString>> Picker::savePath(QString fileName)
{
    const auto dialog = _dialog;
    co_return co_await dialog(Mode::save, _downloadDir(), std::move(fileName));
}

QCoro::Task<std::optional<QString>> Picker::saveFile(QString fileName, QByteArray bytes)
{
    const auto dialog = _dialog;
    const auto path = co_await dialog(Mode::save, _downloadDir(), fileName);
    if (path)
        safeWriteAsBytes(*path, bytes);
    co_return path;
}

QCoro::Task<std::optional<QString>> Picker::saveFileWithPath(QString fileName, QString path)
{
    if (!QFile::exists(path))
        safeWriteAsBytes(path, QByteArray());
    const auto dialog = _dialog;
    // The staged file goes whatever the dialog or the copy did.
    const auto removeStaged = qScopeGuard([path] { safeDelete(path); });
    std::optional<QString> chosen = co_await dialog(Mode::save, _downloadDir(), fileName);
    if (chosen && *chosen != path)
        safeCopy(path, *chosen);
    co_return chosen;
}

} // namespace karvo
