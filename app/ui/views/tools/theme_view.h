#pragma once

// The theme page: theme mode, primary colour with the user's palette and scheme variant, pure
// black and text scale. Every edit is written at once to the theme section; the application's
// theme follows it live.

#include <optional>

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QSlider;

namespace karvo {

class AppController;
class ColorSchemeBox;
class CommonCard;
struct ThemeProps;
template <typename T> class Holder;

class ThemeView : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeView(AppController& controller, QWidget* parent = nullptr);
};

// The primary-colour section: the palette as a grid of swatches, with a delete mode entered by a
// long press on a colour.
class PrimaryColorItem : public QWidget
{
    Q_OBJECT

public:
    PrimaryColorItem(AppController& controller, QWidget* parent = nullptr);

    std::optional<qint64> deleteTarget() const { return _deleteTarget; }
    bool isDeleteMode() const { return _deleteTarget.has_value(); }
    void enterDeleteMode(qint64 color);
    void leaveDeleteMode();
    // The swatches in order: the system colour first, then the palette.
    QList<ColorSchemeBox*> swatches() const { return _swatches; }
    QWidget* addButton() const { return _add; }
    QWidget* resetButton() const { return _reset; }
    QWidget* variantButton() const { return _variant; }

    QCoro::Task<> handleAdd();
    QCoro::Task<> handleDel();
    QCoro::Task<> handleReset();
    QCoro::Task<> handleChangeSchemeVariant();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The Delete key on a focused colour is the long press of the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeCells();
    void select(std::optional<qint64> color);
    Holder<ThemeProps>& holder() const;

    AppController& _controller;
    std::optional<qint64> _deleteTarget;
    bool _suppressTap = false;
    QWidget* _headerSlot;
    QWidget* _grid;
    QList<QWidget*> _cells;
    QList<ColorSchemeBox*> _swatches;
    QWidget* _add = nullptr;
    QWidget* _reset = nullptr;
    QWidget* _variant = nullptr;
};

// The palette dialog's answer: the colour on the wheel (opaque ARGB; black when nothing was
// picked), none when cancelled.
QCoro::Task<std::optional<qint64>> showPaletteDialog(const QWidget* context);

// The text-scale slider: 0.8 to 1.4 without steps, Material's thick track with a bar thumb.
class ScaleSlider : public QWidget
{
    Q_OBJECT

public:
    explicit ScaleSlider(QWidget* parent = nullptr);

    double value() const { return _value; }
    void setValue(double value);
    static constexpr double minimum = 0.8;
    static constexpr double maximum = 1.4;
    QSize sizeHint() const override { return { 200, 44 }; }
    QSize minimumSizeHint() const override { return { 80, 44 }; }

Q_SIGNALS:
    // A move by the user (not by setValue).
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void moveTo(double x);
    double trackLeft() const;
    double trackWidth() const;

    double _value = 1.0;
    bool _dragging = false;
};

} // namespace karvo
