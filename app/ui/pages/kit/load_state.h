#pragma once

// The four faces of a page that shows service data: a spinner while loading, the failure
// with a Retry button, an empty state, or the data. A page's PageLoader (page_loader.h) holds
// whether it loads and the failure and shows them here (`PageLoader::bind`); a view without
// a loader (the chat's cover) picks the face itself with `show`. `loadStateOf` is the order:
// loading, then failure, then empty, then the data.

#include <functional>
#include <optional>

#include <QList>
#include <QWidget>

#include "ui/widgets/page_widgets.h"

class QSpacerItem;
class QStackedLayout;
class QVBoxLayout;

namespace karvo {

class BusyButton;
class IconView;
class ThemedLabel;
class SurfaceBox;

enum class LoadState
{
    loading,
    error,
    empty,
    data,
};

// Loading wins over an error, an error over an empty list, an empty list over the data.
LoadState loadStateOf(bool loading, const std::optional<QString>& error, bool empty);

// The error face's column: the error mark, a title (hidden until given a text), the failure
// text and a filled Retry button that calls `onRetry`. The caller labels the button and places
// the column.
struct ErrorColumn
{
    QWidget* column;
    IconView* icon;
    ThemedLabel* title;
    ThemedLabel* text;
    BusyButton* retry;
};
ErrorColumn makeErrorColumn(std::function<void()> onRetry);

class LoadStateView : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `data`, the widget of the data face.
    explicit LoadStateView(QWidget* data = nullptr, QWidget* parent = nullptr);

    void setDataWidget(QWidget* data);
    QWidget* dataWidget() const { return _data; }

    // The empty face: an icon in a tinted box (none: no icon), a title and an optional line
    // below it. A widget of the page's own replaces this face entirely.
    void setEmpty(const QString& title, char32_t icon = 0, const QString& detail = {});
    void setEmptyWidget(QWidget* widget);
    // A page's own look of the empty face: the icon bare (no tinted box) at `iconSize` in
    // `iconColor`, 16 above the title, and the title's and the line's type and colours.
    struct EmptyLook
    {
        int iconSize = 48;
        ColorRole iconColor;
        FontRole titleFont;
        ColorRole titleColor;
        ColorRole detailColor;
    };
    void setEmptyLook(const EmptyLook& look);
    // The Retry button's action; without one the button is hidden.
    void setOnRetry(std::function<void()> onRetry);
    // The error face's icon (0 for none; the default is the outlined error mark).
    void setErrorIcon(char32_t icon);
    // The failure text's colour (error by default).
    void setErrorTextColor(ColorRole color);
    // The "Loading failed" title above the failure text (shown by default).
    void setErrorTitleShown(bool shown);
    // The error mark's size (48 by default) and the failure text's type (body-medium).
    void setErrorLook(int iconSize, const FontRole& textFont);
    // The Retry button's glyph (the refresh mark by default; 0 for none).
    void setRetryIcon(char32_t icon);
    // The space between the failure text and the Retry button (16 by default).
    void setRetryGap(int gap);
    // Only the failure text and the Retry button: no mark, no title.
    void setPlainError()
    {
        setErrorIcon(0);
        setErrorTitleShown(false);
    }
    // A line under the loading spinner (none by default), in on-surface at 70 % unless
    // `setLoadingTextColor` names another colour.
    void setLoadingText(const QString& text);
    void setLoadingTextColor(ColorRole color);
    // Whether the line wraps to the face's width (the default) or stays one line at its own
    // width, centred.
    void setLoadingTextWraps(bool wraps);
    // The widest the faces' content grows (440 by default).
    void setReadingWidth(int width);
    // The Retry button's label, asked again whenever the language changes ("Retry" by default).
    void setRetryLabel(std::function<QString()> label);
    QString loadingText() const;

    void show(LoadState state, const QString& error = {});
    void showLoading() { show(LoadState::loading); }
    void showError(const QString& text) { show(LoadState::error, text); }
    void showEmpty() { show(LoadState::empty); }
    void showData() { show(LoadState::data); }
    // Applies `loadStateOf` to the page's fields.
    void select(bool loading, const std::optional<QString>& error, bool empty);

    LoadState state() const { return _state; }
    QString errorText() const;
    QString emptyTitle() const;
    BusyButton* retryButton() const { return _retry; }
    // Whether the error face shows its mark, its title, and the empty face its icon.
    bool showsErrorMark() const;
    bool showsErrorTitle() const;
    bool showsEmptyIcon() const;
    // The empty face's icon and title, for tests that check a page's look of it.
    const IconView* emptyIcon() const { return _emptyIcon; }
    const ThemedLabel* emptyTitleLabel() const { return _emptyTitle; }
    const IconView* errorIcon() const { return _errorIcon; }
    const ThemedLabel* errorLabel() const { return _errorLabel; }

private:
    QStackedLayout* _stack;
    QWidget* _loadingFace;
    QVBoxLayout* _loadingColumn;
    ThemedLabel* _loadingText;
    QWidget* _errorFace;
    QWidget* _emptyFace;
    QWidget* _customEmpty = nullptr;
    QWidget* _data = nullptr;
    QWidget* _dataHolder;
    IconView* _errorIcon;
    QVBoxLayout* _errorColumnLayout;
    ThemedLabel* _errorTitle;
    ThemedLabel* _errorLabel;
    BusyButton* _retry;
    SurfaceBox* _emptyIconBox;
    IconView* _emptyIcon;
    ThemedLabel* _emptyTitle;
    ThemedLabel* _emptyDetail;
    QSpacerItem* _emptyIconGap = nullptr;
    std::optional<EmptyLook> _emptyLook;
    std::function<void()> _onRetry;
    std::function<QString()> _retryLabel;
    QList<QWidget*> _faceContents;
    LoadState _state = LoadState::loading;
};

} // namespace karvo
