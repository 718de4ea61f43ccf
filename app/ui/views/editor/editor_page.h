#pragma once

// The full-window editor of one named text: an editable title, the code editor with its find
// bar and selection menu, undo and redo, and import of the whole text from a URL or a file.
// The page stores nothing: it hands the title and the text to its owner when the user saves
// and whenever the user tries to leave, and the owner says whether the page may close.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/popup.h"

class QLineEdit;

namespace karvo {

class ActionRunner;
class CodeEditor;
class CommonScaffold;
class ContextMenuControllerImpl;
class FindController;
class FindPanel;
class IconButton;

class EditorPage : public QWidget
{
    Q_OBJECT

public:
    // `context` is the page itself.
    using OnSave = EditorPageDestination::OnSave;
    // Whether the page may close.
    using OnPop = EditorPageDestination::OnPop;

    EditorPage(QString title, QString content, QList<Language> languages, OnSave onSave, OnPop onPop,
        QWidget* parent = nullptr);
    ~EditorPage() override;

    QString titleText() const;
    QString text() const;
    // Whether the title or the text differs from what the page was opened with.
    bool hasChanges() const;

    CodeEditor* editor() const { return _editor; }
    FindController* findController() const { return _find; }
    FindPanel* findPanel() const { return _findPanel; }
    ContextMenuControllerImpl* selectionMenu() const { return _selectionMenu; }
    QLineEdit* titleField() const { return _titleField; }
    IconButton* saveButton() const { return _save; }
    CommonPopupBox* moreBox() const { return _more; }
    CommonScaffold* scaffold() const { return _scaffold; }

    // The entries of the more menu for the editor's state now.
    QList<PopupMenuItemData> moreMenuItems();

    void handleSave();
    // A request to leave: the owner's answer (the route closes only on true).
    QCoro::Task<bool> handlePop();

    QCoro::Task<> handleImportFromUrl();
    QCoro::Task<> handleImportFromFile();
    // Replaces the text with what the URL answers; a failure is reported and changes nothing.
    // True when the text was replaced.
    QCoro::Task<bool> importFromUrl(QString url);
    QCoro::Task<bool> importFromFile(QString path);

    // The text of strictly UTF-8 bytes; none when they are not valid UTF-8.
    static std::optional<QString> decodeUtf8(const QByteArray& bytes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildAppBar();
    void refreshSave();
    void refreshBack();
    // Puts the imported bytes in as one edit, or reports why they cannot be.
    bool replaceWith(const QByteArray& bytes);
    void reportImportFailure(const QString& reason);

    const QString _initialTitle;
    const QString _initialContent;
    OnSave _onSave;
    OnPop _onPop;
    CommonScaffold* _scaffold = nullptr;
    CodeEditor* _editor;
    FindController* _find;
    FindPanel* _findPanel;
    ContextMenuControllerImpl* _selectionMenu;
    QLineEdit* _titleField;
    // The import from a URL; its failure is reported by the page.
    ActionRunner* _imports;
    IconButton* _back = nullptr;
    IconButton* _save = nullptr;
    CommonPopupBox* _more = nullptr;
};

} // namespace karvo
