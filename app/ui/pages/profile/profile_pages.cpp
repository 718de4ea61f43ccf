#include "ui/pages/profile/profile_pages.h"

#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/navigation/routes.h"
#include "ui/pages/profile/profile_fragment.h"

using namespace Qt::StringLiterals;

namespace karvo {

void registerProfilePages()
{
    navigation().setPageBuilder(
        PageLabel::profile, [](QWidget* parent) -> QWidget* { return new ProfileFragment({}, parent); });
    destinations().provide<SignInDestination>(
        [](QWidget*, const SignInDestination&) { AppRoutes::replaceAllWithNamed(u"/login"_s); });
}

} // namespace karvo
