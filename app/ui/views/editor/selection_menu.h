#pragma once

// The editor's selection menu: a small toolbar of clipboard actions that opens on a right
// click. Its entries follow the selection: Copy and Cut need selected text, Select all is
// offered only while not everything is selected, Paste is always there.

#include <optional>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace karvo {

class CodeEditor;

enum class SelectionAction
{
    copy,
    paste,
    cut,
    selectAll,
};

QList<SelectionAction> selectionMenuEntries(bool hasSelection, bool wholeTextSelected);

// The toolbar shown over the editor.
class SelectionToolbar : public QWidget
{
    Q_OBJECT

public:
    SelectionToolbar(CodeEditor* editor, QWidget* parent);

    QList<SelectionAction> entries() const { return _entries; }
    // Builds the entries for the editor's selection now.
    void rebuild();
    void placeAt(QPoint primary, QPoint secondary);
    void trigger(SelectionAction action);

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CodeEditor> _editor;
    QList<SelectionAction> _entries;
};

// Opens and closes the toolbar for an editor (ContextMenuControllerImpl): one open at a
// time; an edit that leaves no selection closes it, after the first build.
class ContextMenuControllerImpl : public QObject
{
    Q_OBJECT

public:
    explicit ContextMenuControllerImpl(CodeEditor* editor);

    // Anchors in the editor's coordinates.
    void show(QPoint primaryAnchor, std::optional<QPoint> secondaryAnchor = std::nullopt);
    void hide();
    SelectionToolbar* toolbar() const { return _entry; }
    bool isOpen() const { return _entry != nullptr; }

private:
    void rebuild();

    QPointer<CodeEditor> _editor;
    QPointer<SelectionToolbar> _entry;
    bool _firstBuild = true;
};

} // namespace karvo
