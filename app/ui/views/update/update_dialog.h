#pragma once

// The offer of a new version: what it brings, its version and platform, and the choice to
// download it. Shown by the update check; it closes its route with true (download) or false
// (cancel).

#include <QWidget>

class QLabel;
class QPushButton;

namespace karvo {

class IconView;

class UpdateDialog final : public QWidget
{
    Q_OBJECT

public:
    UpdateDialog(const QString& body, const QString& platform, const QString& version, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QWidget* _header = nullptr;
    QWidget* _iconBox = nullptr;
    IconView* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QLabel* _body = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _download = nullptr;
};

} // namespace karvo
