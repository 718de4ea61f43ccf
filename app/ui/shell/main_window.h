#pragma once

#include <optional>

#include <QMainWindow>

#include "ui/widgets/context_ext.h"

namespace karvo {

class AppController;
class ProviderContainer;
class StatusQueue;

// The main window of the application. Its size and place are saved as the user changes them
// and restored at the next start; closing it hides the application to the tray or ends it, by
// the user's setting; minimising it pauses drawing. Status messages posted from anything
// inside it go to its status queue.
class MainWindow final : public QMainWindow, public StatusMessageTarget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // From now on the window reports to the controller and keeps the window settings.
    void attach(AppController& controller, ProviderContainer& container);
    // Closes the window for good, as the last step of the exit.
    void closeForExit();
    void setStatusQueue(StatusQueue* queue) { _statusQueue = queue; }
    void message(const QString& text, std::optional<MessageActionState> actionState) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void saveGeometry();
    // The layout (rail or bar) follows the window's real size from the first frame on.
    void reportViewSize();

    AppController* _controller = nullptr;
    ProviderContainer* _container = nullptr;
    StatusQueue* _statusQueue = nullptr; // cleared by its owner before it goes
    std::optional<bool> _autoLaunch;
    bool _restoring = false;
    bool _closingForExit = false;
};

} // namespace karvo
