#include "ui/shell/main_window.h"

namespace karvo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Karvo"));
    resize(680, 580);
    setMinimumSize(380, 400);
}

} // namespace karvo
