#include "ui/navigation/destinations.h"

namespace karvo {

Destinations& destinations()
{
    static Destinations registry;
    return registry;
}

} // namespace karvo
