#pragma once

// A map that keeps the order its entries came in (a list of pairs), for the places where
// order carries meaning: QMap and std::map sort their keys.

#include <utility>

#include <QList>
#include <QString>

namespace karvo {

template <typename V> using OrderedMap = QList<std::pair<QString, V>>;

} // namespace karvo
