#pragma once

// The round check box of selectable rows and the radio mark of option rows.

#include <functional>
#include <optional>

#include <QAbstractButton>

namespace karvo {

class CommonCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    // Without `onChanged` the box is shown disabled.
    CommonCheckBox(std::optional<bool> value, std::function<void(std::optional<bool>)> onChanged, bool isCircle = true,
        QWidget* parent = nullptr);

    void setValue(std::optional<bool> value);
    std::optional<bool> value() const { return _value; }
    void setOnChanged(std::function<void(std::optional<bool>)> onChanged);

    QSize sizeHint() const override { return { 24, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    std::optional<bool> _value;
    std::function<void(std::optional<bool>)> _onChanged;
    bool _isCircle;
};

// A radio button's mark: a ring, with a dot while selected.
class RadioMark : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RadioMark(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace karvo
