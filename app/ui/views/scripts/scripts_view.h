#pragma once

// The user's override scripts: JavaScript that rewrites the core's configuration before the
// core gets it. The page lists them, creates and edits them in the code editor, deletes them,
// and applies one of them to the subscription profile (or removes the application again). A
// script's record lives in the database, its text in a file of its own.

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/common.h"
#include "models/profile.h"

class QStackedWidget;
class QVBoxLayout;

namespace karvo {

class ActionRunner;
struct ActionFailure;
class AppController;
class CommonCard;
class CommonScaffold;
class NullStatus;
class Scripts;

class ScriptsView : public QWidget
{
    Q_OBJECT

public:
    // The text of a script without a file: a `main` that hands the configuration back.
    static const QString newScriptTemplate;

    // Without a list (no database) the page shows the empty state and stores nothing.
    ScriptsView(AppController& controller, std::shared_ptr<Scripts> scripts, QWidget* parent = nullptr);
    ~ScriptsView() override;

    std::optional<qint64> selected() const { return _selected; }
    // The script applied to the subscription profile; none when none is, or when the applied
    // script no longer exists.
    std::optional<qint64> appliedScriptId() const;
    // The subscription profile, or the blank one that stands for it while there is none.
    Profile subscriptionProfile() const;
    QList<Script> currentScripts() const;

    CommonScaffold* scaffold() const { return _scaffold; }
    bool showsEmptyState() const;
    // The card of a script, for tests; null when it is not listed.
    CommonCard* cardOf(qint64 id) const;

    // Opens the editor for the script, or for a new one without an id; resolves when it closes.
    QCoro::Task<> handleToEditor(std::optional<qint64> id = std::nullopt);
    // `editor` is the editor page; it closes once the script is stored.
    QCoro::Task<> handleEditorSave(QPointer<QWidget> editor, QString title, QString content, std::optional<Script> script);
    // Whether the editor may close.
    QCoro::Task<bool> handleEditorPop(QPointer<QWidget> editor, QString title, QString content, QString openedContent,
        std::optional<Script> script);
    QCoro::Task<> handleApplyToSubscription(qint64 id);
    QCoro::Task<> handleRemoveFromSubscription();
    void handleSelected(qint64 id);
    QCoro::Task<> handleDelScript(qint64 id);
    // The back action: clears a selection and stays (false), or lets the page go (true).
    bool handleBack();

private:
    void sync();
    void rebuildList();
    void rebuildActions();
    void setSelected(std::optional<qint64> id);
    QWidget* buildCard(const Script& script, bool applied);
    // Stores the profile and resolves once it is stored; a failed write throws.
    QCoro::Task<> storeProfile(Profile profile);
    // A write of the scripts the database refused, said by a notification in its own words.
    ActionFailure storeFailure();
    QCoro::Task<> applyToSubscription(qint64 id);
    // False when the subscription used no script.
    QCoro::Task<bool> removeFromSubscription();
    void reapplyIfCurrent();

    AppController& _controller;
    ActionRunner* _actions;
    std::shared_ptr<Scripts> _scripts;
    std::optional<qint64> _selected;
    CommonScaffold* _scaffold;
    QStackedWidget* _stack;
    NullStatus* _empty;
    QWidget* _listBox;
    QVBoxLayout* _listColumn;
    QList<QPair<qint64, CommonCard*>> _cards;
};

// The page as the advanced configuration page opens it, on the application's scripts list.
QWidget* buildScriptsPage(AppController& controller);

} // namespace karvo
