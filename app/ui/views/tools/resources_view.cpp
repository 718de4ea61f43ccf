#include "ui/views/tools/resources_view.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include "common/error.h"
#include "common/guard.h"
#include "common/string_ext.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/setting_row.h"
#include "ui/widgets/text_field.h"

namespace karvo {

using ColorExtension::hex;

namespace {

QString GeoXUrl::*urlMember(const QString& key)
{
    if (key == u"mmdb")
        return &GeoXUrl::mmdb;
    if (key == u"asn")
        return &GeoXUrl::asn;
    if (key == u"geoip")
        return &GeoXUrl::geoip;
    return &GeoXUrl::geosite;
}

std::optional<FileInfo> readFileInfo(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable())
        return std::nullopt;
    return FileInfo { info.size(), info.lastModified() };
}

} // namespace

const QList<GeoItem>& geoItems()
{
    static const QList<GeoItem> items {
        { QStringLiteral("GEOIP"), QStringLiteral("geoip"), QStringLiteral("GEOIP.dat") },
        { QStringLiteral("GEOSITE"), QStringLiteral("geosite"), QStringLiteral("GEOSITE.dat") },
        { QStringLiteral("MMDB"), QStringLiteral("mmdb"), QStringLiteral("GEOIP.metadb") },
        { QStringLiteral("ASN"), QStringLiteral("asn"), QStringLiteral("ASN.mmdb") },
    };
    return items;
}

// ---- GeoDataListItem ---------------------------------------------------------------------------

GeoDataListItem::GeoDataListItem(AppController& controller, GeoItem item, QWidget* parent)
    : ListItem(item.label, PlainDelegate {}, parent)
    , _controller(controller)
    , _item(std::move(item))
    , _updating(new ActionRunner(this))
{
    setObjectName(_item.key);
    setPadding(QMargins(16, 4, 16, 4));
    Holder<ClashConfig>& patch = controller.ref().settings().patchClashConfig;
    // Only this row's URL matters to it.
    connect(&patch, &HolderBase::changed, this, [this] {
        if (url() != _shownUrl)
            buildSubtitle();
    });
    onLocaleChanged(this, [this] { buildSubtitle(); });
    // Failed or not, the chip is back before the failure goes on to safeRun and its message.
    connect(_updating, &ActionRunner::busyChanged, this, &GeoDataListItem::buildSubtitle);
}

bool GeoDataListItem::isUpdating() const
{
    return _updating->isBusy();
}

QString GeoDataListItem::url() const
{
    return _controller.ref().settings().patchClashConfig.value().geoXUrl.*urlMember(_item.key);
}

void GeoDataListItem::buildSubtitle()
{
    _shownUrl = url();
    const ColorScheme& s = colorScheme();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);

    const QFont body = textTheme().bodyMedium;
    const int lineHeight = QFontMetrics(body).height();
    auto* fileLine = new QLabel;
    fileLine->setObjectName(QStringLiteral("fileInfo"));
    fileLine->setFont(body);
    fileLine->setFixedHeight(lineHeight);
    column->addWidget(fileLine);
    column->addSpacing(4);

    auto* urlText = new QLabel(*_shownUrl);
    urlText->setObjectName(QStringLiteral("url"));
    urlText->setFont(body);
    urlText->setWordWrap(true);
    // Long addresses break anywhere rather than widen the page.
    urlText->setText(QString(*_shownUrl).replace(u'/', QStringLiteral("/\u200B")));
    setTextColor(urlText, withOpacity(s.onSurface, 0.8));
    column->addWidget(urlText);
    column->addSpacing(12);

    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* edit = new CommonChip(
        l10n().edit(), ChipType::action, [this] { runDetached(updateUrl(url()), QStringLiteral("geo url")); },
        Icons::edit);
    edit->setObjectName(QStringLiteral("edit"));
    row->addWidget(edit);
    if (isUpdating()) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("syncing"));
        holder->setFixedSize(30, 30);
        auto* inner = new QHBoxLayout(holder);
        inner->setContentsMargins(2, 2, 2, 2);
        inner->addWidget(new CircularProgressIndicator(26, 2.5));
        row->addWidget(holder);
    } else {
        auto* sync = new CommonChip(
            l10n().sync(), ChipType::action,
            [this] { runDetached(handleUpdateGeoDataItem(), QStringLiteral("geo sync")); }, Icons::sync);
        sync->setObjectName(QStringLiteral("sync"));
        row->addWidget(sync);
    }
    row->addStretch(1);
    column->addWidget(actions);

    if (QWidget* old = subtitle())
        old->hide();
    setSubtitle(box);
    runDetached(showFileInfo(fileLine), QStringLiteral("geo file info"));
}

QCoro::Task<> GeoDataListItem::showFileInfo(QPointer<QLabel> line)
{
    auto alive = guard(this);
    const QString path = QDir(appPath().homeDirPath()).filePath(_item.fileName);
    const std::optional<FileInfo> info = co_await QtConcurrent::run(readFileInfo, path);
    if (!alive || !line)
        co_return;
    // A missing or unreadable file leaves the blank line: the URL and actions still show.
    if (info)
        line->setText(fileInfoDesc(*info));
    Q_EMIT fileInfoShown();
}

QCoro::Task<> GeoDataListItem::handleUpdateGeoDataItem()
{
    auto alive = guard(this);
    AppController& controller = _controller;
    SafeRunOptions options;
    options.silence = false;
    std::function<QCoro::Task<>()> body = [this, alive]() -> QCoro::Task<> {
        if (alive)
            co_await updateGeoDateItem();
    };
    auto running = controller.safeRun(std::move(body), std::move(options));
    co_await std::move(running);
    if (alive)
        buildSubtitle();
}

QCoro::Task<> GeoDataListItem::updateGeoDateItem()
{
    const ActionRunner::Hold busy = _updating->hold();
    const UpdateGeoDataParams params { _item.label, _item.fileName };
    CoreController& core = _controller.core();
    auto updating = core.updateGeoData(params);
    const QString message = co_await std::move(updating);
    if (!message.isEmpty())
        throw KarvoError(message);
}

QCoro::Task<> GeoDataListItem::updateUrl(QString current)
{
    auto alive = guard(this);
    AppController& controller = _controller;
    const GeoItem item = _item;
    const QString defaultValue = GeoXUrl {}.*urlMember(item.key);
    auto asking = showGeoUrlDialog(this, item.label, current, defaultValue);
    const std::optional<QString> result = co_await std::move(asking);
    if (!result || !alive || *result == current)
        co_return;
    if (!isUrl(*result)) {
        auto telling = controller.state().showMessage(item.label, l10n().invalidUrl());
        co_await std::move(telling);
        co_return;
    }
    writeField(
        controller.ref().settings().patchClashConfig, lens(&ClashConfig::geoXUrl) / urlMember(item.key), *result);
}

// ---- ResourcesView -----------------------------------------------------------------------------

ResourcesView::ResourcesView(QWidget* parent)
    : ResourcesView(appController(), parent)
{ }

ResourcesView::ResourcesView(AppController& controller, QWidget* parent)
    : QWidget(parent)
{
    QList<QWidget*> items;
    for (const GeoItem& item : geoItems()) {
        auto* row = new GeoDataListItem(controller, item);
        _rows << row;
        items << row;
    }
    auto* scaffold = new CommonScaffold(l10n().resources(), generateListView(separated(items)));
    onLocaleChanged(scaffold, [scaffold] { scaffold->setTitle(l10n().resources()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

// ---- URL dialog --------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> showGeoUrlDialog(
    const QWidget* context, QString title, QString url, std::optional<QString> defaultValue)
{
    auto* field = new TextField(url, 1, 5);
    field->setObjectName(QStringLiteral("urlField"));
    QList<QWidget*> actions;
    if (defaultValue && *defaultValue != url) {
        auto* reset = makeButton(
            l10n().reset(), QStringLiteral("text"), [field, value = *defaultValue] { popRoute(field, value); });
        reset->setObjectName(QStringLiteral("reset"));
        auto* gap = new QWidget;
        gap->setFixedWidth(4);
        actions << reset << gap;
    }
    auto* submit = makeButton(l10n().submit(), QStringLiteral("text"), [field] {
        // An empty field keeps the dialog open; the text is taken as typed.
        if (!field->text().isEmpty())
            popRoute(field, field->text());
    });
    submit->setObjectName(QStringLiteral("submit"));
    actions << submit;
    auto* dialog = new CommonDialog(title, field, actions);
    const QVariant result = co_await showDialog(context, dialog);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace karvo

#include "moc_resources_view.cpp"
