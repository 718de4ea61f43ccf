#pragma once

// The notice centre's list: one painted card per notice (title bar with the date, an optional
// picture, and a body that opens on demand), drawn by a delegate; bodies are rich-text
// documents made when a card first opens.

#include <optional>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "service/notice.h"
#include "ui/pages/kit/notice_text.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

class NoticeDocument;

class NoticeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        TitleRole = Qt::UserRole + 1,
        ContentRole,
        ImageRole,
        CreatedAtRole,
        ExpandedRole,
    };

    explicit NoticeListModel(QObject* parent = nullptr);
    ~NoticeListModel() override;

    // New notices; every card is collapsed.
    void setNotices(QList<Notice> notices);
    const QList<Notice>& notices() const;

    bool isExpanded(int row) const;
    void toggleExpanded(int row);
    // The rendered body of a card (made on first use).
    NoticeDocument* body(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // A card changed height (opened, closed, a picture arrived).
    void cardResized(int row);

private:
    QList<Notice> _notices;
    QList<bool> _expanded;
    mutable QHash<int, NoticeDocument*> _bodies;
};

class NoticeCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    // Parts of a card in a row's rectangle.
    struct Layout
    {
        QRect card;
        QRect titleBar;
        QRect picture;
        QRect hint; // collapsed with a body: "Click to view details"
        QRect body; // expanded: the box around the rendered text
        QRect text; // expanded: where the document is drawn
    };

    explicit NoticeCardDelegate(QListView* view);

    Layout layoutFor(const QModelIndex& index, const QRect& rect) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void toggleRequested(int row);
    void linkPressed(const QUrl& url, bool opened);

protected:
    int hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const override;
    bool zoneClicked(const QStyleOptionViewItem& option, const QModelIndex& index, int zone, QPoint point) override;

private:
    enum Zone { toggleZone = 1, linkZone };
    int horizontalInset() const;

    // The link under `point` in an expanded card's text, or empty.
    QString linkAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;

    QListView* _view;
};

class NoticeListView : public CardListView
{
    Q_OBJECT

public:
    explicit NoticeListView(QWidget* parent = nullptr);
    void setNoticeModel(NoticeListModel* model);
    NoticeCardDelegate* cardDelegate() const { return _delegate; }

protected:
    Qt::CursorShape cursorAt(const QModelIndex& index, QPoint point) const override;

private:
    NoticeCardDelegate* _delegate;
    NoticeListModel* _model = nullptr;
};

} // namespace karvo
