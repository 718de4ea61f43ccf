#pragma once

// The small pieces that float over the dashboard's map: the core-status pill, the round
// buttons, and the chips with the connection time and the live speed.

#include <optional>

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include "enum/enum.h"
#include "ui/widgets/layer_backdrop.h"

class QLabel;

namespace karvo {

class CircularProgressIndicator;

class FadeScaleBox;

// Overlay fills: the pill and the round buttons over the highest surface container, the chips
// over the high one; a little see-through so the map shows.
QColor overlayFill();
QColor overlayChipFill();

// The button inside the pill: a round check while connected, a spinner with "Connecting..."
// while connecting, "Disconnected" on the error colour otherwise.
class CoreStatusButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CoreStatusButton(CoreStatus status, QWidget* parent = nullptr);
    CoreStatus status() const { return _status; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label() const;

    CoreStatus _status;
    // While connecting: the spinner in the icon's place.
    CircularProgressIndicator* _spinner = nullptr;
};

// The rounded pill at the top left: the status button and the application version.
class CoreStatusPill : public QWidget
{
    Q_OBJECT

public:
    explicit CoreStatusPill(QWidget* parent = nullptr);
    void setStatus(CoreStatus status);
    void setVersion(const QString& version);
    CoreStatusButton* button() const;
    QString versionText() const;

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    FadeScaleBox* _box;
    QLabel* _version;
    std::optional<CoreStatus> _status;
};

// A 36-pixel round button over the map.
class OverlayIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    OverlayIconButton(char32_t icon, QWidget* parent = nullptr);
    char32_t icon() const { return _icon; }
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t _icon;
};

// A chip of one or more icon-and-text parts, each text cut at 72 pixels. It is opaque: it
// keeps a picture of what lies beneath it with its own shadow and body drawn over it, so that a
// new text (the connection time, once a second) repaints only that text, not the map under it.
class OverlayChip : public QWidget
{
    Q_OBJECT

public:
    struct Part
    {
        char32_t icon = 0;
        QColor color;
        QString text;

        bool operator==(const Part&) const = default;
    };

    // Room kept around the chip for its soft shadow.
    static constexpr int shadowMargin = 5;

    explicit OverlayChip(QWidget* parent = nullptr);
    void setParts(const QList<Part>& parts);
    const QList<Part>& parts() const { return _parts; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    int textWidth(const QString& text) const;
    QRectF body() const;
    // Where one part (its icon and text) is drawn.
    QRectF partBox(const QList<Part>& parts, qsizetype index) const;
    void paintFrame();

    QList<Part> _parts;
    LayerBackdrop _backdrop;
    // The backdrop with the chip's shadow and body over it.
    QPixmap _frame;
};

} // namespace karvo
