#pragma once

// The tools hub: the pages the current layout has no room for ("More"), the settings pages and
// the language picker ("Settings"), and the developer and about pages ("Other"). Every row but
// the language opens another page.

#include <QWidget>

class QVBoxLayout;

namespace karvo {

class CommonScaffold;
class AppController;
class ProviderContainer;

class ToolsView : public QWidget
{
    Q_OBJECT

public:
    explicit ToolsView(QWidget* parent = nullptr);
    explicit ToolsView(AppController& controller, QWidget* parent = nullptr);

    CommonScaffold* scaffold() const { return _scaffold; }

private:
    void rebuildMore();
    void rebuildOther();

    AppController& _controller;
    ProviderContainer& _container;
    CommonScaffold* _scaffold;
    QWidget* _more;
    QWidget* _other;
    bool _developerMode = false;
};

// The tools hub as the sidebar's settings button opens it: a side sheet 350 wide at most.
void openToolsHub(const QWidget* context);

} // namespace karvo
