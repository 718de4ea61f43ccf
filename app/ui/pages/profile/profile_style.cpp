#include "ui/pages/profile/profile_style.h"

#include <algorithm>
#include <cmath>

#include "ui/theme/theme.h"

namespace karvo {

QFont profileFont(double pixelSize, int weight, double letterSpacing)
{
    QFont font = textTheme().bodyMedium;
    font.setPixelSize(std::max(1, int(std::lround(theme().ap(pixelSize)))));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace karvo
