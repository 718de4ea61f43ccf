#include "ui/views/proxies/proxy_group_view.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/views/proxies/proxy_card_delegate.h"
#include "ui/views/proxies/proxy_grid_view.h"
#include "ui/views/proxies/proxy_list_model.h"

namespace karvo {

double getScrollToSelectedOffset(
    const QString& groupName, const QList<Proxy>& proxies, int columns, ProxyCardType cardType)
{
    const std::optional<QString> selected = appController().getSelectedProxyName(groupName);
    return getScrollToSelectedOffset(columns, currentItemHeight(cardType), indexOfProxy(proxies, selected));
}

QHash<QString, int>& ProxyGroupView::pageListStoreMap()
{
    static QHash<QString, int> map;
    return map;
}

ProxyGroupView::ProxyGroupView(ProviderContainer& ref, AppController& controller, DelayTester& tester, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
    , _tester(tester)
    , _model(new ProxyListModel(ref, this))
    , _grid(new ProxyGridView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    _grid->setModel(_model);
    connect(_grid, &ProxyGridView::proxyActivated, this, &ProxyGroupView::changeProxy);
    connect(_grid, &ProxyGridView::delayTestRequested, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= _model->proxies().size())
            return;
        runDetached(
            _tester.proxyDelayTest(_model->proxies()[index.row()], testUrl()), QStringLiteral("proxyDelayTest"));
    });
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!_restoring && !_storageKey.isEmpty())
            pageListStoreMap().insert(_storageKey, value);
    });
    connect(_grid, &ProxyGridView::layoutChanged, this, &ProxyGroupView::restoreScroll);
}

void ProxyGroupView::setGroup(
    const Group& group, const QList<Proxy>& proxies, int columns, ProxyCardType cardType, const QString& storageKey)
{
    const bool keyChanged = storageKey != _storageKey;
    _storageKey = storageKey;
    _grid->setColumns(columns);
    _grid->setCardType(cardType);
    _model->setGroup(group, proxies);
    if (keyChanged)
        restoreScroll();
}

const Group& ProxyGroupView::group() const
{
    return _model->group();
}

const QList<Proxy>& ProxyGroupView::shownProxies() const
{
    return _model->proxies();
}

std::optional<QString> ProxyGroupView::testUrl() const
{
    return _model->group().testUrl;
}

void ProxyGroupView::restoreScroll()
{
    // Until the content is tall enough the stored position cannot be reached; the grid asks
    // again after every layout change, and a user's scroll replaces what is stored.
    const auto stored = pageListStoreMap().constFind(_storageKey);
    if (stored == pageListStoreMap().cend() || _grid->scrollOffset() == *stored)
        return;
    if (*stored > _grid->maxScrollExtent() && _grid->maxScrollExtent() == 0)
        return;
    _restoring = true;
    _grid->setScrollOffset(*stored);
    _restoring = false;
}

void ProxyGroupView::scrollToSelected()
{
    const int max = _grid->maxScrollExtent();
    const double offset = karvo::getScrollToSelectedOffset(
        _grid->columns(), _grid->itemHeight(), indexOfProxy(shownProxies(), _model->selectedProxyName()));
    const std::optional<double> target = scrollToSelectedTarget(offset, max);
    if (target)
        _grid->setScrollOffset(int(std::lround(*target)));
}

QCoro::Task<> ProxyGroupView::delayTest()
{
    return _tester.delayTest(shownProxies(), testUrl());
}

void ProxyGroupView::changeProxy(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= _model->proxies().size())
        return;
    const Group& group = _model->group();
    const bool computed = isComputedSelected(group.type);
    if (!computed && group.type != GroupType::Selector) {
        _controller.state().showNotifier(l10n().notSelectedTip());
        return;
    }
    const QString proxyName = _model->proxies()[index.row()].name;
    const std::optional<QString> current = _ref.derived().getProxyName(group.name).value();
    // Pressing the pinned proxy of a group the core chooses for lets the core choose again.
    const QString next = computed && current == proxyName ? QString() : proxyName;
    // Told by a notification when not stored: the sheet may have closed by then.
    _controller.storeInBackground(_controller.selectProxy(group.name, next), QStringLiteral("selectProxy"));
}

} // namespace karvo

#include "moc_proxy_group_view.cpp"
