#pragma once

// The few framework texts of standard controls (the back and close buttons' labels), which
// come with the toolkit in every language rather than from the application's catalog.

#include <QString>

namespace karvo::MaterialTexts {

QString back();
QString close();

} // namespace karvo::MaterialTexts
