// The dialogs, each page opening one for its screenshot.

#include <QLabel>
#include <QScrollArea>

#include "common/task.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/ui_messages.h"
#include "ui/views/update/update_dialog.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"

using namespace karvo;

namespace {

QWidget* dialogBackdrop()
{
    const AppLocalizations& t = l10n();
    auto* a = new ListItem(t.port(), SwitchDelegate { true, [](bool) {} });
    a->setSubtitleText(QStringLiteral("7892"));
    QScrollArea* area
        = generateListView(generateSection({ a, new ListItem(t.logLevel()), new ListItem(t.testUrl()) }, t.settings()));
    area->setAccessibleName(t.settings());
    return area;
}

void open(QWidget* page, QWidget* dialog)
{
    runDetached([](QWidget* p, QWidget* d) -> QCoro::Task<> { co_await showDialog(p, d); }(page, dialog),
        QStringLiteral("gallery dialog"));
}

const bool input = gallery::add(
    QStringLiteral("50-dialog-input"), QStringLiteral("Input dialog"), dialogBackdrop, [](QWidget* page) {
        InputDialogProps props;
        props.title = l10n().testUrl();
        props.value = QStringLiteral("https://www.gstatic.com/generate_204");
        props.labelText = l10n().testUrl();
        props.resetValue = QStringLiteral("https://www.gstatic.com/generate_204?");
        props.validator = [](const QString& text) -> std::optional<QString> {
            if (!text.startsWith(u"http"))
                return l10n().emptyTip(l10n().testUrl());
            return std::nullopt;
        };
        open(page, new InputDialog(props));
    });

const bool add
    = gallery::add(QStringLiteral("51-dialog-add"), QStringLiteral("Add dialog"), dialogBackdrop, [](QWidget* page) {
          Field key { l10n().key(), QString(), nullptr };
          Field value { l10n().value(), QStringLiteral("127.0.0.1"), nullptr };
          auto* dialog = new AddDialog(l10n().add(), key, value);
          open(page, dialog);
          dialog->submit();
      });

const bool options = gallery::add(
    QStringLiteral("52-dialog-options"), QStringLiteral("Options dialog"), dialogBackdrop, [](QWidget* page) {
        QStringList levels;
        for (int i = 0; i < 14; ++i)
            levels << QStringLiteral("Option %1").arg(i + 1);
        open(page, new OptionsDialog(l10n().logLevel(), levels, 11));
    });

const bool message = gallery::add(
    QStringLiteral("53-dialog-message"), QStringLiteral("Message dialog"), dialogBackdrop, [](QWidget* page) {
        open(page, buildMessageDialog(l10n().tip(), l10n().resetTip()));
        showSnackBar(page, l10n().noData());
    });

const bool update = gallery::add(
    QStringLiteral("54-dialog-update"), QStringLiteral("New-version dialog"), dialogBackdrop, [](QWidget* page) {
        open(page,
            new UpdateDialog(QStringLiteral("- Faster start-up\n- Latency tests in batches\n- The log page keeps its "
                                            "place while new lines arrive\n- Fixes for the tray on KDE\n"
                                            "- Seven languages"),
                QStringLiteral("macOS (Intel)"), QStringLiteral("2.4.0")));
    });

} // namespace
