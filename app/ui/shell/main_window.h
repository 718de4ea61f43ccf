#pragma once

#include <QMainWindow>

namespace karvo {

// The main window of the application; pages are added to it as they are built.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace karvo
