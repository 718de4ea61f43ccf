#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "await_task.h"
#include "common/json.h"
#include "common/yaml_reader.h"
#include "controller/app_controller.h"
#include "controller_fixtures.h"
#include "controller_rig.h"
#include "core/core_service.h"
#include "platform/app_path.h"
#include "scrambled_config.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/config/config_view.h"
#include "ui/views/config/dns_view.h"
#include "ui/views/config/network_view.h"
#include "ui/views/config/port_dialog.h"
#include "ui/views/kit/animated_height_box.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/setting_row.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/text_field.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::topRouteContent;

namespace {

void dismissTop(QWidget& window)
{
    openRoutes(&window).last()->pop();
}

QStringList visibleTitles(QWidget* root)
{
    QStringList titles;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* header = qobject_cast<ListHeader*>(w))
            titles << u"# "_s + header->title();
        else if (auto* row = qobject_cast<ListItem*>(w)) {
            if (auto* label = qobject_cast<QLabel*>(row->title()))
                titles << label->text();
        }
    }
    return titles;
}

// The document with one change made by `edit`.
Config changed(Config config, const std::function<void(Config&)>& edit)
{
    edit(config);
    return config;
}

using Edit = std::function<void(Config&)>;

// The message the field shows for `text`.
std::optional<QString> messageFor(TextField* field, const QString& text)
{
    field->setText(text);
    field->validate();
    return field->errorText();
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestConfigViews : public QObject
{
    Q_OBJECT

    ControllerRig _rig;
    QWidget _window;
    QVBoxLayout* _layout = nullptr;
    QTemporaryDir _home;

    SettingsProviders& settings() { return _rig.container->settings(); }

    template <typename W> W* show(W* page)
    {
        _layout->addWidget(page);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    ListItem* row(QWidget* root, const QString& name)
    {
        auto* found = root->findChild<ListItem*>(name);
        if (!found)
            qWarning("no row %s", qPrintable(name));
        return found;
    }

    void tapRow(ListItem* item) { runDetached(item->handleTap(), u"tap"_s); }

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
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
    }

    void cleanup()
    {
        for (ModalRoute* route : openRoutes(&_window))
            route->pop();
        QTest::qWait(1);
        while (QLayoutItem* item = _layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        _rig.reset();
    }

    // Every switch of the basic page writes its field and only that field of the document.
    void generalSwitches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("initiallyOn");
        QTest::addColumn<Edit>("edit");
        QTest::newRow("ipv6") << u"ipv6"_s << true << Edit([](Config& c) { c.patchClashConfig.ipv6 = false; });
        QTest::newRow("allowLan") << u"allowLan"_s << false
                                  << Edit([](Config& c) { c.patchClashConfig.allowLan = true; });
        QTest::newRow("unifiedDelay") << u"unifiedDelay"_s << true
                                      << Edit([](Config& c) { c.patchClashConfig.unifiedDelay = false; });
        QTest::newRow("appendSystemDns") << u"appendSystemDns"_s << false
                                         << Edit([](Config& c) { c.networkProps.appendSystemDns = true; });
        QTest::newRow("findProcessMode") << u"findProcessMode"_s << true << Edit([](Config& c) {
            c.patchClashConfig.findProcessMode = FindProcessMode::off;
        });
        QTest::newRow("tcpConcurrent") << u"tcpConcurrent"_s << true
                                       << Edit([](Config& c) { c.patchClashConfig.tcpConcurrent = false; });
        QTest::newRow("geodataLoader") << u"geodataLoader"_s << true << Edit([](Config& c) {
            c.patchClashConfig.geodataLoader = GeodataLoader::standard;
        });
        QTest::newRow("externalController")
            << u"externalController"_s << false
            << Edit([](Config& c) { c.patchClashConfig.externalController = ExternalControllerStatus::open; });
    }

    void generalSwitches()
    {
        QFETCH(QString, name);
        QFETCH(bool, initiallyOn);
        QFETCH(Edit, edit);
        auto* page = show(new ConfigView(*_rig.controller));
        ListItem* item = row(page, name);
        QVERIFY(item);
        QCOMPARE(item->findChild<Switch*>()->isChecked(), initiallyOn);
        const Config before = settings().config.value();
        item->tap();
        QVERIFY(settings().config.value() == changed(before, edit));
        QTRY_COMPARE(item->findChild<Switch*>()->isChecked(), !initiallyOn);
        item->tap();
        QVERIFY(settings().config.value() == before);
    }

    void basicPageOrder()
    {
        auto* page = show(new ConfigView(*_rig.controller));
        QCOMPARE(visibleTitles(page),
            (QStringList { u"UA"_s, u"Tcp keep alive interval"_s, u"Test url"_s, u"Port"_s, u"Hosts"_s, u"IPv6"_s,
                u"AllowLan"_s, u"Unified delay"_s, u"Append System DNS"_s, u"Find process"_s, u"TCP concurrent"_s,
                u"Geo Low Memory Mode"_s, u"ExternalController"_s }));
        QCOMPARE(static_cast<QLabel*>(row(page, u"keepAliveInterval"_s)->subtitle())->text(), u"30 Seconds"_s);
        QCOMPARE(static_cast<QLabel*>(row(page, u"port"_s)->subtitle())->text(), u"7892"_s);
    }

    void keepAliveDialog()
    {
        auto* page = show(new ConfigView(*_rig.controller));
        ListItem* item = row(page, u"keepAliveInterval"_s);
        const Config before = settings().config.value();

        tapRow(item);
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        auto* dialog = qobject_cast<InputDialog*>(topRouteContent(&_window));
        dialog->field()->setText(u"12a"_s);
        QCOMPARE(messageFor(dialog->field(), u"12a"_s), std::optional(u"Interval must be a number"_s));
        QCOMPARE(messageFor(dialog->field(), QString()), std::optional(u"Interval cannot be empty"_s));
        dialog->handleUpdate();
        QCOMPARE(topRouteContent(&_window), dialog); // still open
        dialog->field()->setText(u" -15 "_s);
        dialog->handleUpdate();
        QTRY_COMPARE(settings().patchClashConfig.value().keepAliveInterval, -15);
        QVERIFY(settings().config.value()
            == changed(before, [](Config& c) { c.patchClashConfig.keepAliveInterval = -15; }));
        QTRY_COMPARE(static_cast<QLabel*>(item->subtitle())->text(), u"-15 Seconds"_s);

        // Dismissed: nothing. Reset: 30, without validation.
        tapRow(item);
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        dismissTop(_window);
        QTRY_VERIFY(!topRouteContent(&_window));
        QCOMPARE(settings().patchClashConfig.value().keepAliveInterval, -15);
        tapRow(item);
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        qobject_cast<InputDialog*>(topRouteContent(&_window))->handleReset();
        QTRY_COMPARE(settings().patchClashConfig.value().keepAliveInterval, 30);
    }

    void testUrlAndUaDialogs()
    {
        auto* page = show(new ConfigView(*_rig.controller));
        tapRow(row(page, u"testUrl"_s));
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        auto* dialog = qobject_cast<InputDialog*>(topRouteContent(&_window));
        QCOMPARE(messageFor(dialog->field(), u"HTTPS://x.example/204"_s), std::optional(u"Test url must be a url"_s));
        dialog->field()->setText(u"https://probe.example/generate_204"_s);
        dialog->handleUpdate();
        QTRY_COMPARE(settings().appSetting.value().testUrl, u"https://probe.example/generate_204"_s);

        // The UA: a dismissed dialog keeps a set value; "Default" clears it.
        writeField(settings().patchClashConfig, lens(&ClashConfig::globalUa), std::optional(u"curl/8"_s));
        ListItem* ua = row(page, u"globalUa"_s);
        QTRY_COMPARE(static_cast<QLabel*>(ua->subtitle())->text(), u"curl/8"_s);
        tapRow(ua);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        QCOMPARE(qobject_cast<OptionsDialog*>(topRouteContent(&_window))->rows().size(), 1);
        dismissTop(_window);
        QTRY_VERIFY(!topRouteContent(&_window));
        QCOMPARE(settings().patchClashConfig.value().globalUa, std::optional(u"curl/8"_s));
        tapRow(ua);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        static_cast<ListTile*>(qobject_cast<OptionsDialog*>(topRouteContent(&_window))->rows().first())->tap();
        QTRY_COMPARE(settings().patchClashConfig.value().globalUa, std::nullopt);
    }

    void hostsEditorWritesTheMapOnlyWhenClosedWithIt()
    {
        auto* page = show(new ConfigView(*_rig.controller));
        ListItem* hosts = row(page, u"hosts"_s);
        tapRow(hosts);
        QTRY_VERIFY(qobject_cast<MapInputPage*>(topRouteContent(&_window)));
        // Closed by a tap beside the sheet: nothing.
        dismissTop(_window);
        QTRY_VERIFY(!topRouteContent(&_window));
        QVERIFY(settings().patchClashConfig.value().hosts.isEmpty());
        tapRow(hosts);
        QTRY_VERIFY(qobject_cast<MapInputPage*>(topRouteContent(&_window)));
        popRoute(topRouteContent(&_window),
            QVariant::fromValue(MapInputPage::Map { { u"router.lan"_s, u"192.168.1.1"_s } }));
        QTRY_COMPARE(
            settings().patchClashConfig.value().hosts, (OrderedMap<QString> { { u"router.lan"_s, u"192.168.1.1"_s } }));
    }

    // The port table: ranges, conflicts by number, hidden fields, reset and dismissal.
    void portDialog()
    {
        auto* page = show(new ConfigView(*_rig.controller));
        const Config before = settings().config.value();

        // Submit with the defaults stores them again.
        tapRow(row(page, u"port"_s));
        QTRY_VERIFY(qobject_cast<PortDialog*>(topRouteContent(&_window)));
        auto* dialog = qobject_cast<PortDialog*>(topRouteContent(&_window));
        dialog->handleUpdate();
        QTRY_VERIFY(!topRouteContent(&_window));
        QVERIFY(settings().config.value() == before);

        // Expanded with zeros: nothing closes until every shown port is valid and distinct.
        tapRow(row(page, u"port"_s));
        QTRY_VERIFY(qobject_cast<PortDialog*>(topRouteContent(&_window)));
        dialog = qobject_cast<PortDialog*>(topRouteContent(&_window));
        dialog->handleMore();
        dialog->handleUpdate();
        QCOMPARE(topRouteContent(&_window), dialog);
        const auto& f = dialog->fields();
        QStringList labels;
        for (TextField* field : f)
            labels << field->editor()->accessibleName();
        QCOMPARE(
            labels, (QStringList { u"Mixed Port"_s, u"Port"_s, u"Socks Port"_s, u"Redir Port"_s, u"Tproxy Port"_s }));
        // Typing one port checks the other shown ones: a clash shows under both, and changing
        // one of them clears both.
        auto* typed = static_cast<QLineEdit*>(f[1]->editor());
        typed->selectAll();
        QTest::keyClicks(typed, u"7892"_s);
        QCOMPARE(f[0]->errorText(), std::optional(u"Please enter a different port"_s));
        QCOMPARE(f[1]->errorText(), std::optional(u"Please enter a different port"_s));
        QTest::keyClick(typed, Qt::Key_Backspace);
        QTest::keyClicks(typed, u"3"_s);
        QCOMPARE(f[0]->errorText(), std::nullopt);
        QCOMPARE(f[1]->errorText(), std::nullopt);
        f[1]->setText(u"08080"_s);
        f[2]->setText(u"8080"_s);
        f[3]->setText(u"9000"_s);
        f[4]->setText(u" 9001 "_s);
        dialog->handleUpdate();
        QCOMPARE(topRouteContent(&_window), dialog); // 08080 and 8080 are one port
        QVERIFY(settings().config.value() == before);
        f[2]->setText(u"8081"_s);
        dialog->handleUpdate();
        QTRY_VERIFY(!topRouteContent(&_window));
        QVERIFY(settings().config.value() == changed(before, [](Config& c) {
            c.patchClashConfig.port = 8080;
            c.patchClashConfig.socksPort = 8081;
            c.patchClashConfig.redirPort = 9000;
            c.patchClashConfig.tproxyPort = 9001;
        }));
        QTRY_COMPARE(static_cast<QLabel*>(row(page, u"port"_s)->subtitle())->text(), u"7892"_s);

        // A hidden field holding no number is shown again, never stored.
        tapRow(row(page, u"port"_s));
        QTRY_VERIFY(qobject_cast<PortDialog*>(topRouteContent(&_window)));
        dialog = qobject_cast<PortDialog*>(topRouteContent(&_window));
        // The further ports slide open over 200 ms, clipped: half-way they are part shown.
        auto* more = dialog->findChild<AnimatedHeightBox*>();
        QCOMPARE(more->sizeHint().height(), 0);
        dialog->handleMore();
        more->controller()->setElapsed(100);
        const int halfWay = more->sizeHint().height();
        more->controller()->finish();
        QVERIFY(halfWay > 0 && halfWay < more->sizeHint().height());
        QCOMPARE(more->sizeHint().height(), more->targetHeight());
        dialog->fields()[1]->setText(u"80x"_s);
        dialog->handleMore();
        dialog->fields()[0]->setText(u"7893"_s);
        dialog->handleUpdate();
        QCOMPARE(topRouteContent(&_window), dialog);
        QVERIFY(dialog->isExpanded());
        QCOMPARE(settings().patchClashConfig.value().mixedPort, 7892);

        // Dismissed: nothing. Reset refused: nothing; confirmed: the defaults.
        dismissTop(_window);
        QTRY_VERIFY(!topRouteContent(&_window));
        QCOMPARE(settings().patchClashConfig.value().port, 8080);
        tapRow(row(page, u"port"_s));
        QTRY_VERIFY(qobject_cast<PortDialog*>(topRouteContent(&_window)));
        dialog = qobject_cast<PortDialog*>(topRouteContent(&_window));
        _rig.messages->answer = false;
        test::awaitTask(dialog->handleReset());
        QCOMPARE(topRouteContent(&_window), dialog);
        QCOMPARE(settings().patchClashConfig.value().port, 8080);
        _rig.messages->answer = true;
        test::awaitTask(dialog->handleReset());
        QTRY_VERIFY(!topRouteContent(&_window));
        QVERIFY(settings().config.value() == before);
    }

    void networkRows()
    {
        auto* page = show(new NetworkListView(*_rig.container));
        QCOMPARE(visibleTitles(page),
            (QStringList { u"# System"_s, u"System proxy"_s, u"Bypass domain"_s, u"# Options"_s, u"TUN"_s,
                u"Auto set system DNS"_s, u"Stack mode"_s }));
        ListItem* stack = row(page, u"tunStack"_s);
        QCOMPARE(static_cast<QLabel*>(stack->subtitle())->text(), u"mixed"_s);
        const Config before = settings().config.value();
        tapRow(stack);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        static_cast<ListTile*>(qobject_cast<OptionsDialog*>(topRouteContent(&_window))->rows().at(1))->tap();
        QTRY_COMPARE(settings().patchClashConfig.value().tun.stack, TunStack::system);
        QVERIFY(settings().config.value()
            == changed(before, [](Config& c) { c.patchClashConfig.tun.stack = TunStack::system; }));
        row(page, u"tun"_s)->tap();
        QVERIFY(settings().config.value() == changed(before, [](Config& c) {
            c.patchClashConfig.tun.stack = TunStack::system;
            c.patchClashConfig.tun.enable = true;
        }));
        // An emptied bypass list is stored empty.
        tapRow(row(page, u"bypassDomain"_s));
        QTRY_VERIFY(qobject_cast<ListInputPage*>(topRouteContent(&_window)));
        popRoute(topRouteContent(&_window), QVariant(QStringList {}));
        QTRY_VERIFY(settings().networkSetting.value().bypassDomain.isEmpty());
    }

    void advancedPageAndDnsReset()
    {
        auto* page = show(new AdvancedConfigView(*_rig.controller));
        QCOMPARE(visibleTitles(page), (QStringList { u"Network"_s, u"DNS"_s, u"Added rules"_s, u"Script"_s }));

        writeField(settings().patchClashConfig, lens(&ClashConfig::dns) / &Dns::listen, u"127.0.0.1:53"_s);
        writeField(settings().patchClashConfig, lens(&ClashConfig::mixedPort), 7000);
        _rig.messages->answer = false;
        test::awaitTask(resetDns(*_rig.controller));
        QCOMPARE(settings().patchClashConfig.value().dns.listen, u"127.0.0.1:53"_s);
        _rig.messages->answer = true;
        test::awaitTask(resetDns(*_rig.controller));
        QVERIFY(settings().patchClashConfig.value().dns == Dns {});
        QCOMPARE(settings().patchClashConfig.value().mixedPort, 7000);
        QCOMPARE(_rig.messages->messages.last(), u"Reset: Make sure to reset"_s);
    }

    // Each DNS switch writes its own field of the section and nothing else.
    void dnsSwitches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Edit>("edit");
        QTest::newRow("enable") << u"enable"_s << Edit([](Config& c) { c.patchClashConfig.dns.enable = false; });
        QTest::newRow("useHosts") << u"useHosts"_s << Edit([](Config& c) { c.patchClashConfig.dns.useHosts = false; });
        QTest::newRow("useSystemHosts") << u"useSystemHosts"_s
                                        << Edit([](Config& c) { c.patchClashConfig.dns.useSystemHosts = false; });
        QTest::newRow("ipv6") << u"ipv6"_s << Edit([](Config& c) { c.patchClashConfig.dns.ipv6 = false; });
        QTest::newRow("respectRules") << u"respectRules"_s
                                      << Edit([](Config& c) { c.patchClashConfig.dns.respectRules = true; });
        QTest::newRow("preferH3") << u"preferH3"_s << Edit([](Config& c) { c.patchClashConfig.dns.preferH3 = true; });
        QTest::newRow("geoip") << u"geoip"_s
                               << Edit([](Config& c) { c.patchClashConfig.dns.fallbackFilter.geoip = false; });
        QTest::newRow("overrideDns") << u"overrideDns"_s << Edit([](Config& c) { c.overrideDns = true; });
    }

    void dnsSwitches()
    {
        QFETCH(QString, name);
        QFETCH(Edit, edit);
        auto* page = show(new DnsListView(*_rig.container));
        const Config before = settings().config.value();
        row(page, name)->tap();
        QVERIFY(settings().config.value() == changed(before, edit));
    }

    void dnsInputsModeAndLists()
    {
        auto* page = show(new DnsListView(*_rig.container));
        const Config before = settings().config.value();
        ListItem* mode = row(page, u"enhancedMode"_s);
        QCOMPARE(static_cast<QLabel*>(mode->subtitle())->text(), u"fakeIp"_s);
        tapRow(mode);
        QTRY_VERIFY(qobject_cast<OptionsDialog*>(topRouteContent(&_window)));
        auto* options = qobject_cast<OptionsDialog*>(topRouteContent(&_window));
        QCOMPARE(options->rows().size(), 4);
        static_cast<ListTile*>(options->rows().at(2))->tap();
        QTRY_COMPARE(settings().patchClashConfig.value().dns.enhancedMode, DnsMode::redirHost);

        tapRow(row(page, u"listen"_s));
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        auto* input = qobject_cast<InputDialog*>(topRouteContent(&_window));
        QCOMPARE(messageFor(input->field(), QString()), std::optional(u"Listen cannot be empty"_s));
        input->field()->setText(u" [::]:1053 "_s);
        input->handleUpdate();
        QTRY_COMPARE(settings().patchClashConfig.value().dns.listen, u" [::]:1053 "_s);

        // Leaving a list editor unchanged writes the same list: the document is equal.
        const Config edited = settings().config.value();
        tapRow(row(page, u"nameserver"_s));
        QTRY_VERIFY(qobject_cast<ListInputPage*>(topRouteContent(&_window)));
        qobject_cast<ListInputPage*>(topRouteContent(&_window))->back();
        QTRY_VERIFY(!topRouteContent(&_window));
        QVERIFY(settings().config.value() == edited);
        QVERIFY(!(edited == before));
    }

    // A DNS edit made on the page reaches the core's configuration file, through the YAML writer.
    void dnsEditReachesTheCore()
    {
        QTcpServer fast;
        QVERIFY(fast.listen(QHostAddress::LocalHost));
        const QString home = appPath().homeDirPath();
        QDir().mkpath(home);
        QVERIFY(test::writeCoreGeoFiles(home));
        QDir().mkpath(appPath().profilesPath());
        QFile profileFile(appPath().getProfilePath(1));
        QVERIFY(profileFile.open(QIODevice::WriteOnly));
        profileFile.write(controllerProfileYaml(fast.serverPort(), fast.serverPort()).toUtf8());
        profileFile.close();

        CoreEventManager events;
        CoreService service(
            _home.filePath(u"core.sock"_s), qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, events);
        CoreTimeouts timeouts;
        timeouts.connect = 3s;
        timeouts.reply = 5s;
        service.setTimeouts(timeouts);
        CoreController core(service);
        GlobalState state;
        state.setCoreController(&core);
        state.setMessages(_rig.messages);
        ProviderContainer container;
        Debouncer debouncer;
        AppController controller(core, state, debouncer);
        ControllerHooks hooks;
        hooks.exitApp = []() -> QCoro::Task<> { co_return; };
        controller.setHooks(hooks);
        controller.bind(container);
        Profile profile;
        profile.id = 1;
        profile.label = u"local"_s;
        container.database().profiles().setValue({ profile });
        container.settings().currentProfileId.setValue(1);

        auto* page = show(new DnsListView(container));
        row(page, u"overrideDns"_s)->tap();
        // A value a YAML line could not hold as it stands.
        const QString listen = u"0.0.0.0:1053 #x: [y]"_s;
        tapRow(row(page, u"listen"_s));
        QTRY_VERIFY(qobject_cast<InputDialog*>(topRouteContent(&_window)));
        auto* input = qobject_cast<InputDialog*>(topRouteContent(&_window));
        input->field()->setText(listen);
        input->handleUpdate();
        QTRY_COMPARE(container.settings().patchClashConfig.value().dns.listen, listen);
        writeField(container.settings().patchClashConfig, lens(&ClashConfig::dns) / &Dns::nameserver,
            QStringList { u"system://"_s, u"https://doh.example/dns-query"_s });

        test::awaitTask(controller._connectCore());
        test::awaitTask(controller._initCore());
        QVERIFY2(test::awaitTask(controller.applyProfile(true)), qPrintable(_rig.messages->notifiers.join(u'|')));
        QFile file(appPath().configFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<QString> clear = standin::decryptConfig(file.readAll());
        QVERIFY(clear);
        const json::Json config = parseYaml(clear->toUtf8());
        QCOMPARE(QString::fromStdString(config["dns"]["listen"].get<std::string>()), listen);
        QCOMPARE(QString::fromStdString(config["dns"]["enhanced-mode"].get<std::string>()), u"fake-ip"_s);
        // The profile has no DNS of its own: "system://" goes at the end of the edited list,
        // whatever the list holds.
        QCOMPARE(QString::fromStdString(config["dns"]["nameserver"].dump()),
            QString::fromLatin1("[\"system:/"
                                "/\",\"https:/"
                                "/doh.example/dns-query\",\"system:/"
                                "/\"]"));
        test::awaitTask(service.destroy());
    }
};

KARVO_TEST_GUI_MAIN(TestConfigViews)
#include "tst_config_views.moc"
