#pragma once

// Finding what a test presses or reads in a widget tree and its open routes.

#include <cmath>

#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "ui/navigation/overlay.h"

namespace karvo::test {

// The button under `root` that shows `text`, or null.
inline QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// What the topmost route open over `window` shows (a sheet, dialog or page), or null.
inline QWidget* topRouteContent(const QWidget* window)
{
    const QList<ModalRoute*> routes = openRoutes(window);
    return routes.isEmpty() ? nullptr : routes.last()->content();
}

// The ids of a list model's rows, top to bottom.
template <typename Model> QStringList rowIds(const Model& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.item(row).id;
    return ids;
}

inline bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

// Presses at `from`, moves the pointer by `by` on the screen in ten steps, and lets go after
// `holdMs` more (long enough, and nothing flings on). The target moves with the content it
// scrolls, so each point is mapped from the screen when it is sent.
inline void drag(QWidget* target, QPoint from, QPoint by, int holdMs)
{
    const QPoint start = target->mapToGlobal(from);
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(target, target->mapFromGlobal(start + by * step / 10));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(start + by), holdMs);
}

} // namespace karvo::test
