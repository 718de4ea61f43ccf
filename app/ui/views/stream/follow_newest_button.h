#pragma once

// The floating button of the live lists: while the newest rows are followed it offers to stop
// (a "block" sign), otherwise to go back to the newest; the change of icon turns and fades.

#include <functional>

#include <QAbstractButton>

#include "ui/widgets/transitions.h"

namespace karvo {

// A Material floating action button: 56 square, rounded 16, on the primary container.
class FabButton : public QAbstractButton
{
    Q_OBJECT

public:
    FabButton(char32_t icon, const QString& tooltip, QWidget* parent = nullptr);

    char32_t icon() const { return _icon; }
    QSize sizeHint() const override { return { 56, 56 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _icon;
};

class FollowNewestButton : public FadeRotationScaleBox
{
    Q_OBJECT

public:
    explicit FollowNewestButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    void setFollowing(bool following);
    bool following() const { return _following; }
    FabButton* button() const;

private:
    std::function<void()> _onPressed;
    bool _following = false;
    bool _built = false;
};

} // namespace karvo
