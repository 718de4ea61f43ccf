#include "ui/shell/shell_texts.h"

namespace karvo {

const AppLocalizations& shellTexts()
{
    if (auto current = AppLocalizations::current())
        return *current;
    // Nothing loaded yet (a test, or the start-up error screen): English, which also becomes the
    // default until a language is chosen.
    return *AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
}

} // namespace karvo
