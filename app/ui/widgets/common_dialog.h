#pragma once

// The standard dialog frame: a title, a scrolling content area whose size follows the view, and
// the action buttons at the end. Shown with `showDialog` (ui/navigation/overlay.h).

#include <optional>

#include <QMargins>
#include <QSize>
#include <QWidget>

class QLabel;
class QScrollArea;
class QHBoxLayout;

namespace karvo {

// The content's width and its height limit in a view of `view`: (view width − 40) at most
// `maxWidth` (300 unless a dialog asks for more) wide, and at most min(view height − 40, 500) high.
QSize commonDialogContentLimits(QSize view, int maxWidth = 300);

class CommonDialog : public QWidget
{
    Q_OBJECT

public:
    // `child` and `actions` become the dialog's. Without a padding, Material's 24 at the sides.
    CommonDialog(const QString& title, QWidget* child, QList<QWidget*> actions = {},
        std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QWidget* child() const { return _child; }
    QScrollArea* scrollArea() const { return _scroll; }
    void setActions(QList<QWidget*> actions);
    // The content size for the current view size.
    QSize contentSize() const;
    // A dialog whose content is laid out for a wider box than the standard 300.
    void setContentMaxWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void applyLimits();

    QLabel* _title;
    QScrollArea* _scroll;
    QWidget* _child;
    QWidget* _actionsBox;
    QHBoxLayout* _actionsLayout;
    int _contentMaxWidth = 300;
};

} // namespace karvo
