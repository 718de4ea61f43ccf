#pragma once

#include <QStringList>

#include "common/error.h"
#include "common/future_ext.h"
#include "controller/shell.h"

// Records what the controller asked of the window.
class FakeWindow final : public karvo::WindowShell
{
public:
    QStringList calls; // "show", "hide", "close", "snack: <text>"
    bool shown = true;

    QCoro::Task<> show() override
    {
        calls << QStringLiteral("show");
        shown = true;
        co_return;
    }
    QCoro::Task<> hide() override
    {
        calls << QStringLiteral("hide");
        shown = false;
        co_return;
    }
    bool isShown() const override { return shown; }
    QCoro::Task<> close() override
    {
        calls << QStringLiteral("close");
        co_return;
    }
    void showSnackBar(const QString& text, std::chrono::milliseconds) override
    {
        calls << QStringLiteral("snack: ") + text;
    }
};

// A tray whose removal works, fails or never finishes.
class FakeTray final : public karvo::TrayShell
{
public:
    enum class Destroy
    {
        ok,
        fail,
        hang
    };

    Destroy destroyMode = Destroy::ok;
    QList<std::pair<karvo::TrayState, karvo::Traffic>> updates;
    int destroys = 0;
    karvo::Completer<void> never;

    QCoro::Task<> update(karvo::TrayState state, karvo::Traffic traffic) override
    {
        updates.append({ std::move(state), std::move(traffic) });
        co_return;
    }
    QCoro::Task<> destroy() override
    {
        ++destroys;
        if (destroyMode == Destroy::fail)
            throw karvo::KarvoError(QStringLiteral("tray is stuck"));
        if (destroyMode == Destroy::hang)
            co_await never.future();
    }
};

class FakeLauncher final : public karvo::UrlLauncher
{
public:
    bool can = true;
    QStringList launched;

    bool canLaunch(const QUrl&) const override { return can; }
    bool launch(const QUrl& url) override
    {
        launched << url.toString();
        return true;
    }
};
