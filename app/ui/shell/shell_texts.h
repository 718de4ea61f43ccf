#pragma once

#include "l10n/app_localizations.h"

namespace karvo {

// The catalog of the current language; English before any language is loaded.
const AppLocalizations& shellTexts();

} // namespace karvo
