#pragma once

// The destinations one local view opens and another feature builds (or the shell opens and a
// view builds). Each feature provides its own from its registerXPages function; see
// navigation/destinations.h.

#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"

namespace karvo {

class AppController;
class DelayTester;
class ProviderContainer;

// The basic and the advanced configuration pages, opened from the tools page.
struct ConfigPageDestination
{
    using Result = QWidget*;
    AppController* controller;
};
struct AdvancedConfigPageDestination
{
    using Result = QWidget*;
    AppController* controller;
};

// The pages of the global added rules and of the override scripts, opened from the advanced
// configuration; until they are provided, the rows open a placeholder.
struct AddedRulesPageDestination
{
    using Result = QWidget*;
    AppController* controller;
};
struct ScriptsPageDestination
{
    using Result = QWidget*;
    AppController* controller;
};

// The settings rows a dashboard switch card's sheet lists, in order. The network settings
// provide the full rows; until then the sheet lists the card's own switch.
enum class QuickOption
{
    tun,
    systemProxy,
};
struct QuickOptionRowsDestination
{
    using Result = QList<QWidget*>;
    ProviderContainer* ref;
    QuickOption option;
};

// The check of the subscription that runs once a home page shows: it drives the page's
// loading overlay through `setLoading` and completes when it is over. Provided by the
// dashboard; without it the home page opens without overlay.
struct SubscriptionCheckDestination
{
    using Result = QCoro::Task<>;
    // The page the check lives with.
    QWidget* home;
    std::function<void(bool loading)> setLoading;
};

// The proxy groups as tabs, as the proxies page shows them; the dashboard's proxy sheet holds
// one.
class ProxyGroupTabs : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~ProxyGroupTabs() override;

    // Tests every proxy the current group's grid shows.
    virtual QCoro::Task<> delayTestCurrentGroup() = 0;
    // Scrolls the current group's grid to its selected proxy.
    virtual void scrollToGroupSelected() = 0;
};
struct ProxyGroupTabsDestination
{
    using Result = ProxyGroupTabs*;
    ProviderContainer* ref;
    AppController* controller;
    DelayTester* tester;
};

// The full-window editor of one named text. The page stores nothing: it hands the title and
// the text to `onSave` when the user saves, and to `onPop` whenever the user tries to leave,
// which says whether the page may close.
struct EditorPageDestination
{
    using Result = QWidget*;
    // `context` is the editor page itself.
    using OnSave = std::function<void(QWidget* context, QString title, QString content)>;
    using OnPop = std::function<QCoro::Task<bool>(QWidget* context, QString title, QString content)>;

    QString title;
    QString content;
    QList<Language> languages;
    OnSave onSave;
    OnPop onPop;
};

} // namespace karvo
