#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "await_task.h"
#include "controller_rig.h"
#include "fake_shell.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "proxy/proxy.h"
#include "recording_command_runner.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/config/config_pages.h"
#include "ui/views/config/config_view.h"
#include "ui/views/tools/about_view.h"
#include "ui/views/tools/application_setting_view.h"
#include "ui/views/tools/developer_view.h"
#include "ui/views/tools/resources_view.h"
#include "ui/views/tools/theme_view.h"
#include "ui/views/tools/tools_view.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/setting_row.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/text_field.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::buttonWithText;
using karvo::test::topRouteContent;

namespace {

// Closes every dialog and sheet of the window.
void closeRoutes(QWidget& window)
{
    for (ModalRoute* route : openRoutes(&window))
        route->pop();
    // A popped route lives through its exit; its page must be gone before the providers the page
    // is bound to are.
    QTRY_VERIFY(window.findChildren<ModalRoute*>(Qt::FindDirectChildrenOnly).isEmpty());
}

QStringList rowTitles(QWidget* root)
{
    QStringList titles;
    for (ListItem* row : root->findChildren<ListItem*>()) {
        if (auto* label = qobject_cast<QLabel*>(row->title()); label && row->isVisible())
            titles << label->text();
    }
    return titles;
}

ListItem* rowTitled(QWidget* root, const QString& title)
{
    for (ListItem* row : root->findChildren<ListItem*>()) {
        if (auto* label = qobject_cast<QLabel*>(row->title()); label && label->text() == title)
            return row;
    }
    return nullptr;
}

// Picks option `index` in the options dialog on top.
void chooseOption(QWidget& window, int index)
{
    auto* dialog = qobject_cast<OptionsDialog*>(topRouteContent(&window));
    QVERIFY(dialog);
    static_cast<ListTile*>(dialog->rows().at(index))->tap();
}

} // namespace

class TestToolsViews : public QObject
{
    Q_OBJECT

    ControllerRig _rig;
    QWidget _window;
    QVBoxLayout* _layout = nullptr;
    QTemporaryDir _home;

    SettingsProviders& settings() { return _rig.container->settings(); }

    // New hooks for the bound controller, on the rig's clock and events.
    void setHooks(ControllerHooks hooks)
    {
        hooks.clock = &_rig.clock;
        hooks.events = _rig.events.get();
        _rig.controller->setHooks(std::move(hooks));
    }

    template <typename W> W* show(W* page)
    {
        _layout->addWidget(page);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _window.resize(1000, 800);
        _layout = new QVBoxLayout(&_window);
        _window.show();
        setRootWindow(&_window);
        installSheetPresenter();
        appPath().setHomeDirOverride(_home.filePath(u"home"_s));
        LocaleNotifier::instance().load(Locale { u"en"_s, std::nullopt, std::nullopt });
        // The configuration pages are the config feature's, opened through destinations.
        registerConfigPages();
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
    }

    void cleanup()
    {
        closeRoutes(_window);
        while (QLayoutItem* item = _layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        LocaleNotifier::instance().load(Locale { u"en"_s, std::nullopt, std::nullopt });
        _rig.reset();
    }

    void hubListsTheSettingsAndFollowsDeveloperMode()
    {
        auto* hub = show(new ToolsView(*_rig.controller));
        const QStringList titles = rowTitles(hub);
        for (const QString& expected : { u"Language"_s, u"Theme"_s, u"Basic configuration"_s,
                 u"Advanced configuration"_s, u"Application"_s, u"About"_s })
            QVERIFY2(titles.contains(expected), qPrintable(expected));
        QVERIFY(!titles.contains(u"Developer mode"_s));
        // The pages that only live in the "More" section on the desktop.
        QVERIFY(titles.contains(u"Resources"_s));

        writeField(settings().appSetting, lens(&AppSettingProps::developerMode), true);
        QCoreApplication::processEvents();
        const QStringList after = rowTitles(hub);
        QVERIFY(after.indexOf(u"Developer mode"_s) >= 0);
        QVERIFY(after.indexOf(u"Developer mode"_s) < after.indexOf(u"About"_s));
    }

    void configurationRowsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page");
        QTest::newRow("basic") << u"Basic configuration"_s
                               << QString::fromLatin1(ConfigView::staticMetaObject.className());
        QTest::newRow("advanced") << u"Advanced configuration"_s
                                  << QString::fromLatin1(AdvancedConfigView::staticMetaObject.className());
    }

    void configurationRowsOpenTheirPages()
    {
        QFETCH(QString, title);
        QFETCH(QString, page);
        auto* hub = show(new ToolsView(*_rig.controller));
        ListItem* row = rowTitled(hub, title);
        QVERIFY(row);
        runDetached(row->handleTap(), u"tap"_s);
        QTRY_VERIFY(topRouteContent(&_window));
        // The route holds the page, maybe inside a sheet's frame.
        QWidget* opened = topRouteContent(&_window);
        bool found = opened->inherits(qPrintable(page));
        for (QWidget* child : opened->findChildren<QWidget*>())
            found = found || child->inherits(qPrintable(page));
        QVERIFY2(found, qPrintable(page));
    }

    void languagePickerWritesTheLocaleOnlyOnAChoice()
    {
        auto* hub = show(new ToolsView(*_rig.controller));
        ListItem* language = rowTitled(hub, u"Language"_s);
        QVERIFY(language);
        QCOMPARE(static_cast<QLabel*>(language->subtitle())->text(), u"Default"_s);
        const AppSettingProps before = settings().appSetting.value();

        runDetached(language->handleTap(), u"tap"_s);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        QCOMPARE(qobject_cast<OptionsDialog*>(topRouteContent(&_window))->rows().size(), 8);
        chooseOption(_window, 4); // Default, en, ja, ko, ru
        QTRY_COMPARE(settings().appSetting.value().locale, std::optional(u"ru"_s));
        AppSettingProps expected = before;
        expected.locale = u"ru"_s;
        QVERIFY(settings().appSetting.value() == expected);

        // Dismissed: the language stays.
        runDetached(language->handleTap(), u"tap"_s);
        QTRY_VERIFY(topRouteContent(&_window));
        openRoutes(&_window).last()->pop();
        QTRY_VERIFY(!topRouteContent(&_window));
        QCOMPARE(settings().appSetting.value().locale, std::optional(u"ru"_s));

        // "Default" stores none.
        runDetached(language->handleTap(), u"tap"_s);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        chooseOption(_window, 0);
        QTRY_COMPARE(settings().appSetting.value().locale, std::nullopt);

        // A stored language that is not offered shows as it is stored, and no option is current.
        writeField(settings().appSetting, lens(&AppSettingProps::locale), std::optional(u"pt_BR"_s));
        QTRY_COMPARE(static_cast<QLabel*>(language->subtitle())->text(), u"pt_BR"_s);
        runDetached(language->handleTap(), u"tap"_s);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        QCOMPARE(qobject_cast<OptionsDialog*>(topRouteContent(&_window))->currentRow(), nullptr);
        openRoutes(&_window).last()->pop();
        QTRY_VERIFY(!topRouteContent(&_window));
    }

    // Each switch writes its own field and nothing else of the settings document.
    void applicationSwitchesWriteOneFieldEach_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : { "minimizeOnExit", "autoLaunch", "silentLaunch", "autoRun", "isAnimateToPage",
                 "closeConnections", "onlyStatisticsProxy", "autoCheckUpdate" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void applicationSwitchesWriteOneFieldEach()
    {
        QFETCH(QString, name);
        auto* page = show(new ApplicationSettingView(*_rig.controller));
        QCOMPARE(page->findChildren<Switch*>().size(), 8);
        auto* row = page->findChild<ListItem*>(name);
        QVERIFY(row);
        const Config before = settings().config.value();
        row->tap();
        const Config after = settings().config.value();
        QVERIFY(!(before == after));
        // Put the one field back: the documents are then equal.
        Config restored = after;
        const json::Json beforeJson = json::toJson(before.appSettingProps);
        json::Json afterJson = json::toJson(after.appSettingProps);
        QVERIFY(afterJson[name.toStdString()] != beforeJson[name.toStdString()]);
        afterJson[name.toStdString()] = beforeJson[name.toStdString()];
        QVERIFY(afterJson == beforeJson);
        restored.appSettingProps = before.appSettingProps;
        QVERIFY(restored == before);
    }

    void aSwitchFollowsAChangeFromElsewhereWithoutWritingIt()
    {
        auto* page = show(new ApplicationSettingView(*_rig.controller));
        auto* row = page->findChild<ListItem*>(u"autoLaunch"_s);
        auto* toggle = row->findChild<Switch*>();
        QVERIFY(toggle && !toggle->isChecked());
        int writes = 0;
        connect(&settings().appSetting, &HolderBase::changed, page, [&writes] { ++writes; });
        // The tray turns it on.
        writeField(settings().appSetting, lens(&AppSettingProps::autoLaunch), true);
        QCoreApplication::processEvents();
        QVERIFY(toggle->isChecked());
        QCOMPARE(writes, 1);
        QCOMPARE(settings().appSetting.value().autoLaunch, true);
    }

    void themeModeAndSwitchesWriteTheTheme()
    {
        auto* page = show(new ThemeView(*_rig.controller));
        auto* dark = page->findChild<CommonCard*>(u"dark"_s);
        QVERIFY(dark);
        dark->click();
        QCOMPARE(settings().themeSetting.value().themeMode, ThemeMode::dark);
        QTRY_VERIFY(dark->isSelected());
        QVERIFY(!page->findChild<CommonCard*>(u"system"_s)->isSelected());

        auto* slider = page->findChild<ScaleSlider*>(u"textScaleSlider"_s);
        QVERIFY(slider && !slider->isEnabled());
        ListItem* scaling = rowTitled(page, u"Text Scaling"_s);
        QVERIFY(scaling);
        scaling->tap();
        QVERIFY(settings().themeSetting.value().textScale.enable);
        QTRY_VERIFY(slider->isEnabled());
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(settings().themeSetting.value().textScale.scale, 1.4);
        QCOMPARE(page->findChild<QLabel*>(u"textScalePercent"_s)->text(), u"140%"_s);
        scaling->tap();
        // Off again: the scale is kept, the slider no longer moves.
        QCOMPARE(settings().themeSetting.value().textScale, (TextScale { false, 1.4 }));
        QTRY_VERIFY(!slider->isEnabled());
    }

    void paletteAddDeleteAndReset()
    {
        settings().themeSetting.setValue(defaultThemeProps());
        auto* page = show(new ThemeView(*_rig.controller));
        auto* primary = page->findChild<PrimaryColorItem*>();
        QVERIFY(primary);
        QCOMPARE(primary->swatches().size(), 1 + int(defaultPrimaryColors().size()));
        QVERIFY(!primary->resetButton()); // the default theme
        QVERIFY(primary->addButton());

        // Confirmed at once, the picker's transparent black is added as opaque black at the end;
        // the selected colour stays. A second time it is already there: only a notice.
        for (int round = 0; round < 2; ++round) {
            runDetached(primary->handleAdd(), u"add"_s);
            QTRY_VERIFY(topRouteContent(&_window));
            QVERIFY(buttonWithText(topRouteContent(&_window), u"#000000"_s));
            buttonWithText(topRouteContent(&_window), u"Confirm"_s)->click();
            QTRY_VERIFY(!topRouteContent(&_window));
        }
        QCOMPARE(settings().themeSetting.value().primaryColors, defaultPrimaryColors() << 0xFF000000);
        QCOMPARE(settings().themeSetting.value().primaryColor, std::optional<qint64>(0xFF1976D2));
        QCOMPARE(_rig.messages->notifiers, QStringList { u"Current Color schemes already exists"_s });
        settings().themeSetting.setValue(defaultThemeProps());
        QTRY_VERIFY(!primary->resetButton());

        // Delete mode: cancel keeps everything; confirm removes and falls back.
        primary->enterDeleteMode(0xFF1976D2);
        QVERIFY(!primary->addButton());
        // Over the marked swatch: a 30 glyph with 12 around it.
        QTRY_COMPARE(primary->findChild<QWidget*>(u"deleteColor"_s)->size(), QSize(54, 54));
        _rig.messages->answer = std::nullopt;
        test::awaitTask(primary->handleDel());
        QVERIFY(primary->isDeleteMode());
        QVERIFY(settings().themeSetting.value() == defaultThemeProps());
        _rig.messages->answer = true;
        test::awaitTask(primary->handleDel());
        QVERIFY(!primary->isDeleteMode());
        QCOMPARE(settings().themeSetting.value().primaryColor, std::nullopt);
        QVERIFY(!settings().themeSetting.value().primaryColors.contains(0xFF1976D2));
        QTRY_VERIFY(primary->resetButton());
        // Compact: a 20 glyph with 4 around, 32 across.
        QCOMPARE(primary->resetButton()->size(), QSize(32, 32));

        _rig.messages->answer = true;
        test::awaitTask(primary->handleReset());
        QVERIFY(settings().themeSetting.value() == defaultThemeProps());
        QTRY_VERIFY(!primary->resetButton());

        // Tapping a swatch selects it.
        primary->swatches().at(1)->click();
        QCOMPARE(settings().themeSetting.value().primaryColor, std::optional(defaultPrimaryColors().first()));
    }

    void fiveTapsTurnDeveloperModeOn()
    {
        auto* page = show(new AboutView(*_rig.controller));
        // Taps on the card beside the version and the description are not the gesture's.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(page->header(), Qt::LeftButton, {}, QPoint(24, 24));
        QVERIFY(!settings().appSetting.value().developerMode);
        QWidget* chip = page->header()->findChild<QWidget*>(u"versionChip"_s);
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(page->header(), Qt::LeftButton, {}, chip->geometry().center());
            _rig.clock.advance(200);
        }
        QVERIFY(settings().appSetting.value().developerMode);
        QCOMPARE(_rig.messages->notifiers, QStringList { u"Developer mode is enabled."_s });
    }

    // A newer version, the latest, and a check that failed: never the "latest" message on failure.
    void updateCheckIsThreeWay_data()
    {
        QTest::addColumn<int>("outcome"); // 0 newer, 1 latest, 2 failed
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("notifiers");
        QTest::newRow("latest")
            << 1 << QStringList { u"Check for updates: The current application is already the latest version"_s } << 0;
        QTest::newRow("failed") << 2 << QStringList {} << 1;
    }

    void updateCheckIsThreeWay()
    {
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(int, notifiers);
        ControllerHooks hooks;
        hooks.checkForUpdate = [outcome]() -> QCoro::Task<std::optional<QVariantMap>> {
            if (outcome == 2)
                throw KarvoError(u"Check error"_s);
            co_return std::nullopt;
        };
        setHooks(hooks);
        auto* page = show(new AboutView(*_rig.controller));
        test::awaitTask(page->checkUpdate());
        QCOMPARE(_rig.messages->messages, messages);
        QCOMPARE(_rig.messages->notifiers.size(), notifiers);
    }

    void developerPageRows()
    {
        writeField(settings().appSetting, lens(&AppSettingProps::developerMode), true);
        auto* page = show(new DeveloperView(*_rig.controller));
        QVERIFY(!page->findChild<ListItem*>(u"crashTest"_s) == !_rig.state->isPreRelease);

        page->findChild<ListItem*>(u"logcat"_s)->tap();
        QVERIFY(settings().appSetting.value().openLogs);

        auto* level = page->findChild<ListItem*>(u"logLevel"_s);
        QCOMPARE(static_cast<QLabel*>(level->subtitle())->text(), u"error"_s);
        runDetached(level->handleTap(), u"tap"_s);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        chooseOption(_window, 0);
        QTRY_COMPARE(settings().patchClashConfig.value().logLevel, LogLevel::debug);
        QTRY_COMPARE(static_cast<QLabel*>(level->subtitle())->text(), u"debug"_s);

        page->findChild<ListItem*>(u"messageTest"_s)->tap();
        QCOMPARE(_rig.messages->notifiers.last(), u"This is a message."_s);

        const qsizetype before = _rig.container->app().logs.value().list().size();
        page->findChild<ListItem*>(u"logsTest"_s)->tap();
        QVERIFY(_rig.container->app().logs.value().list().size() > before);
        QVERIFY(_rig.container->app().logs.value().list().last().payload.startsWith(u"[999]"_s));

        // Clear data asked and refused: nothing runs.
        _rig.messages->answer = false;
        test::awaitTask(page->clearData());
        QVERIFY(!_rig.controller->isCleared());

        // Turned off here, the page stays open.
        page->findChild<ListItem*>(u"developerMode"_s)->tap();
        QVERIFY(!settings().appSetting.value().developerMode);
        QVERIFY(page->isVisible());
    }

    void resourcesShowEditAndSync()
    {
        auto* page = show(new ResourcesView(*_rig.controller));
        QCOMPARE(page->rows().size(), 4);
        QStringList labels;
        for (GeoDataListItem* row : page->rows())
            labels << row->item().label;
        QCOMPARE(labels, (QStringList { u"GEOIP"_s, u"GEOSITE"_s, u"MMDB"_s, u"ASN"_s }));
        GeoDataListItem* geoip = page->rows().first();
        QCOMPARE(geoip->url(), GeoXUrl {}.geoip);
        // No file yet: the file line stays blank.
        QTRY_VERIFY(geoip->findChild<QLabel*>(u"fileInfo"_s));
        QCOMPARE(geoip->findChild<QLabel*>(u"fileInfo"_s)->text(), QString());

        // The default URL: Submit only. A changed one is stored; the others stay.
        runDetached(geoip->updateUrl(geoip->url()), u"edit"_s);
        QTRY_VERIFY(topRouteContent(&_window));
        QVERIFY(!topRouteContent(&_window)->findChild<QPushButton*>(u"reset"_s));
        topRouteContent(&_window)->findChild<TextField*>(u"urlField"_s)->setText(u"ftp://mirror.example/geoip.dat"_s);
        topRouteContent(&_window)->findChild<QPushButton*>(u"submit"_s)->click();
        QTRY_COMPARE(settings().patchClashConfig.value().geoXUrl.geoip, u"ftp://mirror.example/geoip.dat"_s);
        GeoXUrl expected;
        expected.geoip = u"ftp://mirror.example/geoip.dat"_s;
        QVERIFY(settings().patchClashConfig.value().geoXUrl == expected);

        // An empty field keeps the dialog open; a text without a scheme is refused.
        runDetached(geoip->updateUrl(geoip->url()), u"edit"_s);
        QTRY_VERIFY(topRouteContent(&_window));
        QVERIFY(topRouteContent(&_window)->findChild<QPushButton*>(u"reset"_s));
        auto* field = topRouteContent(&_window)->findChild<TextField*>(u"urlField"_s);
        field->setText(QString());
        topRouteContent(&_window)->findChild<QPushButton*>(u"submit"_s)->click();
        QCoreApplication::processEvents();
        QCOMPARE(topRouteContent(&_window)->findChild<TextField*>(u"urlField"_s), field);
        field->setText(u"mirror.example/geoip.dat"_s);
        topRouteContent(&_window)->findChild<QPushButton*>(u"submit"_s)->click();
        QTRY_COMPARE(_rig.messages->messages, QStringList { u"GEOIP: Invalid url"_s });
        QVERIFY(settings().patchClashConfig.value().geoXUrl == expected);

        // Reset stores the default.
        runDetached(geoip->updateUrl(geoip->url()), u"edit"_s);
        QTRY_VERIFY(topRouteContent(&_window));
        topRouteContent(&_window)->findChild<QPushButton*>(u"reset"_s)->click();
        QTRY_VERIFY(settings().patchClashConfig.value().geoXUrl == GeoXUrl {});

        // Sync: the core is asked with the label and the file name; the spinner shows meanwhile.
        bool spinning = false;
        _rig.fake->answers[ActionMethod::updateGeoData] = [&](const json::Json&) {
            spinning = geoip->isUpdating() && geoip->findChild<QWidget*>(u"syncing"_s);
            return json::Json("");
        };
        test::awaitTask(geoip->handleUpdateGeoDataItem());
        QVERIFY(spinning);
        QVERIFY(!geoip->isUpdating());
        const json::Json sent = json::parse(
            QString::fromStdString(_rig.fake->dataOf(ActionMethod::updateGeoData).last().get<std::string>()));
        QVERIFY(sent["geo-type"] == "GEOIP" && sent["geo-name"] == "GEOIP.dat");
        // A refusal is shown as the error, with the chip already back while it shows.
        _rig.fake->answer(ActionMethod::updateGeoData, json::Json("download failed"));
        _rig.messages->messages.clear();
        bool chipWhileTold = false;
        _rig.messages->onMessage = [&] {
            chipWhileTold = !geoip->isUpdating() && geoip->subtitle()->findChild<QWidget*>(u"sync"_s)
                && !geoip->subtitle()->findChild<QWidget*>(u"syncing"_s);
        };
        test::awaitTask(geoip->handleUpdateGeoDataItem());
        _rig.messages->onMessage = nullptr;
        QCOMPARE(_rig.messages->messages, QStringList { u"tip: download failed"_s });
        QVERIFY(chipWhileTold);
        QTRY_VERIFY(geoip->subtitle()->findChild<QWidget*>(u"sync"_s));
    }

    // In a home with a file outside the profiles folder and a link inside pointing out, prune
    // and clear data remove the link itself and leave what it points at.
    void pruneAndClearStayInside()
    {
        QTemporaryDir outside;
        QFile keep(outside.filePath(u"keep.yaml"_s));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        QDir().mkpath(appPath().profilesPath());
        QDir().mkpath(appPath().scriptsDirPath());
        const QString link = QDir(appPath().profilesPath()).filePath(u"42.yaml"_s);
        const QString dirLink = QDir(appPath().scriptsDirPath()).filePath(u"7.js"_s);
        QFile::remove(link);
        QFile::remove(dirLink);
        QVERIFY(QFile::link(outside.filePath(u"keep.yaml"_s), link));
        QVERIFY(QFile::link(outside.path(), dirLink));
        const QString orphan = QDir(appPath().profilesPath()).filePath(u"43.yaml"_s);
        QFile(orphan).open(QIODevice::WriteOnly);

        test::awaitTask(_rig.controller->shakingStore());
        // Links are no orphaned files of ours: they stay, and what they point at is untouched.
        QVERIFY(QFileInfo(link).isSymLink() && QFileInfo(dirLink).isSymLink());
        QVERIFY(QFile::exists(outside.filePath(u"keep.yaml"_s)));
        // Plain orphans go through the core; links never do.
        for (const json::Json& path : _rig.fake->dataOf(ActionMethod::deleteFile)) {
            const QString p = QString::fromStdString(path.get<std::string>());
            QVERIFY2(p == orphan, qPrintable(p));
        }

        // Clear data: a settings save waiting to run never brings the document back.
        QFile::remove(link);
        QVERIFY(QFile::link(outside.filePath(u"keep.yaml"_s), link));
        QVERIFY(QFile::link(outside.path(), QDir(appPath().profilesPath()).filePath(u"providers"_s)));
        Shell shell;
        shell.setWindow(std::make_shared<FakeWindow>());
        test::RecordingCommandRunner runner;
        plugins::Proxy systemProxy(runner);
        ControllerHooks hooks;
        hooks.shell = &shell;
        hooks.systemProxy = &systemProxy;
        hooks.updateDns = [](bool) -> QCoro::Task<> { co_return; };
        bool ended = false;
        hooks.endProcess = [&ended] { ended = true; };
        hooks.deletePath = [](const QString& path) { QFile::remove(path); };
        setHooks(hooks);
        test::awaitTask(preferences().saveConfig(_rig.controller->config()));
        writeField(settings().appSetting, lens(&AppSettingProps::autoRun), true);
        _rig.controller->savePreferencesDebounce();
        test::awaitTask(_rig.controller->handleClear());
        QTRY_VERIFY(ended);
        _rig.clock.advance(10'000);
        QCoreApplication::processEvents();
        QVERIFY(!test::awaitTask(preferences().getConfigMap()).has_value());
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(outside.filePath(u"keep.yaml"_s)));
        QVERIFY(QFileInfo(outside.path()).isDir());
        for (const json::Json& path : _rig.fake->dataOf(ActionMethod::deleteFile)) {
            const QString p = QString::fromStdString(path.get<std::string>());
            QVERIFY2(QFileInfo(p).absolutePath() == QDir(appPath().profilesPath()).absolutePath() || p == orphan,
                qPrintable(p));
            QVERIFY2(!p.endsWith(u"/providers"_s), qPrintable(p));
        }
    }
};

KARVO_TEST_GUI_MAIN(TestToolsViews)
#include "tst_tools_views.moc"
