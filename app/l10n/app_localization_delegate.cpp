#include "l10n/app_localization_delegate.h"

using namespace Qt::Literals::StringLiterals;

namespace karvo {

namespace {

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.value_or(QString()) == b.value_or(QString());
}

} // namespace

QList<Locale> AppLocalizationDelegate::supportedLocales()
{
    return {
        { u"en"_s, std::nullopt, std::nullopt },
        { u"ja"_s, std::nullopt, std::nullopt },
        { u"ko"_s, std::nullopt, std::nullopt },
        { u"ru"_s, std::nullopt, std::nullopt },
        { u"vi"_s, std::nullopt, std::nullopt },
        { u"zh"_s, std::nullopt, u"CN"_s },
        { u"zh"_s, std::nullopt, u"TW"_s },
    };
}

bool AppLocalizationDelegate::isSupported(const Locale& locale)
{
    const QList<Locale> supported = supportedLocales();
    return std::any_of(
        supported.begin(), supported.end(), [&](const Locale& s) { return s.languageCode == locale.languageCode; });
}

Locale AppLocalizationDelegate::resolve(const std::optional<Locale>& requested, const Locale& system)
{
    const Locale wanted = requested.value_or(system);
    const QList<Locale> supported = supportedLocales();
    const auto first = [&](auto predicate) -> std::optional<Locale> {
        const auto it = std::find_if(supported.begin(), supported.end(), predicate);
        return it == supported.end() ? std::nullopt : std::optional<Locale>(*it);
    };
    const bool hasScript = wanted.scriptCode && !wanted.scriptCode->isEmpty();
    const bool hasCountry = wanted.countryCode && !wanted.countryCode->isEmpty();
    const auto exact = first([&](const Locale& s) {
        return s.languageCode == wanted.languageCode && sameText(s.scriptCode, wanted.scriptCode)
            && sameText(s.countryCode, wanted.countryCode);
    });
    if (exact)
        return *exact;
    if (hasScript) {
        if (auto match = first([&](const Locale& s) {
                return s.languageCode == wanted.languageCode && sameText(s.scriptCode, wanted.scriptCode);
            }))
            return *match;
    }
    if (hasCountry) {
        if (auto match = first([&](const Locale& s) {
                return s.languageCode == wanted.languageCode && sameText(s.countryCode, wanted.countryCode);
            }))
            return *match;
    }
    if (auto match = first([&](const Locale& s) { return s.languageCode == wanted.languageCode; }))
        return *match;
    if (hasCountry) {
        if (auto match = first([&](const Locale& s) { return sameText(s.countryCode, wanted.countryCode); }))
            return *match;
    }
    return supported.first();
}

} // namespace karvo
