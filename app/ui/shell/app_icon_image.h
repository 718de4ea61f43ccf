#pragma once

#include <QIcon>
#include <QPixmap>

namespace karvo {

// The application's mark drawn at `size`: on its blue tile, or white alone for the tray.
QPixmap karvoMark(int size, bool trayWhite = false);
// The mark as an icon with the usual sizes.
QIcon karvoIcon(bool trayWhite = false);

} // namespace karvo
