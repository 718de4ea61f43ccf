#pragma once

// Full-screen editors of a list of unique texts (`ListInputPage`: DNS servers, domains, ranges)
// and of an ordered map with unique keys (`MapInputPage`: hosts, nameserver policy): add, edit,
// multi-select with select-all, delete the selection, reorder by dragging after a long press,
// and reset to the opening state. Neither writes anything: leaving hands the edited list or map
// back as the route's value (QStringList, or the map as a QVariant of MapInputPage::Map).

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/input_items_model.h"

class QScrollArea;
class QVBoxLayout;
class QTimer;

namespace karvo {

class CommonProxyDecorator;
class CommonScaffold;

// What the two pages share: the scaffold, the rows, the selection mode and the drag.
class InputPageBase : public QWidget
{
    Q_OBJECT

public:
    ~InputPageBase() override;

    // The back rule: a selection is cleared first; otherwise the page leaves with its value.
    // Answers whether the page left.
    bool back();

    // For tests: the rows shown, in order, and the gap a drag would drop into now.
    QList<QWidget*> rows() const;
    bool isDragging() const { return _dragFrom >= 0; }
    // The picked-up row under the pointer while a drag goes on.
    CommonProxyDecorator* dragDecorator() const { return _decorator; }

protected:
    InputPageBase(QString title, QWidget* parent);

    virtual int itemCount() const = 0;
    virtual bool isSelecting() const = 0;
    virtual bool hasChanges() const = 0;
    virtual QWidget* buildRow(int index, bool isDecorator) = 0;
    virtual QCoro::Task<> addOrEdit(std::optional<int> index) = 0;
    virtual void selectAll() = 0;
    virtual void deleteSelected() = 0;
    virtual void reorder(int oldIndex, int newIndex) = 0;
    virtual void reset() = 0;
    virtual bool clearSelection() = 0;
    virtual QVariant result() const = 0;

    // Rebuilds actions and rows after a change, once the current event is handled.
    void refresh();
    void refreshNow();
    QCoro::Task<> handleReset();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuildActions();
    void rebuildBody();
    void startDrag(int index, QPoint globalPos);
    void moveDrag(QPoint globalPos);
    void endDrag();
    int gapAt(int y) const;

    QString _title;
    CommonScaffold* _scaffold;
    QScrollArea* _scroll = nullptr;
    QWidget* _column = nullptr;
    QVBoxLayout* _columnLayout = nullptr;
    QList<QWidget*> _rows;
    QTimer* _longPress;
    int _pressedRow = -1;
    QPoint _pressGlobal;
    QPointer<QWidget> _pressedWidget;
    int _dragFrom = -1;
    int _gap = -1;
    CommonProxyDecorator* _decorator = nullptr;
    QWidget* _placeholder = nullptr;
    int _grabOffset = 0;
    bool _refreshPending = false;
};

class ListInputPage : public InputPageBase
{
    Q_OBJECT

public:
    using TitleBuilder = std::function<QWidget*(const QString& item)>;

    ListInputPage(QString title, QStringList items, TitleBuilder titleBuilder = {}, QWidget* parent = nullptr);

    const InputItemsModel<QString>& model() const { return _model; }
    // The validator of the value field: the existsTip message when the value is another item's.
    std::optional<QString> uniqueValidator(const QString& value, const std::optional<QString>& edited) const;

    // Model operations as the page's buttons run them (tests drive them).
    void toggleSelected(const QString& item);

protected:
    int itemCount() const override { return int(_model.items().size()); }
    bool isSelecting() const override { return _model.isSelecting(); }
    bool hasChanges() const override { return _model.hasChanges(); }
    QWidget* buildRow(int index, bool isDecorator) override;
    QCoro::Task<> addOrEdit(std::optional<int> index) override;
    void selectAll() override;
    void deleteSelected() override;
    void reorder(int oldIndex, int newIndex) override;
    void reset() override { _model.reset(); }
    bool clearSelection() override { return !_model.back(); }
    QVariant result() const override { return QVariant(QStringList(_model.items())); }

private:
    InputItemsModel<QString> _model;
    TitleBuilder _titleBuilder;
};

class MapInputPage : public InputPageBase
{
    Q_OBJECT

public:
    using Map = QList<MapInputEntry>;
    using EntryBuilder = std::function<QWidget*(const MapInputEntry& entry)>;

    MapInputPage(
        QString title, Map map, EntryBuilder titleBuilder, EntryBuilder subtitleBuilder, QWidget* parent = nullptr);

    const InputItemsModel<MapInputEntry>& model() const { return _model; }
    // The validator of the key field: the existsTip message when the key is another entry's.
    std::optional<QString> uniqueValidator(const QString& key, const std::optional<QString>& editedKey) const;
    void toggleSelected(const QString& key);

protected:
    int itemCount() const override { return int(_model.items().size()); }
    bool isSelecting() const override { return _model.isSelecting(); }
    bool hasChanges() const override { return _model.hasChanges(); }
    QWidget* buildRow(int index, bool isDecorator) override;
    QCoro::Task<> addOrEdit(std::optional<int> index) override;
    void selectAll() override;
    void deleteSelected() override;
    void reorder(int oldIndex, int newIndex) override;
    void reset() override { _model.reset(); }
    bool clearSelection() override { return !_model.back(); }
    QVariant result() const override { return QVariant::fromValue(_model.items()); }

private:
    InputItemsModel<MapInputEntry> _model;
    EntryBuilder _titleBuilder;
    EntryBuilder _subtitleBuilder;
};

} // namespace karvo

Q_DECLARE_METATYPE(karvo::MapInputPage::Map)
