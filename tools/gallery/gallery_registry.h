#pragma once

// Each widget family adds one file under pages/ that registers its pages:
//
//     static const bool registered = karvo::gallery::add(u"cards"_s, u"Cards"_s, [] { return new ...; });
//
// so adding a family never means editing a shared list.

#include <functional>

#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace karvo::gallery {

struct Page
{
    // File-name friendly id; pages are shown in id order.
    QString id;
    QString title;
    std::function<QWidget*()> build;
    // Runs once the page is on screen (opens a dialog, enters a state) before a screenshot.
    std::function<void(QWidget* page)> stage;
    // For pages that load something (web pages): whether the page is ready for its shot.
    std::function<bool(QWidget* page)> ready;
};

bool add(QString id, QString title, std::function<QWidget*()> build, std::function<void(QWidget*)> stage = {},
    std::function<bool(QWidget*)> ready = {});
QList<Page> pages();

// Runs `work` after `ms` on `context`, like QTimer::singleShot, and holds the page's screenshot
// until it has run (or `context` is gone): a shot must not race a page's own later steps.
void after(int ms, const QObject* context, std::function<void()> work);
// Steps of `after` still to run.
int pendingSteps();

// A titled block for a page: a label over the given content.
QWidget* section(const QString& title, QWidget* content);
// A column or a row of widgets with the given spacing.
QWidget* column(QList<QWidget*> widgets, int spacing = 12);
QWidget* row(QList<QWidget*> widgets, int spacing = 12);
// A scrolling page of sections with 24 of margin.
QWidget* scrollPage(QList<QWidget*> sections);

} // namespace karvo::gallery
