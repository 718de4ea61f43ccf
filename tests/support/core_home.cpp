#include "core_home.h"

#include <QDir>
#include <QFile>

#include "core/core_controller.h"

namespace karvo::test {

bool writeCoreGeoFiles(const QString& home)
{
    for (const QString& name : CoreController::geoFileNames()) {
        QFile geo(QDir(home).filePath(name));
        if (!geo.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace karvo::test
