#pragma once

// The proxies of one group as a list model for its grid: one row per proxy shown, with what
// its card needs: name, second line, latency, whether it is the group's selection and whether
// the user fixed it by hand. The rows change only when the group's proxies do; selections,
// descriptions and latencies are read from the state holders when painted, and a burst of
// latency results repaints once.

#include <optional>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>

#include "models/core_data.h"

namespace karvo {

class ProviderContainer;
template <typename T> class Derived;

class ProxyListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        TypeRole, // the proxy's type
        DescRole, // the type, or for a group entry the type and the proxy it uses
        DelayRole, // int; invalid when never tested (0 running, negative failed)
        SelectedRole, // bool: the group's current choice
        FixedRole, // bool: the user's own choice in a group whose choice the core computes
    };

    explicit ProxyListModel(ProviderContainer& ref, QObject* parent = nullptr);
    ~ProxyListModel() override;

    // Shows these proxies of that group; the rows are rebuilt only when the proxies differ.
    void setGroup(const Group& group, const QList<Proxy>& proxies);
    const Group& group() const { return _group; }
    const QList<Proxy>& proxies() const { return _proxies; }
    std::optional<QString> selectedProxyName() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void watchGroup();
    void refreshRoles(const QList<int>& roles);
    void scheduleDelayRefresh();

    ProviderContainer& _ref;
    Group _group;
    QList<Proxy> _proxies;
    QPointer<Derived<std::optional<QString>>> _selected;
    QPointer<Derived<std::optional<QString>>> _fixed;
    QList<QMetaObject::Connection> _groupConnections;
    bool _delayRefreshPending = false;
};

} // namespace karvo
