#include "ui/views/proxies/proxy_list_model.h"

#include <QTimer>

#include "pipeline/task_library.h"
#include "providers/derived_providers.h"
#include "providers/provider_container.h"

namespace karvo {

ProxyListModel::ProxyListModel(ProviderContainer& ref, QObject* parent)
    : QAbstractListModel(parent)
    , _ref(ref)
{
    // Latencies arrive one by one during a run; the grid repaints once per burst.
    connect(&_ref.app().delayDataSource, &HolderBase::changed, this, &ProxyListModel::scheduleDelayRefresh);
    connect(&_ref.settings().appSetting, &HolderBase::changed, this, &ProxyListModel::scheduleDelayRefresh);
    connect(&_ref.app().groups, &HolderBase::changed, this, [this] {
        refreshRoles({ DescRole, DelayRole, SelectedRole });
    });
    connect(&_ref.derived().selectedMap(), &HolderBase::changed, this, [this] {
        refreshRoles({ DescRole, DelayRole, FixedRole });
    });
}

ProxyListModel::~ProxyListModel() = default;

void ProxyListModel::setGroup(const Group& group, const QList<Proxy>& proxies)
{
    const bool sameGroup = group.name == _group.name;
    const bool sameRows = proxies == _proxies;
    if (!sameRows)
        beginResetModel();
    _group = group;
    _proxies = proxies;
    if (!sameGroup)
        watchGroup();
    if (!sameRows)
        endResetModel();
    else
        refreshRoles({ DescRole, DelayRole, SelectedRole, FixedRole });
}

void ProxyListModel::watchGroup()
{
    for (const QMetaObject::Connection& connection : std::as_const(_groupConnections))
        disconnect(connection);
    _groupConnections.clear();
    _selected = &_ref.derived().getSelectedProxyName(_group.name);
    _fixed = &_ref.derived().getProxyName(_group.name);
    _groupConnections << connect(_selected.data(), &HolderBase::changed, this, [this] {
        refreshRoles({ SelectedRole });
    }) << connect(_fixed.data(), &HolderBase::changed, this, [this] { refreshRoles({ FixedRole }); });
}

std::optional<QString> ProxyListModel::selectedProxyName() const
{
    return _selected ? _selected->value() : std::nullopt;
}

int ProxyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_proxies.size());
}

QVariant ProxyListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _proxies.size())
        return {};
    const Proxy& proxy = _proxies[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return proxy.name;
    case TypeRole:
        return proxy.type;
    case Qt::ToolTipRole:
    case DescRole:
        return proxyDescOf(proxy, _ref.app().groups.value(), _ref.derived().selectedMap().value());
    case DelayRole: {
        // The latency of the proxy really in use behind this entry, as every view reads it.
        const SelectedProxyState state = computeRealSelectedProxyState(
            proxy.name, _ref.app().groups.value(), _ref.derived().selectedMap().value());
        const QString url = realTestUrlOf(_group.testUrl, _ref.settings().appSetting.value().testUrl);
        const std::optional<int> delay = delayOf(_ref.app().delayDataSource.value(), state, url);
        return delay ? QVariant(*delay) : QVariant();
    }
    case SelectedRole:
        return _selected && _selected->value() == proxy.name;
    case FixedRole:
        return isComputedSelected(_group.type) && _fixed && _fixed->value() == proxy.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProxyListModel::roleNames() const
{
    return { { NameRole, "name" }, { TypeRole, "type" }, { DescRole, "desc" }, { DelayRole, "delay" },
        { SelectedRole, "selected" }, { FixedRole, "fixed" } };
}

void ProxyListModel::refreshRoles(const QList<int>& roles)
{
    if (_proxies.isEmpty())
        return;
    Q_EMIT dataChanged(index(0), index(int(_proxies.size()) - 1), roles);
}

void ProxyListModel::scheduleDelayRefresh()
{
    if (std::exchange(_delayRefreshPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        _delayRefreshPending = false;
        refreshRoles({ DelayRole });
    });
}

} // namespace karvo

#include "moc_proxy_list_model.cpp"
