#include "ui/pages/invite/commission_records.h"

#include <QVBoxLayout>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/pages/invite/commission_list.h"
#include "ui/pages/invite/invite_look.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/theme/icons.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace karvo {

CommissionRecords::CommissionRecords(QWidget* page)
    : QObject(page)
    , _loader(new PageLoader(this))
    , _model(new CommissionListModel(this))
{
    connect(_loader, &PageLoader::changed, this, &CommissionRecords::refreshTab);
}

bool CommissionRecords::isLoading() const
{
    return _loader->isLoading();
}

QCoro::Task<> CommissionRecords::fetch()
{
    _requested = true;
    co_await _loader->load(apiService().fetchCommissionDetails(), [this](CommissionRecordsResponse records) {
        _data = std::move(records);
        _model->setRecords(_data->data);
    });
}

QWidget* CommissionRecords::makeTab()
{
    auto* list = new CommissionListView;
    list->setObjectName(u"commissionRecordList"_s);
    list->setAccessibleName(l10n().commissionRecords());
    list->setModel(_model);
    attachPullToRefresh(list, [this] { return fetch(); });
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new ThemedLabel(
        QString(), fontRole(&TextTheme::bodyMedium, QFont::DemiBold, 13), colorRole(&ColorScheme::onSurface));
    header->setObjectName(u"recordsHeader"_s);
    column->addWidget(rowOf({ inviteBadge(Icons::receiptLong, 12, colorRole(&ColorScheme::secondary)), header }, 7));
    column->addWidget(list, 1);
    _state = new LoadStateView(body);
    _state->setOnRetry([this] { runDetached(fetch(), u"commission"_s); });
    _state->setPlainError();
    _state->setRetryGap(12);
    _state->setEmpty(l10n().noCommissionRecords(), Icons::receipt);
    _loader->bind(_state, [this] { return !_data || _data->data.isEmpty(); });
    refreshTab();
    return _state;
}

void CommissionRecords::refreshTab()
{
    if (!_state)
        return;
    _loader->sync();
    if (auto* header = _state->findChild<ThemedLabel*>(u"recordsHeader"_s))
        header->setText(
            l10n().commissionRecords() + u" ("_s + QString::number(_data ? _data->data.size() : 0) + u")"_s);
}

} // namespace karvo

#include "moc_commission_records.cpp"
