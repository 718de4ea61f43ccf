#include "ui/widgets/input_pages.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {

QLabel* plainText(const QString& text)
{
    return tileTitle(text);
}

} // namespace

// ---- InputPageBase --------------------------------------------------------------------------

InputPageBase::InputPageBase(QString title, QWidget* parent)
    : QWidget(parent)
    , _title(std::move(title))
    , _scaffold(new CommonScaffold(_title, nullptr))
    , _longPress(new QTimer(this))
{
    _longPress->setSingleShot(true);
    _longPress->setInterval(EffectGestureDetector::longPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (_pressedRow >= 0)
            startDrag(_pressedRow, _pressGlobal);
    });
    // The back action never closes the page by itself: a selection is cleared first.
    auto* scope = new CommonPopScope(_scaffold, [this](QWidget*) -> QCoro::Task<bool> {
        back();
        co_return false;
    });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scope);
    connect(&LocaleNotifier::instance(), &LocaleNotifier::changed, this, [this] { refresh(); });
}

InputPageBase::~InputPageBase() = default;

bool InputPageBase::back()
{
    if (clearSelection()) {
        refresh();
        return false;
    }
    popRoute(this, result());
    return true;
}

QList<QWidget*> InputPageBase::rows() const
{
    return _rows;
}

void InputPageBase::refresh()
{
    // Later, never inside the handler of a row or button that the rebuild replaces.
    if (_refreshPending)
        return;
    _refreshPending = true;
    QMetaObject::invokeMethod(
        this, [this] { refreshNow(); }, Qt::QueuedConnection);
}

void InputPageBase::refreshNow()
{
    _refreshPending = false;
    rebuildActions();
    rebuildBody();
}

void InputPageBase::rebuildActions()
{
    QList<QWidget*> actions;
    if (isSelecting()) {
        auto* remove = new IconButton(Icons::delete_, l10n().delete_(), [this] {
            deleteSelected();
            refresh();
        });
        remove->setProperty("variant", QStringLiteral("tonal"));
        applyMinIconButtonTheme(remove);
        actions << remove << actionGap(2);
    } else if (hasChanges()) {
        auto* resetButton = new IconButton(
            Icons::replay, l10n().reset(), [this] { runDetached(handleReset(), QStringLiteral("reset page")); });
        resetButton->setProperty("variant", QStringLiteral("tonal"));
        applyMinIconButtonTheme(resetButton);
        actions << resetButton << actionGap(2);
    }
    QPushButton* main = isSelecting() ? makeButton(l10n().selectAll(), QStringLiteral("filled"),
                            [this] {
                                selectAll();
                                refresh();
                            })
                                      : makeButton(l10n().add(), QStringLiteral("tonal"),
                                          [this] { runDetached(addOrEdit(std::nullopt), QStringLiteral("add item")); });
    applyMinFilledButtonTheme(main);
    actions << main << actionGap(8);
    _scaffold->setActions(actions);
}

void InputPageBase::rebuildBody()
{
    _rows.clear();
    const int n = itemCount();
    if (n == 0) {
        _scroll = nullptr;
        _column = nullptr;
        _scaffold->setBody(new NullStatus(l10n().noData(), new IllustrationView(EmptyIllustration::data)));
        return;
    }
    int scrollValue = _scroll ? _scroll->verticalScrollBar()->value() : 0;
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _column = new QWidget;
    _column->setAutoFillBackground(false);
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(16, 16, 16, 80);
    _columnLayout->setSpacing(0);
    for (int i = 0; i < n; ++i) {
        QWidget* row = buildRow(i, false);
        row->setProperty("inputRow", i);
        // Long press anywhere on the row picks it up.
        row->installEventFilter(this);
        for (QWidget* child : row->findChildren<QWidget*>())
            child->installEventFilter(this);
        _columnLayout->addWidget(row);
        _rows << row;
    }
    _columnLayout->addStretch(1);
    _scroll->setWidget(_column);
    _scaffold->setBody(_scroll);
    _scroll->verticalScrollBar()->setValue(scrollValue);
}

QCoro::Task<> InputPageBase::handleReset()
{
    auto alive = guard(this);
    // Each task is made in a statement of its own, never inside a co_await operand, so no
    // temporary of the call lives across the suspension.
    auto asking = globalState().showMessage(std::nullopt, l10n().resetPageChangesTip());
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!alive || confirmed != true)
        co_return;
    reset();
    refresh();
}

int InputPageBase::gapAt(int y) const
{
    // Counted over the rows as they were before the drag, the dragged one included.
    int gap = 0;
    for (QWidget* row : _rows) {
        const QRect r(row->mapTo(this, QPoint(0, 0)), row->size());
        if (y > r.center().y())
            ++gap;
    }
    return gap;
}

bool InputPageBase::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        QWidget* row = widget;
        while (row && !row->property("inputRow").isValid())
            row = row->parentWidget();
        if (!row)
            break;
        _pressedRow = row->property("inputRow").toInt();
        _pressGlobal = mouse->globalPosition().toPoint();
        _pressedWidget = widget;
        _longPress->start();
        break;
    }
    case QEvent::MouseMove: {
        if (_longPress->isActive()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->globalPosition().toPoint() - _pressGlobal).manhattanLength()
                > QApplication::startDragDistance())
                _longPress->stop();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _longPress->stop();
        _pressedRow = -1;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void InputPageBase::startDrag(int index, QPoint globalPos)
{
    if (index < 0 || index >= _rows.size() || !_column)
        return;
    // The pressed control lets go without acting: a release outside it is no click.
    if (_pressedWidget) {
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-10000, -10000), QPointF(-10000, -10000), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(_pressedWidget, &cancel);
    }
    _pressedRow = -1;
    _dragFrom = index;
    QWidget* row = _rows[index];
    // The copy under the pointer is the row in its decorator form.
    QWidget* decoratorRow = buildRow(index, true);
    decoratorRow->setFixedWidth(row->width());
    decoratorRow->resize(row->size());
    decoratorRow->setAttribute(Qt::WA_DontShowOnScreen);
    decoratorRow->show();
    const QPixmap picture = decoratorRow->grab();
    delete decoratorRow;
    _decorator = new CommonProxyDecorator(picture, this);
    const QPoint rowTop = row->mapTo(this, QPoint(0, 0));
    _grabOffset = mapFromGlobal(globalPos).y() - rowTop.y();
    _decorator->placeRow(rowTop);
    _decorator->show();
    _decorator->raise();
    _placeholder = new QWidget(_column);
    _placeholder->setFixedHeight(row->height());
    row->hide();
    _gap = -1;
    moveDrag(globalPos);
    grabMouse(Qt::ClosedHandCursor);
}

void InputPageBase::moveDrag(QPoint globalPos)
{
    if (_dragFrom < 0 || !_decorator)
        return;
    const QPoint local = mapFromGlobal(globalPos);
    _decorator->placeRow(QPoint(_decorator->rowTopLeft().x(), local.y() - _grabOffset));
    const int gap = gapAt(local.y() - _grabOffset + _rows[_dragFrom]->height() / 2);
    if (gap != _gap) {
        _gap = gap;
        // The others make room where the row would land.
        _columnLayout->removeWidget(_placeholder);
        int at = 0;
        for (int i = 0; i < gap && i < _rows.size(); ++i)
            at = _columnLayout->indexOf(_rows[i]) + 1;
        _columnLayout->insertWidget(at, _placeholder);
        _placeholder->show();
    }
    // Near the edges the list scrolls along.
    if (_scroll) {
        const QPoint inView = _scroll->viewport()->mapFromGlobal(globalPos);
        QScrollBar* bar = _scroll->verticalScrollBar();
        if (inView.y() < 24)
            bar->setValue(bar->value() - 12);
        else if (inView.y() > _scroll->viewport()->height() - 24)
            bar->setValue(bar->value() + 12);
    }
}

void InputPageBase::endDrag()
{
    releaseMouse();
    const int from = _dragFrom;
    const int gap = _gap;
    _dragFrom = -1;
    _gap = -1;
    delete _decorator;
    _decorator = nullptr;
    _placeholder->hide();
    _placeholder->deleteLater();
    _placeholder = nullptr;
    if (from >= 0 && gap >= 0)
        reorder(from, gap);
    refreshNow();
}

void InputPageBase::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragFrom >= 0)
        moveDrag(event->globalPosition().toPoint());
}

void InputPageBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (_dragFrom >= 0 && event->button() == Qt::LeftButton)
        endDrag();
}

// ---- ListInputPage --------------------------------------------------------------------------

ListInputPage::ListInputPage(QString title, QStringList items, TitleBuilder titleBuilder, QWidget* parent)
    : InputPageBase(std::move(title), parent)
    , _model(std::move(items))
    , _titleBuilder(titleBuilder ? std::move(titleBuilder) : TitleBuilder([](const QString& item) {
        return static_cast<QWidget*>(plainText(item));
    }))
{
    refreshNow();
}

std::optional<QString> ListInputPage::uniqueValidator(const QString& value, const std::optional<QString>& edited) const
{
    if (_model.clashes(value, edited))
        return l10n().existsTip(l10n().value());
    return std::nullopt;
}

void ListInputPage::toggleSelected(const QString& item)
{
    InputItemsModel<QString>& model = _model;
    model.toggleSelected(item);
    refresh();
}

QWidget* ListInputPage::buildRow(int index, bool isDecorator)
{
    const QString item = _model.items()[index];
    CommonSelectedInputListItem::Props props;
    props.isSelected = _model.isSelected(item);
    props.isSelecting = _model.isSelecting();
    props.title = _titleBuilder(item);
    props.isFirst = index == 0;
    props.isLast = index == int(_model.items().size()) - 1;
    props.isDecorator = isDecorator;
    props.onSelected = [this, item] { toggleSelected(item); };
    props.onPressed = [this, index] { runDetached(addOrEdit(index), QStringLiteral("edit item")); };
    return new CommonSelectedInputListItem(props);
}

QCoro::Task<> ListInputPage::addOrEdit(std::optional<int> index)
{
    auto alive = guard(this);
    const std::optional<QString> edited
        = index && *index < int(_model.items().size()) ? std::optional(_model.items()[*index]) : std::nullopt;
    Field field;
    field.label = l10n().value();
    field.value = edited.value_or(QString());
    field.validator
        = std::make_shared<const Field::Validator>([alive, edited](const QString& text) -> std::optional<QString> {
              return alive ? alive->uniqueValidator(text, edited) : std::nullopt;
          });
    auto dialog = showAddDialog(this, edited ? l10n().edit() : l10n().add(), std::move(field));
    const std::optional<QString> result = co_await std::move(dialog);
    if (!alive || !result)
        co_return;
    _model.addOrEdit(*result, edited);
    refresh();
}

void ListInputPage::selectAll()
{
    _model.selectAll();
}

void ListInputPage::deleteSelected()
{
    _model.deleteSelected();
}

void ListInputPage::reorder(int oldIndex, int newIndex)
{
    _model.reorder(oldIndex, newIndex);
}

// ---- MapInputPage ---------------------------------------------------------------------------

MapInputPage::MapInputPage(
    QString title, Map map, EntryBuilder titleBuilder, EntryBuilder subtitleBuilder, QWidget* parent)
    : InputPageBase(std::move(title), parent)
    , _model(std::move(map))
    , _titleBuilder(titleBuilder ? std::move(titleBuilder) : EntryBuilder([](const MapInputEntry& entry) {
        return static_cast<QWidget*>(plainText(entry.first));
    }))
    , _subtitleBuilder(subtitleBuilder ? std::move(subtitleBuilder) : EntryBuilder([](const MapInputEntry& entry) {
        return static_cast<QWidget*>(tileSubtitle(entry.second));
    }))
{
    refreshNow();
}

std::optional<QString> MapInputPage::uniqueValidator(const QString& key, const std::optional<QString>& editedKey) const
{
    if (_model.clashes(key, editedKey))
        return l10n().existsTip(l10n().key());
    return std::nullopt;
}

void MapInputPage::toggleSelected(const QString& key)
{
    _model.toggleSelected(key);
    refresh();
}

QWidget* MapInputPage::buildRow(int index, bool isDecorator)
{
    const MapInputEntry entry = _model.items()[index];
    CommonSelectedInputListItem::Props props;
    props.isSelected = _model.isSelected(entry);
    props.isSelecting = _model.isSelecting();
    props.title = _titleBuilder(entry);
    props.subtitle = _subtitleBuilder(entry);
    props.isFirst = index == 0;
    props.isLast = index == int(_model.items().size()) - 1;
    props.isDecorator = isDecorator;
    props.onSelected = [this, key = entry.first] { toggleSelected(key); };
    props.onPressed = [this, index] { runDetached(addOrEdit(index), QStringLiteral("edit entry")); };
    return new CommonSelectedInputListItem(props);
}

QCoro::Task<> MapInputPage::addOrEdit(std::optional<int> index)
{
    auto alive = guard(this);
    const std::optional<MapInputEntry> edited
        = index && *index < int(_model.items().size()) ? std::optional(_model.items()[*index]) : std::nullopt;
    const std::optional<QString> editedKey = edited ? std::optional(edited->first) : std::nullopt;
    Field keyField;
    keyField.label = l10n().key();
    keyField.value = edited ? edited->first : QString();
    keyField.validator
        = std::make_shared<const Field::Validator>([alive, editedKey](const QString& text) -> std::optional<QString> {
              return alive ? alive->uniqueValidator(text, editedKey) : std::nullopt;
          });
    Field valueField;
    valueField.label = l10n().value();
    valueField.value = edited ? edited->second : QString();
    auto dialog = showAddKeyValueDialog(
        this, edited ? l10n().edit() : l10n().add(), std::move(keyField), std::move(valueField));
    const auto result = co_await std::move(dialog);
    if (!alive || !result)
        co_return;
    _model.addOrEdit(*result, edited);
    refresh();
}

void MapInputPage::selectAll()
{
    _model.selectAll();
}

void MapInputPage::deleteSelected()
{
    _model.deleteSelected();
}

void MapInputPage::reorder(int oldIndex, int newIndex)
{
    _model.reorder(oldIndex, newIndex);
}

} // namespace karvo

#include "moc_input_pages.cpp"
