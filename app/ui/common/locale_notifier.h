#pragma once

// One signal for the whole interface when the message catalog changes. Every widget with
// catalog text registers its retranslation with `onLocaleChanged` and is redrawn in the new
// language without a restart.

#include <functional>

#include <QObject>

#include "l10n/locale.h"

namespace karvo {

class LocaleNotifier : public QObject
{
    Q_OBJECT

public:
    static LocaleNotifier& instance();

    // Loads the catalog of `locale`, updates the fonts for its script and tells every page.
    void load(const Locale& locale);
    const Locale& locale() const { return _locale; }

Q_SIGNALS:
    void changed();

private:
    Locale _locale { QStringLiteral("en"), std::nullopt, std::nullopt };
};

// Calls `retranslate` now and after every catalog change for as long as `owner` lives.
void onLocaleChanged(QObject* owner, std::function<void()> retranslate);

} // namespace karvo
