#include "ui/views/stream/stream_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStackedLayout>
#include <QWheelEvent>

#include "ui/theme/theme.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/scroll_to_end_box.h"

namespace karvo {

namespace {

// A click opens the row unless a part of it (a chip, a button) takes the press; Enter opens
// the current row. Chips light up under the pointer, so the row under it repaints as the
// pointer moves.
class RowListView : public CardListView
{
public:
    explicit RowListView(QWidget* parent)
        : CardListView(parent)
    {
        setHoverTracksPoint(true);
        setSpaceActivates(false);
        // The rows of a busy list repaint every second: filled by the view itself, they repaint
        // alone rather than with everything beneath them.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        connect(this, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
            if (onOpen)
                onOpen(index.row());
        });
    }
    std::function<void(int)> onOpen;
    StreamList::RowPress onPress;
    StreamList::RowWheel onWheel;
    std::function<QString(int)> rowText;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (rowText && event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
            QGuiApplication::clipboard()->setText(rowText(currentIndex().row()));
            event->accept();
            return;
        }
        CardListView::keyPressEvent(event);
    }

    // A sideways turn (or Shift with the wheel) over a part of a row that scrolls sideways moves
    // that part; the list itself only scrolls up and down.
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint angle = event->angleDelta();
        const int sideways = angle.x() != 0 ? angle.x() : (event->modifiers() & Qt::ShiftModifier) ? angle.y() : 0;
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (sideways != 0 && onWheel && index.isValid() && onWheel(index, visualRect(index), pos, -sideways / 2.0)) {
            viewport()->update(visualRect(index));
            event->accept();
            return;
        }
        CardListView::wheelEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        {
            // The page's own colour, so the list does not show as a panel of its own.
            const CommonScaffold* scaffold = CommonScaffold::of(this);
            QPainter painter(viewport());
            painter.fillRect(event->rect(), scaffold ? scaffold->backgroundColor() : colorScheme().surface);
        }
        CardListView::paintEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        _pressed = indexAt(event->position().toPoint());
        CardListView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        const QPersistentModelIndex index = indexAt(pos);
        const bool click = event->button() == Qt::LeftButton && index.isValid() && index == _pressed;
        _pressed = QPersistentModelIndex();
        CardListView::mouseReleaseEvent(event);
        if (!click)
            return;
        if (onPress && onPress(index, visualRect(index), pos))
            return;
        if (index.isValid() && onOpen)
            onOpen(index.row());
    }

private:
    QPersistentModelIndex _pressed;
};

} // namespace

StreamList::StreamList(
    StreamListModelBase* model, QAbstractItemDelegate* delegate, EmptyIllustration illustration, QWidget* parent)
    : QWidget(parent)
    , _model(model)
{
    auto* view = new RowListView(this);
    _view = view;
    _view->setModel(model);
    _view->setItemDelegate(delegate);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    _view->setMouseTracking(true);
    // Rows are as tall as their text at the view's width: lay them out again when it changes.
    _view->setResizeMode(QListView::Adjust);
    _view->viewport()->setAutoFillBackground(false);
    _view->setAttribute(Qt::WA_MacShowFocusRect, false);
    _view->verticalScrollBar()->setSingleStep(24);
    view->onOpen = [this](int row) { Q_EMIT activated(row); };

    _empty = new NullStatus(QString(), new IllustrationView(illustration), this);

    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_view);
    _stack->addWidget(_empty);

    _scrollBox = new ScrollToEndBox(
        _view, [this] { Q_EMIT followCancelled(); }, this);
    _scrollBox->setEndAtTop(true);

    connect(model, &QAbstractItemModel::modelReset, this, &StreamList::showRowsOrEmpty);
    connect(model, &QAbstractItemModel::rowsInserted, this, &StreamList::showRowsOrEmpty);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &StreamList::showRowsOrEmpty);
    showRowsOrEmpty();
}

bool StreamList::isEmptyShown() const
{
    return _stack->currentWidget() == _empty;
}

void StreamList::setEmptyLabel(const QString& label)
{
    _empty->setLabel(label);
}

void StreamList::setRowPress(RowPress press)
{
    static_cast<RowListView*>(_view)->onPress = std::move(press);
}

void StreamList::setRowWheel(RowWheel wheel)
{
    static_cast<RowListView*>(_view)->onWheel = std::move(wheel);
}

void StreamList::setRowText(std::function<QString(int row)> text)
{
    static_cast<RowListView*>(_view)->rowText = std::move(text);
}

void StreamList::setUniformRows(bool uniform)
{
    _view->setUniformItemSizes(uniform);
}

void StreamList::setFollowNewest(bool follow)
{
    _scrollBox->setEnable(follow);
}

bool StreamList::followNewest() const
{
    return _scrollBox->enable();
}

void StreamList::update(const std::function<void()>& updateModel)
{
    QScrollBar* bar = _view->verticalScrollBar();
    // The row at the top edge and how far it sits from it: put back after the update.
    QPersistentModelIndex anchor;
    int anchorTop = 0;
    if (!followNewest() && bar->value() > bar->minimum()) {
        anchor = _view->indexAt(QPoint(1, 1));
        if (anchor.isValid())
            anchorTop = _view->visualRect(anchor).top();
    }
    updateModel();
    if (anchor.isValid()) {
        const int moved = _view->visualRect(anchor).top() - anchorTop;
        if (moved != 0)
            bar->setValue(bar->value() + moved);
    }
}

void StreamList::showRowsOrEmpty()
{
    _stack->setCurrentWidget(_model->rowCount() > 0 ? static_cast<QWidget*>(_view) : _empty);
}

} // namespace karvo

#include "moc_stream_list.cpp"
