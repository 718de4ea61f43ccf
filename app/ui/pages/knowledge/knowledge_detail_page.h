#pragma once

// One help article: its title, category, time of the last change and body (Markdown or HTML,
// drawn with the article style table), fetched in the interface language.

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"

class QScrollArea;

namespace karvo {

class LoadStateView;
class PageLoader;
class NoticeHtmlView;
class ThemedLabel;

class KnowledgeDetailPage : public QWidget
{
    Q_OBJECT

public:
    // Without an app bar of its own when a frame around it has one (the centre's sheet).
    explicit KnowledgeDetailPage(qint64 articleId, bool ownAppBar = true, QWidget* parent = nullptr);

    // Reloads the article; ends when the load has ended, whatever its outcome.
    QCoro::Task<> refresh() { return fetchKnowledgeDetail(); }
    QCoro::Task<> fetchKnowledgeDetail();

    const std::optional<KnowledgeDetail>& article() const { return _article; }
    bool isLoading() const;
    std::optional<QString> errorText() const;
    LoadStateView* stateView() const { return _state; }
    NoticeHtmlView* bodyView() const { return _body; }
    ThemedLabel* categoryChip() const { return _category; }
    ThemedLabel* updatedLabel() const { return _updated; }

private:
    void refreshView();
    void showArticle();

    qint64 _articleId;
    std::optional<KnowledgeDetail> _article;
    PageLoader* _loader;

    LoadStateView* _state;
    QScrollArea* _scroll;
    ThemedLabel* _title;
    ThemedLabel* _category;
    QWidget* _updatedRow;
    ThemedLabel* _updated;
    NoticeHtmlView* _body;
    class CommonScaffold* _scaffold = nullptr;
};

// The side sheet an article opens in: the article's title over the page, and a refresh action
// that spins until the page's reload has ended.
QWidget* buildKnowledgeArticleSheet(qint64 articleId, const QString& title);

} // namespace karvo
