#pragma once

// The pieces of the settings pages that several of them share.

#include <functional>
#include <optional>

#include <QList>
#include <QString>

class QWidget;
class QVBoxLayout;

namespace karvo {

// `generateSection` whose header follows the language.
QList<QWidget*> titledSection(QList<QWidget*> rows, std::function<QString()> title, bool isFirst = false);

// Replaces the widgets of `layout` by `widgets`.
void replaceChildren(QVBoxLayout* layout, const QList<QWidget*>& widgets);

} // namespace karvo
