#pragma once

// What the service-page tests share: the demo service on a free port, the process's service
// client pointed at it and signed in as the demo user, a window with a root navigator to
// push pages on, and a launcher that records links instead of opening them.

#include <memory>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include "await_task.h"
#include "common/task.h"
#include "controller/shell.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "recording_launcher.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/pull_to_refresh.h"

namespace karvo::test {

struct PageRig
{
    standin::DemoService demo { QStringLiteral(KARVO_DEMO_FIXTURES) };
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;

    PageRig()
    {
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        AnimationController::setTimeDilation(0);
        demo.listen();
        setSelectedServiceBaseUrl(demo.apiBaseUrl());
        apiService().updateBaseUrl();
        apiService().setRetryWait([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        awaitTask(apiService().saveToken(demo.demoToken()));
        shell().setUrlLauncher(launcher);
        accountState().clear();
    }

    ~PageRig()
    {
        if (window)
            clearSnackBars(window.get());
        window.reset();
        setRootWindow(nullptr);
    }

    // Shows `root` as the navigator's root page in a window of the given size.
    template <typename T> T* show(T* root, QSize size = QSize(1280, 800))
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(root);
        layout->addWidget(navigator);
        window->resize(size);
        setRootWindow(window.get());
        Navigator::setRoot(navigator);
        window->show();
        return root;
    }

    QString snackText() const { return currentSnackBarText(window.get()); }
    // The shown message and those queued behind it.
    QStringList snackTexts() const { return snackBarTexts(window.get()); }

    // The open modal routes' content widgets of type T.
    template <typename T> T* openDialog() const
    {
        for (ModalRoute* route : openRoutes(window.get())) {
            if (auto* content = route->content()->findChild<T*>(); content)
                return content;
            if (auto* content = qobject_cast<T*>(route->content()))
                return content;
        }
        return nullptr;
    }

    // A widget of an open (not closing) dialog, the topmost first.
    template <typename T = QPushButton> T* inDialog(const QString& name) const
    {
        const QList<ModalRoute*> routes = openRoutes(window.get());
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            if ((*it)->isPopped())
                continue;
            if (T* widget = (*it)->findChild<T*>(name))
                return widget;
        }
        return nullptr;
    }

    // Adds a scripted answer with a JSON body.
    void answer(QByteArray method, QString path, int status, QByteArray body, int times = 1, int delayMs = 0)
    {
        standin::Rule rule;
        rule.method = std::move(method);
        rule.path = std::move(path);
        rule.status = status;
        rule.body = std::move(body);
        rule.times = times;
        rule.delayMs = delayMs;
        demo.addRule(rule);
    }

    // The next `times` requests get no answer while the test runs (a slow service).
    void hold(QByteArray method, QString path, int times = 1)
    {
        standin::Rule rule;
        rule.method = std::move(method);
        rule.path = std::move(path);
        rule.silent = true;
        rule.times = times;
        demo.addRule(rule);
    }
};

// Pulls `list` down from its top with the wheel, far enough to refresh; false when the list
// has no pull or is not shown.
inline bool pullToRefresh(QAbstractScrollArea* list)
{
    auto* pull = list->findChild<PullToRefresh*>();
    if (!pull || !list->isVisible())
        return false;
    QWidget* viewport = list->viewport();
    const QPointF at(viewport->width() / 2.0, 20);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * 4), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    return true;
}

} // namespace karvo::test
