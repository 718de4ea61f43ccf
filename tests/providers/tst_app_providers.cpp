#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include "common/clock.h"
#include "models/view_state.h"
#include "providers/app_providers.h"
#include "providers/provider_container.h"
#include "test_main.h"
#include "test_metatypes.h"

using namespace karvo;
using namespace Qt::StringLiterals;

static ExternalProvider provider(const QString& name)
{
    ExternalProvider p;
    p.name = name;
    return p;
}

class TstAppProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpOverridesInOrder()
    {
        AppState state;
        state.version = 13;
        state.brightness = Brightness::light;
        const QList<ProviderOverride> overrides = buildAppStateOverrides(state);
        QStringList names;
        for (const ProviderOverride& o : overrides)
            names.append(o.name);
        const QStringList expected { u"initProvider"_s, u"backBlockProvider"_s, u"currentPageLabelProvider"_s,
            u"packagesProvider"_s, u"sortNumProvider"_s, u"viewSizeProvider"_s, u"sideWidthProvider"_s,
            u"delayDataSourceProvider"_s, u"groupsProvider"_s, u"systemBrightnessProvider"_s, u"runTimeProvider"_s,
            u"providersProvider"_s, u"localIpProvider"_s, u"requestsProvider"_s, u"versionProvider"_s,
            u"logsProvider"_s, u"trafficsProvider"_s, u"totalTrafficProvider"_s, u"realTunEnableProvider"_s,
            u"systemUiOverlayStyleStateProvider"_s, u"coreStatusProvider"_s };
        QCOMPARE(names, expected);

        ProviderContainer container(overrides);
        AppProviders& app = container.app();
        QCOMPARE(app.coreStatus.value(), CoreStatus::connecting);
        QCOMPARE(app.version.value(), 13);
        QCOMPARE(app.systemBrightness.value(), Brightness::light);
        QCOMPARE(app.logs.value().maxLength(), 1000);
        QCOMPARE(app.requests.value().maxLength(), 1000);
        QCOMPARE(app.traffics.value().maxLength(), 30);

        // Without the start-up values the lists are unbounded and the core counts as disconnected.
        ProviderContainer bare;
        QCOMPARE(bare.app().logs.value().maxLength(), 0);
        QCOMPARE(bare.app().coreStatus.value(), CoreStatus::disconnected);
    }

    void boundedListsDropTheOldest()
    {
        ProviderContainer container(buildAppStateOverrides(AppState {}));
        AppProviders& app = container.app();
        for (int i = 0; i < 1001; ++i)
            app.logs.addLog(Log { LogLevel::info, QString::number(i), QString() });
        QCOMPARE(app.logs.value().size(), 1000);
        QCOMPARE(app.logs.value()[0].payload, u"1"_s);
        for (int i = 0; i < 31; ++i)
            app.traffics.addTraffic(Traffic {});
        QCOMPARE(app.traffics.value().size(), 30);

        QSignalSpy spy(&app.traffics, &HolderBase::changed);
        app.traffics.clear();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(app.traffics.value().size(), 0);
        QCOMPARE(app.traffics.value().maxLength(), 30);
    }

    void appendsAlwaysNotifyAndShowDirectAdditions()
    {
        ProviderContainer container(buildAppStateOverrides(AppState {}));
        Logs& logs = container.app().logs;
        QSignalSpy spy(&logs, &HolderBase::changed);
        const Log line { LogLevel::info, u"same"_s, QString() };
        logs.addLog(line);
        logs.addLog(line);
        QCOMPARE(spy.count(), 2);

        // The application's own lines go straight into the storage: seen with the next notification.
        FixedList<Log> current = logs.value();
        current.add(Log { LogLevel::info, u"direct"_s, QString() });
        QCOMPARE(spy.count(), 2);
        logs.addLog(Log { LogLevel::info, u"core"_s, QString() });
        QCOMPARE(spy.count(), 3);
        QCOMPARE(logs.value().size(), 4);
        QCOMPARE(logs.value()[2].payload, u"direct"_s);
    }

    void setDelayScales_data()
    {
        QTest::addColumn<std::optional<int>>("measured");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::newRow("100 ms") << std::optional<int>(100) << std::optional<int>(30);
        // 0 would show a spinner for ever.
        QTest::newRow("1 ms, at least 1") << std::optional<int>(1) << std::optional<int>(1);
        QTest::newRow("5 ms, half away from zero") << std::optional<int>(5) << std::optional<int>(2);
        QTest::newRow("15 ms, 4.5") << std::optional<int>(15) << std::optional<int>(5);
        QTest::newRow("zero") << std::optional<int>(0) << std::optional<int>(0);
        QTest::newRow("failed") << std::optional<int>(-1) << std::optional<int>(-1);
    }

    void setDelayScales()
    {
        QFETCH(std::optional<int>, measured);
        QFETCH(std::optional<int>, stored);
        DelayDataSource source;
        QSignalSpy spy(&source, &HolderBase::changed);
        source.setDelay(Delay { u"p"_s, u"u"_s, measured });
        QCOMPARE(spy.count(), 1);
        QVERIFY(source.value().value(u"u"_s).contains(u"p"_s));
        QCOMPARE(source.value().value(u"u"_s).value(u"p"_s), stored);
        // The same result again changes nothing.
        source.setDelay(Delay { u"p"_s, u"u"_s, measured });
        QCOMPARE(spy.count(), 1);
    }

    void setDelayOfNothingForUnknownNameChangesNothing()
    {
        DelayDataSource source;
        QSignalSpy spy(&source, &HolderBase::changed);
        source.setDelay(Delay { u"p"_s, u"u"_s, std::nullopt });
        QCOMPARE(spy.count(), 0);
        QVERIFY(source.value().isEmpty());
    }

    void setProviderReplacesByName()
    {
        Providers providers;
        providers.setValue({ provider(u"a"_s), provider(u"b"_s) });
        QSignalSpy spy(&providers, &HolderBase::changed);
        providers.setProvider(provider(u"c"_s));
        providers.setProvider(std::nullopt);
        QCOMPARE(spy.count(), 0);
        ExternalProvider updated = provider(u"b"_s);
        updated.count = 7;
        providers.setProvider(updated);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(providers.value().at(1).count, 7);
        QCOMPARE(providers.value().size(), 2);
    }

    void countersAnswerThePreviousValue()
    {
        Counter counter;
        QCOMPARE(counter.add(), 0);
        QCOMPARE(counter.add(), 1);
        QCOMPARE(counter.value(), 2);
    }

    void loadingStaysUpForASecond()
    {
        ManualClock clock;
        Loading loading(clock);
        loading.start();
        clock.advance(200);
        loading.stop();
        QVERIFY(loading.value());
        clock.advance(799);
        QVERIFY(loading.value());
        clock.advance(1);
        QVERIFY(!loading.value());

        // A start within the interval keeps the flag up; the old timer does nothing.
        loading.start();
        clock.advance(200);
        loading.stop();
        clock.advance(100);
        loading.start();
        clock.advance(700);
        QVERIFY(loading.value());
        QCOMPARE(clock.pendingTimers(), size_t(0));

        // Long after the start, and without any start, the flag drops at once.
        clock.advance(1000);
        loading.stop();
        QVERIFY(!loading.value());
        Loading fresh(clock);
        fresh.setValue(true);
        fresh.stop();
        QVERIFY(!fresh.value());

        // The wall clock set back an hour mid-way: the flag still drops a second after the start.
        loading.start();
        clock.moveWall(-3'600'000);
        clock.advance(200);
        loading.stop();
        clock.advance(800);
        QVERIFY(!loading.value());
    }

    void viewMode_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<ViewMode>("mode");
        QTest::newRow("600") << 600.0 << ViewMode::mobile;
        QTest::newRow("600.5") << 600.5 << ViewMode::laptop;
        QTest::newRow("840") << 840.0 << ViewMode::laptop;
        QTest::newRow("840.5") << 840.5 << ViewMode::desktop;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << ViewMode::desktop;
    }

    void viewMode()
    {
        QFETCH(double, width);
        QFETCH(ViewMode, mode);
        ProviderContainer container;
        AppProviders& app = container.app();
        app.viewSize.setValue(QSizeF(width, 500));
        QCOMPARE(app.viewMode.value(), mode);
        QCOMPARE(app.isMobileView.value(), mode == ViewMode::mobile);
    }

    void unwatchedStateStartsOver()
    {
        ProviderContainer container;
        AppProviders& app = container.app();
        {
            QObject watcher;
            QObject::connect(&app.realTunEnable, &HolderBase::changed, &watcher, [] {});
            app.realTunEnable.setValue(true);
            QVERIFY(app.realTunEnable.value());
        }
        QVERIFY(!app.realTunEnable.value());

        // A page's selection, likewise; the loading flags are kept.
        {
            QObject page;
            auto& selected = app.selectedItem(u"scripts"_s);
            QObject::connect(&selected, &HolderBase::changed, &page, [] {});
            selected.setValue(QVariant(qint64(42)));
        }
        QVERIFY(!app.selectedItem(u"scripts"_s).value().isValid());
        {
            QObject view;
            QObject::connect(&app.loading(LoadingTag::proxies), &HolderBase::changed, &view, [] {});
            app.loading(LoadingTag::proxies).start();
        }
        QVERIFY(app.loading(LoadingTag::proxies).value());
    }
};

KARVO_TEST_MAIN(TstAppProviders)
#include "tst_app_providers.moc"
