#pragma once

// The network rows: the system proxy and its bypass list, TUN, setting the system DNS and the
// TUN stack. The dashboard's quick options reuse single rows.

#include <QList>
#include <QWidget>

namespace karvo {

class AppController;
class ListItem;
class ProviderContainer;

ListItem* systemProxyItem(ProviderContainer& container);
ListItem* bypassDomainItem(ProviderContainer& container);
ListItem* tunItem(ProviderContainer& container);
ListItem* autoSetSystemDnsItem(ProviderContainer& container);
ListItem* tunStackItem(ProviderContainer& container);
// The mobile VPN settings are kept in the settings document for compatibility; nothing on the
// desktop acts on them.
ListItem* vpnItem(ProviderContainer& container);
ListItem* vpnSystemProxyItem(ProviderContainer& container);

// "System": system proxy, bypass domain; "Options": TUN, auto set system DNS, stack mode.
QList<QWidget*> networkItems(ProviderContainer& container);

// The list alone; the page that opens it gives it a title.
class NetworkListView : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkListView(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace karvo
