#pragma once

// The DNS list: the override switch, then every field of the DNS section of the user's patch
// (options, nameserver lists, policy map) and of its fallback filter, one row per field.

#include <QList>
#include <QWidget>

namespace karvo {

class ProviderContainer;

// OverrideItem, the "Options" section and the "Fallback filter" section.
QList<QWidget*> dnsItems(ProviderContainer& container);

class DnsListView : public QWidget
{
    Q_OBJECT

public:
    explicit DnsListView(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace karvo
