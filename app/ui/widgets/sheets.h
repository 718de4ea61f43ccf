#pragma once

// Secondary content in a form that suits the window: `showSheet` opens short panels as a
// bottom sheet in the mobile layout and as a side sheet (360 wide at most) otherwise;
// `showExtend` opens whole pages pushed on the navigator in the mobile layout (or when forced)
// and as a side sheet of a chosen width otherwise. Both resolve to the value the content is
// closed with (`popRoute(content, value)`), invalid when dismissed. `AdaptiveSheetScaffold`
// frames content so that it looks right in all three forms.
//
//     const QVariant picked = co_await showSheet(this, [](SheetType type) {
//         return new AdaptiveSheetScaffold(type, tr("Pick"), new PickerBody);
//     });

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/navigation/extend.h"

class QLabel;

namespace karvo {

class AnimationController;

struct SheetProps
{
    // The bottom sheet may take the window's full height.
    bool isScrollControlled = false;
};

QCoro::Task<QVariant> showSheet(const QWidget* context, SheetBuilder builder, SheetProps props = {});
// Makes `showExtend` (see extend.h) open side sheets outside the mobile layout; called once at
// start-up.
void installSheetPresenter();

// A side sheet over the window of `context`: slides in from the right edge over a dimmed and,
// with `blur`, blurred backdrop; a click on the backdrop or Escape closes it with nothing.
QCoro::Task<QVariant> showModalSideSheet(const QWidget* context, QWidget* content, double maxWidth, bool blur);
// A bottom sheet: slides up from the bottom edge, its top corners rounded.
QCoro::Task<QVariant> showModalBottomSheet(const QWidget* context, QWidget* content, SheetProps props);

// The sheet animation of the topmost open sheet of `window`, or null: for tests and the gallery.
AnimationController* sheetAnimation(const QWidget* window);

// The frame of content shown through the entry points: a title bar over the body. As a bottom
// sheet it adds a drag handle and rounded top corners and centres a title without actions; as
// a side sheet without actions it offers a close button instead of a back button.
class AdaptiveSheetScaffold : public QWidget
{
    Q_OBJECT

public:
    AdaptiveSheetScaffold(
        SheetType type, QString title, QWidget* body, QList<QWidget*> actions = {}, QWidget* parent = nullptr);

    SheetType type() const { return _type; }
    QWidget* body() const { return _body; }
    void setTitle(const QString& title);
    // The close button of a side sheet without actions, or the back button of a page.
    QWidget* leadingButton() const { return _leading; }
    QWidget* closeButton() const { return _close; }
    bool isTitleCentred() const { return _titleCentred; }

    // A bottom sheet is as tall as its content wants, scrolling body included.
    bool hasHeightForWidth() const override { return _type == SheetType::bottomSheet; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetType _type;
    QWidget* _body;
    QLabel* _title;
    QWidget* _leading = nullptr;
    QWidget* _close = nullptr;
    bool _titleCentred = false;
};

} // namespace karvo
