#pragma once

#include <memory>

#include <QTemporaryDir>

#include "await_task.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "memory_secret_store.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "service/api_service.h"

namespace karvo::test {

// A demo service on a free port, a client pointed at it, and a private preferences store
// with an in-memory keychain. Retry waits are recorded instead of waited.
struct ServiceRig
{
    QTemporaryDir home;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Preferences> preferences;
    standin::DemoService demo { QStringLiteral(KARVO_DEMO_FIXTURES) };
    std::unique_ptr<ApiService> api;
    QList<std::chrono::milliseconds> waits;

    ServiceRig()
    {
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        demo.listen();
        setSelectedServiceBaseUrl(demo.apiBaseUrl());
        preferences = std::make_unique<Preferences>(home.filePath(QStringLiteral("prefs.json")), secrets);
        api = std::make_unique<ApiService>(*preferences);
        api->setRetryWait([this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits.append(wait);
            co_return;
        });
    }

    QCoro::Task<> signIn()
    {
        co_await api->login(demo.demoEmail(), demo.demoPassword());
        demo.clearRequests();
    }

    template <typename T> T run(QCoro::Task<T> task) { return awaitTask(std::move(task), 30'000); }
    void run(QCoro::Task<> task) { awaitTask(std::move(task), 30'000); }

    // The text the task fails with; a task that succeeds fails the test.
    template <typename T> ServiceError failure(QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>)
                awaitTask(std::move(task), 30'000);
            else
                awaitTask(std::move(task), 30'000);
        } catch (const ServiceError& error) {
            return error;
        }
        QTest::qFail("the operation succeeded", __FILE__, __LINE__);
        return ServiceError(QString(), ServiceError::Kind::other);
    }
};

} // namespace karvo::test
