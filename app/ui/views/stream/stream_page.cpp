#include "ui/views/stream/stream_page.h"

#include <memory>
#include <utility>

#include <QVBoxLayout>

#include "ui/common/locale_notifier.h"
#include "ui/views/stream/follow_newest_button.h"
#include "ui/widgets/common_scaffold.h"

namespace karvo {

StreamPageBase::StreamPageBase(QWidget* parent)
    : QWidget(parent)
{ }

void StreamPageBase::buildPage(
    StreamList* body, std::function<QString()> title, std::function<QString()> emptyLabel, QList<QWidget*> actions)
{
    _list = body;
    _scaffold = new CommonScaffold(title(), body, std::move(actions), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);

    AppBarSearchState search;
    search.onSearch
        = std::make_shared<const AppBarSearchState::OnSearch>([this](const QString& text) { setQuery(text); });
    search.autoAddSearch = true;
    _scaffold->setSearchState(search);
    _scaffold->setOnKeywordsUpdate([this](const QStringList& keywords) { setKeywords(keywords); });

    _follow = new FollowNewestButton([this] { setAutoScrollToEnd(!autoScrollToEnd()); });
    _scaffold->setFloatingActionButton(_follow);
    connect(_list, &StreamList::followCancelled, this, [this] { setAutoScrollToEnd(false); });
    syncFollow(autoScrollToEnd());

    onLocaleChanged(this, [this, title = std::move(title), emptyLabel = std::move(emptyLabel)] {
        _scaffold->setTitle(title());
        _list->setEmptyLabel(emptyLabel());
    });
}

void StreamPageBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _unseen = false;
    if (std::exchange(_missed, false))
        catchUp();
}

void StreamPageBase::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _unseen = true;
}

void StreamPageBase::addKeyword(const QString& keyword)
{
    if (CommonScaffold* scaffold = CommonScaffold::of(_list))
        scaffold->addKeyword(keyword);
}

void StreamPageBase::syncFollow(bool on)
{
    if (_follow)
        _follow->setFollowing(on);
    if (_list)
        _list->setFollowNewest(on);
}

} // namespace karvo

#include "moc_stream_page.cpp"
