#pragma once

#include <optional>

#include <QString>

namespace karvo {

// A locale as the interface names it: a language code with an optional script and country.
// An empty country is not the same as none: it makes the catalog name the bare language.
struct Locale
{
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    // "zh_Hant_TW": the present, non-empty parts joined by "_".
    QString toString() const;

    // Reads a tag such as "zh-Hans-CN" or "en_US": the first part is the language, a
    // four-letter part the script, a two-letter or three-digit part the country.
    static Locale fromTag(const QString& tag);

    // The system's primary locale as the platform reports it, not matched against any list.
    static Locale system();

    bool operator==(const Locale&) const = default;
};

} // namespace karvo
