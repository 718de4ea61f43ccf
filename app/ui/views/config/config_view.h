#pragma once

// The basic configuration page: the general options of the core laid over every profile (user
// agent, keep-alive, ports, hosts, IPv6, LAN access, delays, process finding, TCP concurrency,
// the geo loader, the external controller) and two application settings (the latency-test URL,
// appending the system DNS). Each row shows and writes one field.

#include <QList>
#include <QWidget>

namespace karvo {

class AppController;

// The thirteen rows in page order, each bound to its field.
QList<QWidget*> generalItems(AppController& controller);

class ConfigView : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigView(AppController& controller, QWidget* parent = nullptr);
};

} // namespace karvo
