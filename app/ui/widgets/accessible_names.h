#pragma once

// Names for assistive technology where a widget cannot name itself.

#include <QString>

class QWidget;

namespace karvo {

// Gives every scrolling view under `root` (a list, a grid, a document, a scrolling page) that
// has no name of its own the name `title`: the title of the page or sheet it belongs to. Called
// again with a new title (another language), it renames only what it named before.
void nameViewsAfter(QWidget* root, const QString& title);

// Makes `widget` a notification to assistive technology: a message that comes into view on its
// own, away from the keyboard, which a screen reader reads out as it shows. It is named by its
// message: `announce` names it and tells that it shows.
void markAsNotification(QWidget* widget);
void announce(QWidget* notification, const QString& message);

} // namespace karvo
