#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace karvo {

// Open and save dialogs, starting in the downloads folder.
class Picker
{
public:
    enum class Mode
    {
        open,
        save
    };
    // Shows the dialog and gives the chosen path, or none when cancelled.
    using Dialog = std::function<QCoro::Task<std::optional<QString>>(Mode mode, QString directory, QString fileName)>;

    // The default dialog is the platform's file dialog, shown without blocking.
    explicit Picker(Dialog dialog = {}, std::function<QString()> downloadDir = {});
    static Picker& instance();

    QCoro::Task<std::optional<QString>> pickerFile();
    // Only asks where to save (proposing `fileName`); the caller writes.
    QCoro::Task<std::optional<QString>> savePath(QString fileName);
    // Writes the bytes to the chosen path.
    QCoro::Task<std::optional<QString>> saveFile(QString fileName, QByteArray bytes);
    // Copies the temporary file at `path` to the chosen path; the temporary file is removed
    // whatever the user chose.
    QCoro::Task<std::optional<QString>> saveFileWithPath(QString fileName, QString path);

private:
    Dialog _dialog;
    std::function<QString()> _downloadDir;
};

inline Picker& picker()
{
    return Picker::instance();
}

} // namespace karvo
