#include "ui/shell/feature_pages.h"

// One include and one call per feature, each from the feature's own folder.

namespace karvo {

void registerFeaturePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
}

} // namespace karvo
