#include "ui/pages/knowledge/knowledge_center_page.h"

#include <cmath>

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/extend.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/knowledge/knowledge_detail_page.h"
#include "ui/pages/knowledge/knowledge_format.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int sectionGap = 12;
constexpr int sectionRadius = 12;
constexpr int listInset = 12;

QFont headerFont()
{
    return fontRole(&TextTheme::titleMedium, QFont::DemiBold)(textTheme());
}

QFont badgeFont()
{
    return fontRole(&TextTheme::bodySmall, QFont::DemiBold)(textTheme());
}

QFont articleFont()
{
    return fontRole(&TextTheme::bodyLarge, QFont::Medium)(textTheme());
}

QFont timeFont()
{
    return fontRole(&TextTheme::bodySmall, std::nullopt, 11)(textTheme());
}

int lineHeight(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

int headerHeight()
{
    return 12 + std::max(20, std::max(lineHeight(headerFont()), lineHeight(badgeFont()) + 8)) + 12;
}

int articleHeight(const KnowledgeItem& item)
{
    int text = lineHeight(articleFont());
    if (item.updatedAt)
        text += 4 + std::max(12, lineHeight(timeFont()));
    return 10 + std::max(30, text) + 10;
}

} // namespace

// ---- model ---------------------------------------------------------------------------------

void KnowledgeListModel::setGroups(const QList<std::pair<QString, QList<KnowledgeItem>>>& groups)
{
    beginResetModel();
    _groups = groups;
    _rows.clear();
    for (int g = 0; g < _groups.size(); ++g) {
        _rows.append({ true, g, -1 });
        for (int i = 0; i < _groups[g].second.size(); ++i)
            _rows.append({ false, g, i });
    }
    endResetModel();
}

QStringList KnowledgeListModel::categories() const
{
    QStringList names;
    for (const auto& group : _groups)
        names.append(group.first);
    return names;
}

int KnowledgeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant KnowledgeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row& row = _rows[index.row()];
    const auto& group = _groups[row.group];
    switch (role) {
    case HeaderRole:
        return row.header;
    case Qt::DisplayRole:
        return row.header ? group.first : group.second[row.item].title;
    case CategoryRole:
        return group.first;
    case CountRole:
        return int(group.second.size());
    case ItemRole:
        return row.header ? QVariant() : QVariant::fromValue(group.second[row.item]);
    case LastInSectionRole:
        return row.header ? group.second.isEmpty() : row.item == group.second.size() - 1;
    default:
        return {};
    }
}

// ---- rows ----------------------------------------------------------------------------------

QSize KnowledgeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool header = index.data(KnowledgeListModel::HeaderRole).toBool();
    const bool last = index.data(KnowledgeListModel::LastInSectionRole).toBool();
    int height
        = header ? headerHeight() : articleHeight(index.data(KnowledgeListModel::ItemRole).value<KnowledgeItem>());
    if (index.row() == 0)
        height += listInset;
    if (last)
        height += index.row() == index.model()->rowCount() - 1 ? listInset : sectionGap;
    return { option.rect.width(), height };
}

void KnowledgeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = colorScheme();
    const bool dark = theme().isDark();
    const CardLook card = raisedCardLook(scheme);
    const bool header = index.data(KnowledgeListModel::HeaderRole).toBool();
    const bool last = index.data(KnowledgeListModel::LastInSectionRole).toBool();
    const Qt::LayoutDirection direction = option.direction;
    QRect row = option.rect.adjusted(listInset, index.row() == 0 ? listInset : 0, -listInset, 0);
    const KnowledgeItem item
        = header ? KnowledgeItem {} : index.data(KnowledgeListModel::ItemRole).value<KnowledgeItem>();
    row.setHeight(header ? headerHeight() : articleHeight(item));

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The section is one rounded box; each row draws its own slice of it.
    const QRectF slice
        = QRectF(row).adjusted(0.5, header ? 0.5 : -sectionRadius * 2, -0.5, last ? -0.5 : sectionRadius * 2);
    QPainterPath box;
    box.addRoundedRect(slice, sectionRadius, sectionRadius);
    painter->setClipRect(row.adjusted(-1, 0, 1, 0));
    if (header || last) {
        // Each section's shadow, once at its bottom.
        if (last) {
            painter->setClipRect(row.adjusted(-2, 0, 2, 4));
            paintDropShadow(*painter, slice, sectionRadius, card.shadow);
            painter->setClipRect(row.adjusted(-1, 0, 1, 0));
        }
    }
    painter->fillPath(box, card.fill);
    if (header) {
        QPainterPath top;
        top.addRoundedRect(slice.adjusted(0, 0, 0, last ? 0 : sectionRadius), sectionRadius, sectionRadius);
        painter->fillPath(top, tinted(scheme.primaryContainer, tints::containerWash, dark));
    } else {
        paintStateLayer(*painter, box, scheme.onSurface, rowState(option, index).widgetState());
        painter->fillRect(
            QRectF(row.left() + 1, row.top(), row.width() - 2, 1), withOpacity(scheme.outlineVariant, 0.1));
    }
    painter->setPen(QPen(card.border, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(box);
    painter->setClipping(false);

    if (header) {
        const QRect inner = row.adjusted(12, 12, -12, -12);
        paintIcon(
            *painter, QRect(inner.left(), inner.center().y() - 10, 20, 20), Icons::category, scheme.primary, direction);
        const QString count = QString::number(index.data(KnowledgeListModel::CountRole).toInt());
        const int badgeWidth = int(std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(count))) + 16;
        const int badgeHeight = lineHeight(badgeFont()) + 8;
        const QRect badge(
            inner.right() - badgeWidth + 1, inner.center().y() - badgeHeight / 2, badgeWidth, badgeHeight);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badge), 12, 12);
        painter->fillPath(pill, withOpacity(scheme.primary, 0.2));
        painter->setFont(badgeFont());
        painter->setPen(scheme.primary);
        painter->drawText(badge, Qt::AlignCenter, count);
        const QRect title(inner.left() + 28, inner.top(), badge.left() - 8 - inner.left() - 28, inner.height());
        painter->setFont(headerFont());
        painter->setPen(scheme.onPrimaryContainer);
        const QString name = index.data(KnowledgeListModel::CategoryRole).toString();
        painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(headerFont()).elidedText(name, Qt::ElideRight, title.width()));
    } else {
        const QRect inner = row.adjusted(16, 10, -16, -10);
        const QRect iconBox(inner.left(), inner.center().y() - 15, 30, 30);
        QPainterPath iconShape;
        iconShape.addRoundedRect(QRectF(iconBox), 6, 6);
        painter->fillPath(iconShape, tinted(scheme.secondaryContainer, tints::containerWash, dark));
        paintIcon(*painter, iconBox.adjusted(6, 6, -6, -6), Icons::article, scheme.onSecondaryContainer, direction);
        const QRect chevron(inner.right() - 19, inner.center().y() - 10, 20, 20);
        paintIcon(*painter, chevron, Icons::chevronRight, scheme.onSurfaceVariant, direction);
        const int textLeft = iconBox.right() + 13;
        const int textWidth = chevron.left() - 8 - textLeft;
        int textHeight = lineHeight(articleFont());
        if (item.updatedAt)
            textHeight += 4 + std::max(12, lineHeight(timeFont()));
        int y = inner.center().y() - textHeight / 2;
        painter->setFont(articleFont());
        painter->setPen(scheme.onSurface);
        painter->drawText(QRect(textLeft, y, textWidth, lineHeight(articleFont())), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(articleFont()).elidedText(item.title, Qt::ElideRight, textWidth));
        if (item.updatedAt) {
            y += lineHeight(articleFont()) + 4;
            const int timeHeight = std::max(12, lineHeight(timeFont()));
            paintIcon(*painter, QRect(textLeft, y + (timeHeight - 12) / 2, 12, 12), Icons::schedule,
                scheme.onSurfaceVariant, direction);
            const qint64 now = _nowMs ? _nowMs() : QDateTime::currentMSecsSinceEpoch();
            painter->setFont(timeFont());
            painter->setPen(scheme.onSurfaceVariant);
            painter->drawText(QRect(textLeft + 16, y, textWidth - 16, timeHeight), Qt::AlignVCenter | Qt::AlignLeft,
                knowledgeTimeText(*item.updatedAt, now));
        }
    }
    painter->restore();
}

// ---- list ----------------------------------------------------------------------------------

KnowledgeListView::KnowledgeListView(QWidget* parent)
    : CardListView(parent)
    , _delegate(new KnowledgeRowDelegate(this))
{
    setObjectName(u"knowledgeList"_s);
    setItemDelegate(_delegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(u"QListView::item:selected, QListView::item:hover { background: transparent; }"_s);
    connect(this, &CardListView::rowActivated, this, &KnowledgeListView::activate);
}

void KnowledgeListView::activate(const QModelIndex& index)
{
    if (!index.isValid() || index.data(KnowledgeListModel::HeaderRole).toBool())
        return;
    Q_EMIT itemActivated(index.data(KnowledgeListModel::ItemRole).value<KnowledgeItem>());
}

Qt::CursorShape KnowledgeListView::cursorAt(const QModelIndex& index, QPoint) const
{
    const bool article = index.isValid() && !index.data(KnowledgeListModel::HeaderRole).toBool();
    return article ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void KnowledgeListView::mouseReleaseEvent(QMouseEvent* event)
{
    CardListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        activate(indexAt(event->position().toPoint()));
}

// ---- page ----------------------------------------------------------------------------------

KnowledgeCenterPage::KnowledgeCenterPage(bool ownAppBar, QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _state(new LoadStateView)
    , _model(new KnowledgeListModel(this))
    , _list(new KnowledgeListView)
{
    setObjectName(u"knowledgeCenterPage"_s);
    _list->setModel(_model);
    _state->setDataWidget(_list);
    _state->setOnRetry([this] { runDetached(fetchKnowledgeList(), u"knowledge"_s); });
    _state->setErrorTitleShown(false);
    _state->setEmptyLook({ .iconSize = 64,
        .iconColor = colorRole(&ColorScheme::onSurfaceVariant),
        .titleFont = fontRole(&TextTheme::bodyLarge),
        .titleColor = colorRole(&ColorScheme::onSurfaceVariant),
        .detailColor = colorRole(&ColorScheme::onSurfaceVariant) });
    _loader->setFailureText(withoutExceptionPrefix);
    _loader->bind(_state, [this] { return !_answer || _answer->data.isEmpty(); });
    // Only the list pulls: the empty face has no pull.
    attachPullToRefresh(_list, [this] { return fetchKnowledgeList(); });
    connect(_list, &KnowledgeListView::itemActivated, this, &KnowledgeCenterPage::navigateToDetail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (ownAppBar) {
        // Disabled, without a spinner, while any load runs.
        auto* refresh = new RefreshAction([this] { return fetchKnowledgeList(); }, _loader);
        refresh->setBusyFace(RefreshAction::BusyFace::disabled);
        refresh->setFollowsLoading(true);
        refresh->button()->setObjectName(u"knowledgeRefresh"_s);
        auto* scaffold = new CommonScaffold(QString(), _state, { refresh });
        layout->addWidget(scaffold);
        onLocaleChanged(this, [scaffold] { scaffold->setTitle(l10n().knowledgeCenter()); });
    } else {
        layout->addWidget(_state);
    }
    onLocaleChanged(this, [this] {
        _state->setEmpty(l10n().noKnowledge(), Icons::menuBookEmpty);
        _list->viewport()->update();
    });
    runDetached(fetchKnowledgeList(), u"knowledge"_s);
}

bool KnowledgeCenterPage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> KnowledgeCenterPage::errorText() const
{
    return _loader->error();
}

QCoro::Task<> KnowledgeCenterPage::fetchKnowledgeList()
{
    co_await _loader->load(
        apiService().fetchKnowledgeList(currentKnowledgeLanguage()), [this](KnowledgeListResponse answer) {
            _answer = std::move(answer);
            _model->setGroups(_answer->data);
        });
}
void KnowledgeCenterPage::navigateToDetail(const KnowledgeItem& item)
{
    ExtendProps props;
    props.maxWidth = 600;
    const qint64 id = item.id;
    const QString title = item.title;
    runDetached(showExtend(
                    this, [id, title](SheetType) -> QWidget* { return buildKnowledgeArticleSheet(id, title); }, props),
        u"knowledge article"_s);
}

} // namespace karvo

#include "moc_knowledge_center_page.cpp"
