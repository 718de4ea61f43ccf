#include "ui/views/editor/editor_page.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/guard.h"
#include "common/string_ext.h"
#include "common/task.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "platform/request.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/navigation/window_metrics.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/views/editor/code_editor.h"
#include "ui/views/editor/find_controller.h"
#include "ui/views/editor/find_panel.h"
#include "ui/views/editor/selection_menu.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/picker.h"

namespace karvo {

namespace {

// What a file import reads: the bytes, or the reason there are none.
struct FileBytes
{
    QByteArray bytes;
    QString error;
};

FileBytes readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { {}, file.errorString() };
    FileBytes read { file.readAll(), {} };
    if (file.error() != QFileDevice::NoError)
        read.error = file.errorString();
    return read;
}

} // namespace

EditorPage::EditorPage(
    QString title, QString content, QList<Language> languages, OnSave onSave, OnPop onPop, QWidget* parent)
    : QWidget(parent)
    , _initialTitle(std::move(title))
    , _initialContent(std::move(content))
    , _onSave(std::move(onSave))
    , _onPop(std::move(onPop))
    , _editor(new CodeEditor)
    , _find(new FindController(_editor->document(), this))
    , _findPanel(new FindPanel(_find, WindowMetrics::instance().isMobile()))
    , _selectionMenu(new ContextMenuControllerImpl(_editor))
    , _titleField(new QLineEdit)
    , _imports(new ActionRunner(this))
{
    _editor->setPlainText(_initialContent);
    _editor->setLanguages(std::move(languages)); // picks the language for the loaded text
    _editor->setObjectName(QStringLiteral("codeEditor"));
    _titleField->setText(_initialTitle);
    _titleField->setObjectName(QStringLiteral("editorTitle"));
    onLocaleChanged(_titleField, [this] { _titleField->setAccessibleName(l10n().name()); });

    // The search follows the editor: marks for the matches, the current one selected.
    connect(_find, &FindController::changed, this,
        [this] { _editor->setFindMatches(_find->matches(), _find->currentIndex()); });
    connect(_find, &FindController::currentChanged, this, [this] {
        if (const std::optional<FindMatch> match = _find->currentMatch())
            _editor->revealMatch(*match);
    });
    connect(_editor, &CodeEditor::findRequested, this, [this] {
        _find->findMode();
        _findPanel->input()->setFocus();
        _findPanel->input()->selectAll();
    });
    connect(&WindowMetrics::instance(), &WindowMetrics::viewModeChanged, this,
        [this] { _findPanel->setMobile(WindowMetrics::instance().isMobile()); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_findPanel);
    column->addWidget(_editor, 1);

    _scaffold = new CommonScaffold;
    _scaffold->setBody(body);
    _scaffold->setAppBar(buildAppBar());

    // Every way of leaving asks the owner first.
    auto* scope = new CommonPopScope(_scaffold, [this](QWidget*) { return handlePop(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);

    connect(_editor, &QPlainTextEdit::textChanged, this, &EditorPage::refreshSave);
    connect(_titleField, &QLineEdit::textChanged, this, &EditorPage::refreshSave);
    onLocaleChanged(this, [this] {
        _titleField->setPlaceholderText(l10n().unnamed());
        _save->setToolTip(l10n().save());
    });
    refreshSave();
    setFocusProxy(_editor);
}

// The search (a child made first) goes before the editor whose document it follows.
EditorPage::~EditorPage() = default;

QWidget* EditorPage::buildAppBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("editorAppBar"));
    bar->setFixedHeight(metrics::appBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);

    _back = new IconButton(Icons::arrowBack, MaterialTexts::back(), [this] {
        if (RouteFrame* route = RouteFrame::of(this))
            runDetached(route->maybePop(), QStringLiteral("EditorPage.back"));
    });
    _back->hide();
    row->addWidget(_back);

    _titleField->setFrame(false);
    _titleField->setProperty("plain", true);
    _titleField->setProperty("variant", QStringLiteral("title"));
    _titleField->setTextMargins(12, 0, 0, 0);
    row->addWidget(_titleField, 1);

    _save = new IconButton(Icons::save, QString(), [this] { handleSave(); });
    _save->setObjectName(QStringLiteral("editorSave"));
    _more = new CommonPopupBox(
        [](CommonPopupBox::Open open) {
            auto* button = new IconButton(Icons::moreVert, QString(), [open] { open(QPointF(0, 0)); });
            button->setObjectName(QStringLiteral("editorMore"));
            onLocaleChanged(button, [button] { button->setToolTip(l10n().more()); });
            return button;
        },
        [this] { return new CommonPopupMenu(moreMenuItems()); });
    row->addWidget(genActions({ _save, _more }));

    const auto restyle = [this, bar] {
        const ColorScheme& s = colorScheme();
        // The theme's style sheet draws the title in its own type ("title" variant).
        _titleField->setFont(textTheme().titleLarge);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, s.surface);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    };
    connect(&theme(), &Theme::changed, bar, restyle);
    restyle();
    return bar;
}

void EditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whether there is a route to go back from is known once the page is placed.
    refreshBack();
}

void EditorPage::refreshBack()
{
    _back->setVisible(RouteFrame::of(this) != nullptr);
}

QString EditorPage::titleText() const
{
    return _titleField->text();
}

QString EditorPage::text() const
{
    return _editor->toPlainText();
}

bool EditorPage::hasChanges() const
{
    return text() != _initialContent || titleText() != _initialTitle;
}

void EditorPage::refreshSave()
{
    _save->setEnabled(hasChanges());
}

QList<PopupMenuItemData> EditorPage::moreMenuItems()
{
    const QPointer<EditorPage> page = this;
    QList<PopupMenuItemData> items;

    PopupMenuItemData search;
    search.label = l10n().search();
    search.icon = Icons::search;
    search.onPressed = [page] {
        if (page)
            Q_EMIT page->_editor->findRequested();
    };
    items << search;

    PopupMenuItemData undo;
    undo.label = l10n().undo();
    undo.icon = Icons::undo;
    if (_editor->document()->isUndoAvailable())
        undo.onPressed = [page] {
            if (page)
                page->_editor->undo();
        };
    items << undo;

    PopupMenuItemData redo;
    redo.label = l10n().redo();
    redo.icon = Icons::redo;
    if (_editor->document()->isRedoAvailable())
        redo.onPressed = [page] {
            if (page)
                page->_editor->redo();
        };
    items << redo;

    PopupMenuItemData fromUrl;
    fromUrl.label = l10n().importUrl();
    fromUrl.onPressed = [page] {
        if (page)
            runDetached(page->handleImportFromUrl(), QStringLiteral("EditorPage.importUrl"));
    };
    PopupMenuItemData fromFile;
    fromFile.label = l10n().importFile();
    fromFile.onPressed = [page] {
        if (page)
            runDetached(page->handleImportFromFile(), QStringLiteral("EditorPage.importFile"));
    };
    PopupMenuItemData fetch;
    fetch.label = l10n().externalFetch();
    fetch.icon = Icons::arrowDownward;
    fetch.subItems = { fromUrl, fromFile };
    items << fetch;
    return items;
}

void EditorPage::handleSave()
{
    if (_onSave)
        _onSave(this, titleText(), text());
}

QCoro::Task<bool> EditorPage::handlePop()
{
    if (!_onPop)
        co_return true;
    const auto alive = guard(this);
    auto asking = _onPop(this, titleText(), text());
    const bool allowed = co_await asking;
    co_return alive&& allowed;
}

QCoro::Task<> EditorPage::handleImportFromUrl()
{
    const auto alive = guard(this);
    InputDialogProps props;
    props.title = l10n().import();
    props.labelText = l10n().url();
    props.validator = [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty())
            return l10n().emptyTip(l10n().value());
        if (!isUrl(value))
            return l10n().urlTip(l10n().value());
        return std::nullopt;
    };
    auto asking = showInputDialog(this, std::move(props));
    const std::optional<QString> url = co_await asking;
    if (!alive || !url || url->isEmpty())
        co_return;
    auto importing = importFromUrl(*url);
    co_await importing;
}

QCoro::Task<bool> EditorPage::importFromUrl(QString url)
{
    const auto alive = guard(this);
    auto fetching = _imports->run(request().getTextResponseForUrl(url),
        ActionFailure::inPlace([](const QString& message) { return message; },
            [this](const QString& reason) { reportImportFailure(reason); }));
    const std::optional<HttpResponse> response = co_await std::move(fetching);
    if (!alive || !response)
        co_return false;
    // An error page is no script: only a success answer may replace the text.
    if (response->statusCode < 200 || response->statusCode > 299) {
        reportImportFailure(QStringLiteral("HTTP %1").arg(response->statusCode));
        co_return false;
    }
    co_return replaceWith(response->body);
}

QCoro::Task<> EditorPage::handleImportFromFile()
{
    const auto alive = guard(this);
    auto picking = picker().pickerFile();
    const std::optional<QString> path = co_await picking;
    if (!alive || !path)
        co_return;
    auto importing = importFromFile(*path);
    co_await importing;
}

QCoro::Task<bool> EditorPage::importFromFile(QString path)
{
    const auto alive = guard(this);
    QFuture<FileBytes> reading = QtConcurrent::run(readWholeFile, path);
    const FileBytes read = co_await reading;
    if (!alive)
        co_return false;
    if (!read.error.isEmpty()) {
        reportImportFailure(read.error);
        co_return false;
    }
    co_return replaceWith(read.bytes);
}

std::optional<QString> EditorPage::decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool EditorPage::replaceWith(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text) {
        reportImportFailure(l10n().notUtf8Tip());
        return false;
    }
    _editor->replaceAll(*text);
    return true;
}

void EditorPage::reportImportFailure(const QString& reason)
{
    auto telling = globalState().showMessage(l10n().importFailed(), reason);
    runDetached(std::move(telling), QStringLiteral("EditorPage.importFailed"));
}

} // namespace karvo

#include "moc_editor_page.cpp"
