#include "ui/theme/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "common/print.h"

namespace karvo::fonts {

namespace {

QString& registeredIconFamily()
{
    static QString family;
    return family;
}

} // namespace

bool registerFonts()
{
    static const bool registered = [] {
        const int id
            = QFontDatabase::addApplicationFont(QStringLiteral(":/karvo/fonts/material-symbols-outlined.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            commonPrint().log(QStringLiteral("the icon font could not be loaded"), LogLevel::warning);
            return false;
        }
        registeredIconFamily() = families.first();
        return true;
    }();
    return registered;
}

QString iconFamily()
{
    return registeredIconFamily();
}

} // namespace karvo::fonts
