#pragma once

// A shadow a widget casts on what lies behind it. A widget cannot paint outside its own
// rectangle, so the shadow is painted on its parent, under the parent's children, at the
// widget's place: the widget keeps its size and its neighbours their places.

#include <QObject>
#include <QPointer>
#include <QRect>

#include "ui/theme/tints.h"

class QWidget;

namespace karvo {

struct CastShadowLook
{
    double radius = 0;
    // The shadow colour's opacity per theme.
    Tint elevation;
    double blur = 8;
    // Downwards; negative casts it upwards.
    double offsetY = 2;
};

class CastShadow : public QObject
{
    Q_OBJECT

public:
    // Owned by `widget`; follows it to a new parent.
    CastShadow(QWidget* widget, CastShadowLook look);

    const CastShadowLook& look() const { return _look; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParent();

    QWidget* _widget;
    QPointer<QWidget> _parent;
    // Where the shadow was last painted on the parent.
    QRect _shadowed;
    CastShadowLook _look;
};

} // namespace karvo
