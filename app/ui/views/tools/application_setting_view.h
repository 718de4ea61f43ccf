#pragma once

// The application page: eight switches, one per behaviour field of the application settings.

#include <QList>
#include <QWidget>

namespace karvo {

class AppController;
class ProviderContainer;

// The eight rows in page order, each bound to its own field.
QList<QWidget*> applicationSettingItems(ProviderContainer& container);

class ApplicationSettingView : public QWidget
{
    Q_OBJECT

public:
    explicit ApplicationSettingView(AppController& controller, QWidget* parent = nullptr);
};

} // namespace karvo
