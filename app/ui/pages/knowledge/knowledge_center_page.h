#pragma once

// The knowledge centre: the service's help articles in the interface language, in category
// sections exactly as the service orders them, each article with how long ago it changed.
// Pressing an article opens it in a side sheet (a page in the narrow layout).

#include <optional>

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

class LoadStateView;
class PageLoader;

// One row per category header and one per article, in the service's order.
class KnowledgeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        HeaderRole = Qt::UserRole + 1, // bool: a category header
        CategoryRole,
        CountRole,
        ItemRole, // KnowledgeItem
        LastInSectionRole,
    };

    using QAbstractListModel::QAbstractListModel;
    void setGroups(const QList<std::pair<QString, QList<KnowledgeItem>>>& groups);
    // The category names, in the order shown.
    QStringList categories() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row
    {
        bool header = false;
        int group = 0;
        int item = -1;
    };
    QList<std::pair<QString, QList<KnowledgeItem>>> _groups;
    QList<Row> _rows;
};

class KnowledgeRowDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The current time the rows measure from (tests fix it).
    void setNow(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }

private:
    std::function<qint64()> _nowMs;
};

class KnowledgeListView : public CardListView
{
    Q_OBJECT

public:
    explicit KnowledgeListView(QWidget* parent = nullptr);
    KnowledgeRowDelegate* rowDelegate() const { return _delegate; }

Q_SIGNALS:
    void itemActivated(const KnowledgeItem& item);

protected:
    Qt::CursorShape cursorAt(const QModelIndex& index, QPoint point) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void activate(const QModelIndex& index);

    KnowledgeRowDelegate* _delegate;
};

class KnowledgeCenterPage : public QWidget
{
    Q_OBJECT

public:
    // Without an app bar of its own when a frame around it has one (the account page's).
    explicit KnowledgeCenterPage(bool ownAppBar = true, QWidget* parent = nullptr);

    // Reloads the list; ends when the load has ended.
    QCoro::Task<> refresh() { return fetchKnowledgeList(); }
    QCoro::Task<> fetchKnowledgeList();
    // Opens one article.
    void navigateToDetail(const KnowledgeItem& item);

    const std::optional<KnowledgeListResponse>& answer() const { return _answer; }
    bool isLoading() const;
    std::optional<QString> errorText() const;
    LoadStateView* stateView() const { return _state; }
    KnowledgeListView* listView() const { return _list; }
    KnowledgeListModel* model() const { return _model; }

private:
    std::optional<KnowledgeListResponse> _answer;
    PageLoader* _loader;

    LoadStateView* _state;
    KnowledgeListModel* _model;
    KnowledgeListView* _list;
};

} // namespace karvo
