#include <QCoreApplication>

#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "l10n/intl.h"
#include "l10n/message_lookup.h"
#include "l10n/messages_all.h"
#include "test_main.h"

using namespace Qt::Literals::StringLiterals;
using karvo::AppLocalizationDelegate;
using karvo::AppLocalizations;
using karvo::Locale;

Q_DECLARE_METATYPE(Locale)
Q_DECLARE_METATYPE(std::optional<Locale>)

// A count text's accessor, for tables of numbers.
using CountText = QString (AppLocalizations::*)(int) const;
Q_DECLARE_METATYPE(CountText)

namespace {

Locale locale(const QString& language, std::optional<QString> script = {}, std::optional<QString> country = {})
{
    return { language, std::move(script), std::move(country) };
}

// The text a compiled catalog holds for a key, or the English one when that catalog is absent.
QString catalogText(const QString& catalog, const QString& key, const QStringList& args = {})
{
    const karvo::MessageLookup* lookup = karvo::findExact(catalog);
    if (!lookup)
        lookup = karvo::findExact(u"en"_s);
    return lookup->lookup(key, args).value_or(u"<missing>"_s);
}

} // namespace

// The lookup state is process-wide and only grows, so the functions run in this order: first
// what holds before any load, then loading, then lookups with catalogs registered.
class TestAppLocalizations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeFirstLoadEverythingIsEnglish()
    {
        QVERIFY(!AppLocalizations::current());
        const AppLocalizations l10n;
        QCOMPARE(l10n.cancel(), u"Cancel"_s);
        QCOMPARE(l10n.minutesAgo(5), u"5 minutes ago"_s);
        QCOMPARE(l10n.byName(u"dashboard"_s), u"dashboard"_s);

        // A locale without a catalog registers nothing: still no catalog to consult.
        QVERIFY(!karvo::initializeMessages(u"de_DE"_s));
        QVERIFY(!karvo::intl::hasRegisteredCatalogs());

        // The accessor loads English when it is read before any load.
        QCOMPARE(karvo::l10n().cancel(), u"Cancel"_s);
        QCOMPARE(karvo::intl::defaultLocale(), std::optional<QString>(u"en"_s));
    }

    void canonicalForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("language");
        QTest::newRow("bare language") << "en"
                                       << "en"
                                       << "en";
        QTest::newRow("hyphen, small country") << "zh-tw"
                                               << "zh_TW"
                                               << "zh";
        QTest::newRow("small country") << "en_us"
                                       << "en_US"
                                       << "en";
        QTest::newRow("capital language") << "EN-gb"
                                          << "en_GB"
                                          << "en";
        QTest::newRow("three-letter language") << "ast-es"
                                               << "ast_ES"
                                               << "ast";
        QTest::newRow("numeric region") << "es_419"
                                        << "es_419"
                                        << "es";
        QTest::newRow("script and country kept") << "zh_Hans_CN"
                                                 << "zh_Hans_CN"
                                                 << "zh";
        QTest::newRow("long rest kept as is") << "zh-hant"
                                              << "zh_hant"
                                              << "zh";
        QTest::newRow("short name unchanged") << "zh-T"
                                              << "zh-T"
                                              << "zh";
        QTest::newRow("no separator at 2 or 3") << "abcde_f"
                                                << "abcde_f"
                                                << "abcde_f";
    }

    void canonicalForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QFETCH(QString, language);
        QCOMPARE(karvo::intl::canonicalizedLocale(name), canonical);
        QCOMPARE(karvo::intl::shortLocale(name), language);
    }

    void load_data()
    {
        QTest::addColumn<Locale>("requested");
        QTest::addColumn<QString>("defaultLocale");
        QTest::addColumn<QString>("catalog"); // whose texts show; "en" for the fallback

        QTest::newRow("ja_JP through its language") << locale(u"ja"_s, {}, u"JP"_s) << "ja_JP"
                                                    << "ja";
        QTest::newRow("zh alone has no catalog") << locale(u"zh"_s) << "zh"
                                                 << "en";
        QTest::newRow("zh_HK has no catalog") << locale(u"zh"_s, {}, u"HK"_s) << "zh_HK"
                                              << "en";
        QTest::newRow("script keeps zh_Hans_CN apart") << locale(u"zh"_s, u"Hans"_s, u"CN"_s) << "zh_Hans_CN"
                                                       << "en";
        QTest::newRow("empty country drops the script") << locale(u"zh"_s, u"Hant"_s, u""_s) << "zh"
                                                        << "en";
        QTest::newRow("zh_CN") << locale(u"zh"_s, {}, u"CN"_s) << "zh_CN"
                               << "zh_CN";
        QTest::newRow("canonical form of ZH_tw") << locale(u"ZH"_s, {}, u"tw"_s) << "zh_TW"
                                                 << "zh_TW";
        QTest::newRow("unsupported language") << locale(u"de"_s, {}, u"DE"_s) << "de_DE"
                                              << "en";
        QTest::newRow("en_US") << locale(u"en"_s, {}, u"US"_s) << "en_US"
                               << "en";
        QTest::newRow("ko") << locale(u"ko"_s) << "ko"
                            << "ko";
        QTest::newRow("ru_RU") << locale(u"ru"_s, {}, u"RU"_s) << "ru_RU"
                               << "ru";
        QTest::newRow("vi") << locale(u"vi"_s) << "vi"
                            << "vi";
        QTest::newRow("back to en") << locale(u"en"_s) << "en"
                                    << "en";
    }

    void load()
    {
        QFETCH(Locale, requested);
        QFETCH(QString, defaultLocale);
        QFETCH(QString, catalog);

        const auto before = AppLocalizations::current();
        const auto loaded = AppLocalizations::load(requested);
        QVERIFY(loaded);
        QCOMPARE(AppLocalizations::current(), loaded);
        QVERIFY(loaded != before);
        QCOMPARE(karvo::intl::defaultLocale(), std::optional<QString>(defaultLocale));
        QCOMPARE(loaded->cancel(), catalogText(catalog, u"cancel"_s));
        QCOMPARE(loaded->minutesAgo(5), catalogText(catalog, u"minutesAgo"_s, { u"5"_s }));
    }

    void catalogFoundThroughCanonicalForm()
    {
        if (!karvo::findExact(u"zh_TW"_s))
            QSKIP("the traditional Chinese catalog is not compiled in");
        QVERIFY(karvo::initializeMessages(u"ZH-tw"_s));
        QVERIFY(karvo::intl::isRegistered(u"zh_TW"_s));
        QVERIFY(!karvo::intl::isRegistered(u"ZH-tw"_s));
        QVERIFY(!karvo::initializeMessages(u"xx"_s));
    }

    void englishTexts()
    {
        const auto en = AppLocalizations::load(locale(u"en"_s));
        QCOMPARE(en->cancel(), u"Cancel"_s);
        QCOMPARE(en->HistoryDoc(), u"My purchase history"_s);
        QCOMPARE(en->delete_(), catalogText(u"en"_s, u"delete"_s));
        QCOMPARE(en->minutesAgo(1), u"1 minute ago"_s);
        QCOMPARE(en->daysAgo(0), u"0 days ago"_s);
        QCOMPARE(en->yearsAgo(-2), u"-2 years ago"_s);
        QCOMPARE(en->yearsAgo(-1), u"-1 year ago"_s);
        QCOMPARE(en->retryWithCount(1, 3), u"Retry (1/3)"_s);
        QCOMPARE(en->requestFailedRetries(3), u"Request failed, retried 3 times"_s);
        QCOMPARE(en->remainingDaysPrefix(12), u"Remaining 12 days,renew now"_s);
        QCOMPARE(en->deleteTip(en->script()), u"Are you sure you want to delete the current Script?"_s);
        QCOMPARE(en->details(QString()), u" details"_s);
        // Arguments go in as they are, never substituted a second time.
        QCOMPARE(en->refreshFailed(u"{0} {error} $1 \\n"_s), u"Refresh failed: {0} {error} $1 \\n"_s);
    }

    // Each count text for 1, 2, 5, 11, 21 and 22: English one/other, Russian one/few/many, and a
    // language that writes every number alike.
    void countTexts_data()
    {
        using Text = CountText;
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Text>("text");
        QTest::addColumn<QStringList>("expected");
        const auto add = [](const char* name, const char* locale, Text text, const QStringList& expected) {
            QTest::newRow((QByteArray(name) + ' ' + locale).constData())
                << QString::fromLatin1(locale) << text << expected;
        };
        // clang-format off
        add("minutesAgo", "en", &AppLocalizations::minutesAgo, { u"1 minute ago"_s, u"2 minutes ago"_s,
            u"5 minutes ago"_s, u"11 minutes ago"_s, u"21 minutes ago"_s, u"22 minutes ago"_s });
        add("minutesAgo", "ru", &AppLocalizations::minutesAgo, { u"1 минуту назад"_s, u"2 минуты назад"_s,
            u"5 минут назад"_s, u"11 минут назад"_s, u"21 минуту назад"_s, u"22 минуты назад"_s });
        add("minutesAgo", "ja", &AppLocalizations::minutesAgo, { u"1 分前"_s, u"2 分前"_s, u"5 分前"_s,
            u"11 分前"_s, u"21 分前"_s, u"22 分前"_s });
        add("hoursAgo", "en", &AppLocalizations::hoursAgo, { u"1 hour ago"_s, u"2 hours ago"_s,
            u"5 hours ago"_s, u"11 hours ago"_s, u"21 hours ago"_s, u"22 hours ago"_s });
        add("hoursAgo", "ru", &AppLocalizations::hoursAgo, { u"1 час назад"_s, u"2 часа назад"_s,
            u"5 часов назад"_s, u"11 часов назад"_s, u"21 час назад"_s, u"22 часа назад"_s });
        add("daysAgo", "en", &AppLocalizations::daysAgo, { u"1 day ago"_s, u"2 days ago"_s,
            u"5 days ago"_s, u"11 days ago"_s, u"21 days ago"_s, u"22 days ago"_s });
        add("daysAgo", "ru", &AppLocalizations::daysAgo, { u"1 день назад"_s, u"2 дня назад"_s,
            u"5 дней назад"_s, u"11 дней назад"_s, u"21 день назад"_s, u"22 дня назад"_s });
        add("monthsAgo", "en", &AppLocalizations::monthsAgo, { u"1 month ago"_s, u"2 months ago"_s,
            u"5 months ago"_s, u"11 months ago"_s, u"21 months ago"_s, u"22 months ago"_s });
        add("monthsAgo", "ru", &AppLocalizations::monthsAgo, { u"1 месяц назад"_s, u"2 месяца назад"_s,
            u"5 месяцев назад"_s, u"11 месяцев назад"_s, u"21 месяц назад"_s, u"22 месяца назад"_s });
        add("yearsAgo", "en", &AppLocalizations::yearsAgo, { u"1 year ago"_s, u"2 years ago"_s,
            u"5 years ago"_s, u"11 years ago"_s, u"21 years ago"_s, u"22 years ago"_s });
        add("yearsAgo", "ru", &AppLocalizations::yearsAgo, { u"1 год назад"_s, u"2 года назад"_s,
            u"5 лет назад"_s, u"11 лет назад"_s, u"21 год назад"_s, u"22 года назад"_s });
        add("pleaseWaitSeconds", "en", &AppLocalizations::pleaseWaitSeconds, {
            u"Please wait 1 second before refreshing"_s, u"Please wait 2 seconds before refreshing"_s,
            u"Please wait 5 seconds before refreshing"_s, u"Please wait 11 seconds before refreshing"_s,
            u"Please wait 21 seconds before refreshing"_s, u"Please wait 22 seconds before refreshing"_s });
        add("pleaseWaitSeconds", "ru", &AppLocalizations::pleaseWaitSeconds, {
            u"Пожалуйста, подождите 1 секунду перед обновлением"_s,
            u"Пожалуйста, подождите 2 секунды перед обновлением"_s,
            u"Пожалуйста, подождите 5 секунд перед обновлением"_s,
            u"Пожалуйста, подождите 11 секунд перед обновлением"_s,
            u"Пожалуйста, подождите 21 секунду перед обновлением"_s,
            u"Пожалуйста, подождите 22 секунды перед обновлением"_s });
        add("remainingDaysPrefix", "en", &AppLocalizations::remainingDaysPrefix, {
            u"Remaining 1 day,renew now"_s, u"Remaining 2 days,renew now"_s, u"Remaining 5 days,renew now"_s,
            u"Remaining 11 days,renew now"_s, u"Remaining 21 days,renew now"_s, u"Remaining 22 days,renew now"_s });
        add("remainingDaysPrefix", "ru", &AppLocalizations::remainingDaysPrefix, { u"Ещё 1 день"_s,
            u"Ещё 2 дня"_s, u"Ещё 5 дней"_s, u"Ещё 11 дней"_s, u"Ещё 21 день"_s, u"Ещё 22 дня"_s });
        add("trafficResetDate", "en", &AppLocalizations::trafficResetDate, {
            u"Traffic will reset in 1 day"_s, u"Traffic will reset in 2 days"_s, u"Traffic will reset in 5 days"_s,
            u"Traffic will reset in 11 days"_s, u"Traffic will reset in 21 days"_s,
            u"Traffic will reset in 22 days"_s });
        add("trafficResetDate", "ru", &AppLocalizations::trafficResetDate, {
            u"Трафик сбросится через 1 день"_s, u"Трафик сбросится через 2 дня"_s,
            u"Трафик сбросится через 5 дней"_s, u"Трафик сбросится через 11 дней"_s,
            u"Трафик сбросится через 21 день"_s, u"Трафик сбросится через 22 дня"_s });
        add("requestFailedRetries", "en", &AppLocalizations::requestFailedRetries, {
            u"Request failed, retried 1 time"_s, u"Request failed, retried 2 times"_s,
            u"Request failed, retried 5 times"_s, u"Request failed, retried 11 times"_s,
            u"Request failed, retried 21 times"_s, u"Request failed, retried 22 times"_s });
        add("requestFailedRetries", "ru", &AppLocalizations::requestFailedRetries, {
            u"Запрос не выполнен, повторено 1 раз"_s, u"Запрос не выполнен, повторено 2 раза"_s,
            u"Запрос не выполнен, повторено 5 раз"_s, u"Запрос не выполнен, повторено 11 раз"_s,
            u"Запрос не выполнен, повторено 21 раз"_s, u"Запрос не выполнен, повторено 22 раза"_s });
        add("selectedCountTitle", "en", &AppLocalizations::selectedCountTitle, {
            u"1 item has been selected"_s, u"2 items have been selected"_s, u"5 items have been selected"_s,
            u"11 items have been selected"_s, u"21 items have been selected"_s, u"22 items have been selected"_s });
        add("selectedCountTitle", "ru", &AppLocalizations::selectedCountTitle, { u"Выбран 1 элемент"_s,
            u"Выбрано 2 элемента"_s, u"Выбрано 5 элементов"_s, u"Выбрано 11 элементов"_s,
            u"Выбран 21 элемент"_s, u"Выбрано 22 элемента"_s });
        add("countdownSeconds", "en", &AppLocalizations::countdownSeconds, { u"1Second"_s, u"2Seconds"_s,
            u"5Seconds"_s, u"11Seconds"_s, u"21Seconds"_s, u"22Seconds"_s });
        add("countdownSeconds", "ru", &AppLocalizations::countdownSeconds, { u"1 секунда"_s, u"2 секунды"_s,
            u"5 секунд"_s, u"11 секунд"_s, u"21 секунда"_s, u"22 секунды"_s });
        add("countdownSeconds", "zh_CN", &AppLocalizations::countdownSeconds, { u"1秒"_s, u"2秒"_s, u"5秒"_s,
            u"11秒"_s, u"21秒"_s, u"22秒"_s });
        add("keepAliveSeconds", "en", &AppLocalizations::keepAliveSeconds, { u"1 Second"_s, u"2 Seconds"_s,
            u"5 Seconds"_s, u"11 Seconds"_s, u"21 Seconds"_s, u"22 Seconds"_s });
        add("keepAliveSeconds", "ru", &AppLocalizations::keepAliveSeconds, { u"1 секунда"_s, u"2 секунды"_s,
            u"5 секунд"_s, u"11 секунд"_s, u"21 секунда"_s, u"22 секунды"_s });
        // clang-format on
    }

    void countTexts()
    {
        using Text = CountText;
        QFETCH(QString, locale);
        QFETCH(Text, text);
        QFETCH(QStringList, expected);
        const auto parts = locale.split(u'_');
        const auto loaded = AppLocalizations::load(::locale(parts.at(0), {}, parts.value(1)));
        QStringList actual;
        for (const int n : { 1, 2, 5, 11, 21, 22 })
            actual << (*loaded.*text)(n);
        QCOMPARE(actual, expected);
        AppLocalizations::load(::locale(u"en"_s));
    }

    void pluralForms_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("form");
        QTest::newRow("en 0") << "en" << 0 << "other";
        QTest::newRow("en 1") << "en" << 1 << "one";
        QTest::newRow("en_GB 1") << "en_GB" << 1 << "one";
        QTest::newRow("ru 0") << "ru" << 0 << "many";
        QTest::newRow("ru 12") << "ru" << 12 << "many";
        QTest::newRow("ru 14") << "ru" << 14 << "many";
        QTest::newRow("ru 101") << "ru" << 101 << "one";
        QTest::newRow("ru 111") << "ru" << 111 << "many";
        QTest::newRow("ru 104") << "ru" << 104 << "few";
        QTest::newRow("ru -2") << "ru" << -2 << "few";
        QTest::newRow("zh_TW 1") << "zh_TW" << 1 << "other";
        QTest::newRow("vi 1") << "vi" << 1 << "other";
    }

    void pluralForms()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, form);
        QCOMPARE(karvo::intl::pluralForm(locale, count), form);
    }

    void runTimeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("page label") << "dashboard"
                                    << "Home";
        QTest::newRow("page description") << "profileDesc"
                                          << "My Profile";
        QTest::newRow("outbound mode") << "rule"
                                       << "Smart";
        QTest::newRow("scheme variant") << "fruitSaladScheme"
                                        << "FruitSalad";
        QTest::newRow("locale name") << "zh_CN"
                                     << "中文简体";
        QTest::newRow("unknown name shown as is") << "newPage"
                                                  << "newPage";
        QTest::newRow("keys match exactly") << "historyDoc"
                                            << "historyDoc";
        QTest::newRow("stored locale not a key") << "de_DE"
                                                 << "de_DE";
    }

    void runTimeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const auto en = AppLocalizations::load(locale(u"en"_s));
        QCOMPARE(en->byName(name), text);
    }

    void lookupContract()
    {
        AppLocalizations::load(locale(u"en"_s));
        // An empty key makes the passed text the key.
        QCOMPARE(karvo::intl::message(u"about"_s, QString()), u"About"_s);
        // A key the catalog lacks gives the passed (English) text.
        QCOMPARE(karvo::intl::message(u"Fallback"_s, u"noSuchKey"_s), u"Fallback"_s);
        // A parametric entry asked without its arguments cannot be applied: the passed text.
        QCOMPARE(karvo::intl::message(u"daysAgo"_s), u"daysAgo"_s);
    }

    void globalFollowsLanguageChanges()
    {
        const QStringList names = karvo::catalogLocaleNames();
        const auto other = std::find_if(names.begin(), names.end(), [](const QString& n) { return n != u"en"; });
        if (other == names.end())
            QSKIP("only the English catalog is compiled in");

        AppLocalizations::load(locale(u"en"_s));
        const AppLocalizations& global = karvo::l10n();
        QCOMPARE(global.cancel(), u"Cancel"_s);

        const auto parts = other->split(u'_');
        const auto loaded = AppLocalizations::load(locale(parts.at(0), {}, parts.value(1)));
        QCOMPARE(&karvo::l10n(), &global); // one instance for every locale
        QCOMPARE(global.cancel(), catalogText(*other, u"cancel"_s));
        QCOMPARE(global.byName(u"en"_s), catalogText(*other, u"en"_s));
        QCOMPARE(global.minutesAgo(7), catalogText(*other, u"minutesAgo"_s, { u"7"_s }));
        AppLocalizations::load(locale(u"en"_s));
        QCOMPARE(global.cancel(), u"Cancel"_s);
    }

    // Qt's own texts that reach the user (a transfer's failure we do not word ourselves) switch
    // with the language, and back.
    void qtTextsFollowTheLanguage()
    {
        const auto unknownProtocol
            = [] { return QCoreApplication::translate("QNetworkReply", "Protocol \"%1\" is unknown"); };
        const QString english = u"Protocol \"%1\" is unknown"_s;
        AppLocalizations::load(locale(u"ru"_s));
        const QString russian = unknownProtocol();
        QVERIFY2(russian != english && russian.contains(u"%1"_s), qPrintable(russian));
        AppLocalizations::load(locale(u"vi"_s));
        QCOMPARE(unknownProtocol(), english); // Qt has no Vietnamese: no Russian left behind
        AppLocalizations::load(locale(u"ru"_s));
        QCOMPARE(unknownProtocol(), russian);
        AppLocalizations::load(locale(u"en"_s));
        QCOMPARE(unknownProtocol(), english);
    }

    void compiledCatalogsShareEnglishKeys()
    {
        const karvo::MessageLookup* en = karvo::findExact(u"en"_s);
        QVERIFY(en);
        QCOMPARE(en->keys().size(), 1029);
        QCOMPARE(en->keys().constFirst(), u"HistoryDoc"_s);
        QCOMPARE(en->keys().at(50), u"applyScriptFailed"_s);
        QCOMPARE(en->keys().constLast(), u"zoom"_s);
        QCOMPARE(karvo::catalogLocaleNames().constFirst(), u"en"_s);
        for (const QString& name : karvo::catalogLocaleNames()) {
            const karvo::MessageLookup* catalog = karvo::findExact(name);
            QCOMPARE(catalog->localeName(), name);
            QCOMPARE(catalog->keys(), en->keys());
            QCOMPARE(karvo::findExact(name), catalog); // built once
            for (const QString& key : en->keys()) {
                // The coupon's text words its number either as the share paid or as the share off.
                if (key != u"couponDiscount")
                    QCOMPARE(catalog->find(key)->argumentCount(), en->find(key)->argumentCount());
            }
        }
        QVERIFY(!karvo::findExact(u"zh-CN"_s));
        QVERIFY(!karvo::findExact(u"EN"_s));
    }

    void isSupported_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en_GB") << locale(u"en"_s, {}, u"GB"_s) << true;
        QTest::newRow("ja_JP") << locale(u"ja"_s, {}, u"JP"_s) << true;
        QTest::newRow("zh_HK") << locale(u"zh"_s, {}, u"HK"_s) << true;
        QTest::newRow("de_DE") << locale(u"de"_s, {}, u"DE"_s) << false;
        QTest::newRow("de") << locale(u"de"_s) << false;
    }

    void isSupported()
    {
        QFETCH(Locale, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationDelegate::isSupported(locale), supported);
    }

    void supportedLocalesInOrder()
    {
        QStringList names;
        for (const Locale& l : AppLocalizationDelegate::supportedLocales())
            names << l.toString();
        QCOMPARE(names, QStringList({ u"en"_s, u"ja"_s, u"ko"_s, u"ru"_s, u"vi"_s, u"zh_CN"_s, u"zh_TW"_s }));
        QVERIFY(!AppLocalizationDelegate::shouldReload());
    }

    void resolve_data()
    {
        QTest::addColumn<std::optional<Locale>>("requested");
        QTest::addColumn<Locale>("system");
        QTest::addColumn<QString>("resolved");
        const Locale ja = locale(u"ja"_s, {}, u"JP"_s);
        QTest::newRow("setting wins") << std::optional(locale(u"ru"_s)) << ja << "ru";
        QTest::newRow("system when no setting") << std::optional<Locale>() << ja << "ja";
        QTest::newRow("language and country") << std::optional(locale(u"zh"_s, u"Hant"_s, u"TW"_s)) << ja << "zh_TW";
        QTest::newRow("simplified by country") << std::optional(locale(u"zh"_s, u"Hans"_s, u"CN"_s)) << ja << "zh_CN";
        QTest::newRow("first of the language") << std::optional(locale(u"zh"_s, {}, u"HK"_s)) << ja << "zh_CN";
        QTest::newRow("by country only") << std::optional(locale(u"xx"_s, {}, u"TW"_s)) << ja << "zh_TW";
        QTest::newRow("unsupported gives English") << std::optional<Locale>() << locale(u"de"_s, {}, u"DE"_s) << "en";
    }

    void resolve()
    {
        QFETCH(std::optional<Locale>, requested);
        QFETCH(Locale, system);
        QFETCH(QString, resolved);
        QCOMPARE(AppLocalizationDelegate::resolve(requested, system).toString(), resolved);
    }

    void localeFromTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<Locale>("locale");
        QTest::newRow("language, script, country") << "zh-Hans-CN" << locale(u"zh"_s, u"Hans"_s, u"CN"_s);
        QTest::newRow("underscore") << "en_US" << locale(u"en"_s, {}, u"US"_s);
        QTest::newRow("numeric region") << "es-419" << locale(u"es"_s, {}, u"419"_s);
        QTest::newRow("language only") << "de" << locale(u"de"_s);
        QTest::newRow("empty") << "" << Locale {};
    }

    void localeFromTag()
    {
        QFETCH(QString, tag);
        QFETCH(Locale, locale);
        QCOMPARE(Locale::fromTag(tag), locale);
    }
};

KARVO_TEST_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
