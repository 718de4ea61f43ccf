#pragma once

// Value types that tests carry in data rows and signal spies, declared once: the tests of a
// folder compile in batches, where a second declaration of the same type is an error.

#include <optional>

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
