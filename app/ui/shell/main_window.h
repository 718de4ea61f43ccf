#pragma once

#include <optional>

#include <QMainWindow>

namespace karvo {

class AppController;
class ProviderContainer;

// The main window of the application. Its size and place are saved as the user changes them
// and restored at the next start; closing it hides the application to the tray or ends it, by
// the user's setting; minimising it pauses drawing.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // From now on the window reports to the controller and keeps the window settings.
    void attach(AppController& controller, ProviderContainer& container);
    // Closes the window for good, as the last step of the exit.
    void closeForExit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void saveGeometry();

    AppController* _controller = nullptr;
    ProviderContainer* _container = nullptr;
    std::optional<bool> _autoLaunch;
    bool _restoring = false;
    bool _closingForExit = false;
};

} // namespace karvo
