#pragma once

#include <QString>

namespace karvo::test {

// Empty geo files in `home`: all the stand-in core needs of them to start. False when one
// cannot be written.
bool writeCoreGeoFiles(const QString& home);

} // namespace karvo::test
