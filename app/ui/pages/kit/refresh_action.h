#pragma once

// The app bar's refresh action of a service page, in one widget: the refresh icon button
// (tooltip "Refresh"), or, while the page's loader holds its refresh action
// (`PageLoader::refresh`), a 20 × 20 spinner in its place and the button disabled. A press
// only calls `pressed`: what a refresh does, and whether it starts at all, stays the page's.
//
//     auto* refresh = new RefreshAction(_loader, [this] { runDetached(handleRefresh(), u"refresh"_s); });
//     new CommonScaffold(title, body, { refresh });

#include <functional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/theme/color_scheme.h"

namespace karvo {

class CircularProgressIndicator;
class IconButton;
class PageLoader;

class RefreshAction : public QWidget
{
    Q_OBJECT

public:
    RefreshAction(PageLoader* loader, std::function<void()> pressed, QWidget* parent = nullptr);

    // The button, for its object name and for tests.
    IconButton* button() const { return _button; }
    // The spinner's colour role (on-surface unless a page's look names another).
    void setSpinnerRole(QColor ColorScheme::*role);
    // For a page whose every load counts as a refresh: the spinner stands while any load of
    // the loader runs, not only while its refresh action is held.
    void setFollowsLoading(bool follows);
    // A page that loads two things: the action rests while `loader` loads (or refreshes) too.
    void alsoFollow(PageLoader* loader);
    // Without the spinner the button only rests in place (disabled) while a load runs.
    void setSpinnerShown(bool shown);

private:
    void follow();

    QList<QPointer<PageLoader>> _loaders;
    IconButton* _button;
    CircularProgressIndicator* _spinner;
    QColor ColorScheme::*_spinnerRole;
    bool _followsLoading = false;
    bool _spinnerShown = true;
};

} // namespace karvo
