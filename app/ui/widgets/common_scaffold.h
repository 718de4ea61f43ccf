#pragma once

// The page frame: an app bar (title and actions, or a search field while searching) with a
// loading bar along its bottom edge, a strip of removable keyword chips, the body, and an
// optional floating button that knows whether to show extended.

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "models/view_state.h"

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace karvo {

class CommonPopScope;
class FlowLayout;
class IconButton;
class LinearProgressIndicator;
class SystemBackBlock;

// The actions with `space` between neighbours and one 8-wide gap after them, as one row.
QWidget* genActions(QList<QWidget*> actions, int space = 4);
// An empty action of the given width: a page's own gap between its actions.
QWidget* actionGap(int width);

// The search mode of an app bar: in search mode exactly while a search state with a query is
// held. Every transition reports to the page's `onSearch` as the page expects.
class SearchMode
{
public:
    explicit SearchMode(std::optional<AppBarSearchState> state = std::nullopt);

    bool isSearching() const { return _state && _state->query.has_value(); }
    const std::optional<AppBarSearchState>& state() const { return _state; }
    const QString& text() const { return _text; }
    bool offersSearchButton() const { return _state && _state->autoAddSearch && !isSearching(); }

    // The search button: into search mode (nothing without a search state).
    void enter();
    // An edit of the field: reported, no change of mode.
    void type(const QString& text);
    // The clear button: empties a field with text, else leaves search mode.
    void clear();
    // The back arrow or the back action: empties the field and leaves search mode.
    void exit();
    // The page passes a new search state; an equal one keeps the mode.
    void replace(std::optional<AppBarSearchState> state);

private:
    void report(const QString& text) const;
    void clearInput();

    std::optional<AppBarSearchState> _state;
    QString _text;
};

class CommonScaffold : public QWidget
{
    Q_OBJECT

public:
    explicit CommonScaffold(QWidget* parent = nullptr);
    CommonScaffold(const QString& title, QWidget* body, QList<QWidget*> actions = {}, QWidget* parent = nullptr);
    ~CommonScaffold() override;

    // The nearest scaffold around `context`, or null.
    static CommonScaffold* of(const QWidget* context);

    void setTitle(const QString& title);
    QString title() const { return _title; }
    void setBody(QWidget* body);
    QWidget* body() const { return _body; }
    void setActions(QList<QWidget*> actions);
    // A page-made bar replaces the built one entirely (no title, actions or search); the
    // loading bar still lies over it.
    void setAppBar(QWidget* appBar);
    void setBackgroundColor(std::optional<QColor> color);
    // What the page is filled with: the colour set, else the theme's surface.
    QColor backgroundColor() const;
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    void setFloatingActionButton(QWidget* button);
    // Whether the floating button should show extended (the user scrolls towards the start).
    bool isFabExtended() const { return _fabExtended; }

    void setSearchState(std::optional<AppBarSearchState> state);
    const SearchMode& searchMode() const { return _search; }
    void enterSearch();
    void handleExitSearching();
    void handleClear();
    QLineEdit* searchField() const { return _searchField; }

    void addKeyword(const QString& keyword);
    void deleteKeyword(const QString& keyword);
    QStringList keywords() const { return _keywords; }
    void setOnKeywordsUpdate(std::function<void(const QStringList&)> onKeywordsUpdate);

Q_SIGNALS:
    void fabExtendedChanged(bool extended);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rebuildBar();
    void rebuildKeywords();
    void placeOverlays();
    void restyle();
    void setFabExtended(bool extended);
    void watchScrolling();

    QString _title;
    QWidget* _body = nullptr;
    QList<QPointer<QWidget>> _actions;
    QPointer<QWidget> _customBar;
    std::optional<QColor> _background;
    bool _loading = false;
    QWidget* _fab = nullptr;
    bool _fabExtended = false;
    SearchMode _search;
    QStringList _keywords;
    std::function<void(const QStringList&)> _onKeywordsUpdate;

    QVBoxLayout* _column;
    QWidget* _bar;
    QHBoxLayout* _barRow;
    QWidget* _leadingBox;
    QLabel* _titleLabel;
    QLineEdit* _searchField;
    QWidget* _actionsBox = nullptr;
    LinearProgressIndicator* _progress;
    QWidget* _keywordStrip;
    FlowLayout* _keywordFlow;
    QVBoxLayout* _bodySlot;
    CommonPopScope* _searchScope = nullptr;
    SystemBackBlock* _backBlock = nullptr;
};

// A scaffold with a title, a body and actions only.
class BaseScaffold : public CommonScaffold
{
    Q_OBJECT

public:
    BaseScaffold(const QString& title, QWidget* body, QList<QWidget*> actions = {}, QWidget* parent = nullptr);
};

// Fills `page` with a scaffold over `content` in a vertical scroll area; the title is
// `title()`, asked again whenever the interface language changes.
BaseScaffold* mountScrollingPage(QWidget* page, QWidget* content, std::function<QString()> title);

} // namespace karvo
