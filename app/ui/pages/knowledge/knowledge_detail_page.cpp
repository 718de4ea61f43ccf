#include "ui/pages/knowledge/knowledge_detail_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/knowledge/knowledge_format.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace karvo {

KnowledgeDetailPage::KnowledgeDetailPage(qint64 articleId, bool ownAppBar, QWidget* parent)
    : QWidget(parent)
    , _articleId(articleId)
    , _loader(new PageLoader(this))
    , _state(new LoadStateView)
{
    setObjectName(u"knowledgeDetailPage"_s);
    _title = new ThemedLabel(
        QString(), fontRole(&TextTheme::headlineSmall, QFont::Bold), colorRole(&ColorScheme::onSurface));
    _title->setWordWrap(true);
    _title->setObjectName(u"articleTitle"_s);
    _title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _category = new ThemedLabel(
        QString(), fontRole(&TextTheme::bodySmall, QFont::Medium), colorRole(&ColorScheme::onPrimaryContainer));
    _category->setObjectName(u"articleCategory"_s);
    _category->setContentsMargins(8, 4, 8, 4);
    auto* chip = new SurfaceBox(colorRole(&ColorScheme::primaryContainer, 0.5), 8);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(_category);
    auto* clock = new IconView(Icons::schedule, 14);
    clock->setColor(colorScheme().onSurfaceVariant);
    connect(&theme(), &Theme::changed, clock, [clock] { clock->setColor(colorScheme().onSurfaceVariant); });
    _updated = new ThemedLabel(QString(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    _updated->setObjectName(u"articleUpdated"_s);
    _updatedRow = rowOf({ hspace(12), clock, _updated }, 4);
    auto* meta = new QWidget;
    auto* metaLayout = new QHBoxLayout(meta);
    metaLayout->setContentsMargins(0, 0, 0, 0);
    metaLayout->setSpacing(0);
    metaLayout->addWidget(chip);
    metaLayout->addWidget(_updatedRow);
    metaLayout->addStretch(1);
    _body = new NoticeHtmlView(articleHtmlStyle());
    _body->setObjectName(u"articleBody"_s);
    _body->setFitContentHeight(true);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(_title);
    column->addSpacing(8);
    column->addWidget(meta);
    column->addSpacing(24);
    column->addWidget(_body);
    column->addStretch(1);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(content);
    _state->setDataWidget(_scroll);
    // A pull reloads through the loading face, as every reload does.
    attachPullToRefresh(_scroll, [this] { return fetchKnowledgeDetail(); });
    _state->setOnRetry([this] { runDetached(fetchKnowledgeDetail(), u"article"_s); });
    _state->setErrorTitleShown(false);
    _state->setEmptyLook({ .iconSize = 48,
        .iconColor = colorRole(&ColorScheme::onSurfaceVariant),
        .titleFont = fontRole(&TextTheme::bodyLarge),
        .titleColor = colorRole(&ColorScheme::onSurfaceVariant),
        .detailColor = colorRole(&ColorScheme::onSurfaceVariant) });
    _loader->setFailureText(withoutExceptionPrefix);
    _loader->bind(_state, [this] { return !_article.has_value(); });
    connect(_loader, &PageLoader::changed, this, &KnowledgeDetailPage::refreshView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (ownAppBar) {
        // Disabled, without a spinner, while any load runs.
        auto* refresh = new RefreshAction([this] { return fetchKnowledgeDetail(); }, _loader);
        refresh->setBusyFace(RefreshAction::BusyFace::disabled);
        refresh->setFollowsLoading(true);
        refresh->button()->setObjectName(u"articleRefresh"_s);
        _scaffold = new CommonScaffold(QString(), _state, { refresh });
        layout->addWidget(_scaffold);
    } else {
        layout->addWidget(_state);
    }
    onLocaleChanged(this, [this] {
        _state->setEmpty(l10n().noKnowledge());
        refreshView();
    });
    runDetached(fetchKnowledgeDetail(), u"article"_s);
}

bool KnowledgeDetailPage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> KnowledgeDetailPage::errorText() const
{
    return _loader->error();
}

QCoro::Task<> KnowledgeDetailPage::fetchKnowledgeDetail()
{
    co_await _loader->load(apiService().fetchKnowledgeDetail(_articleId, currentKnowledgeLanguage()),
        [this](KnowledgeDetailResponse answer) {
            _article = std::move(answer.data);
            showArticle();
        });
}
void KnowledgeDetailPage::showArticle()
{
    if (!_article)
        return;
    _title->setText(_article->title);
    _category->setText(_article->category);
    _updatedRow->setVisible(_article->updatedAt.has_value());
    if (_article->updatedAt)
        _updated->setText(formatUnixSeconds(*_article->updatedAt, dateTimePattern).value_or(QString()));
    const QString& text = _article->body;
    _body->setBody(isArticleMarkdown(text) ? NoticeBody { text, true } : noticeBody(text, false));
    _scroll->verticalScrollBar()->setValue(0);
}

void KnowledgeDetailPage::refreshView()
{
    if (_scaffold)
        _scaffold->setTitle(_article ? _article->title : l10n().knowledgeDetail());
}

QWidget* buildKnowledgeArticleSheet(qint64 articleId, const QString& title)
{
    auto* page = new KnowledgeDetailPage(articleId, false);
    // Spins, disabled, from the press until the page's reload has ended, whatever its outcome.
    QPointer<KnowledgeDetailPage> target(page);
    auto* refresh = new RefreshAction([target]() -> QCoro::Task<> {
        if (target) {
            auto refreshing = target->refresh();
            co_await std::move(refreshing);
        }
    });
    refresh->setSpinnerRole(&ColorScheme::primary);
    refresh->button()->setObjectName(u"articleSheetRefresh"_s);
    // The spinner takes the button's place without moving the title.
    refresh->setMinimumSize(refresh->button()->minimumSize());
    return new CommonScaffold(title, page, { refresh });
}

} // namespace karvo

#include "moc_knowledge_detail_page.cpp"
