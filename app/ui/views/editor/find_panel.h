#pragma once

// The find bar over the editor: the search field with its "Aa" (match case) and ".*"
// (regular expression) toggles, the result ("1/3", or "none"), next and previous, and close.
// On a wide window it is one row, input first; in the mobile layout the result row sits
// above the input. It takes no room while the search is closed.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QBoxLayout;

namespace karvo {

class FindController;
class IconButton;

class FindPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int desktopHeight = 56 + 8;
    static constexpr int mobileHeight = 112 + 8;

    FindPanel(FindController* controller, bool isMobile, QWidget* parent = nullptr);

    void setMobile(bool isMobile);
    bool isMobile() const { return _mobile; }
    int panelHeight() const { return _mobile ? mobileHeight : desktopHeight; }

    QLineEdit* input() const { return _input; }
    QLabel* resultLabel() const { return _result; }
    QToolButton* caseToggle() const { return _case; }
    QToolButton* regexToggle() const { return _regex; }
    IconButton* nextButton() const { return _next; }
    IconButton* previousButton() const { return _previous; }
    IconButton* closeButton() const { return _close; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void relayout();
    void restyle();

    FindController* _controller;
    bool _mobile;
    QLineEdit* _input;
    QWidget* _inputBox;
    QToolButton* _case;
    QToolButton* _regex;
    QLabel* _result;
    IconButton* _next;
    IconButton* _previous;
    IconButton* _close;
    QWidget* _buttons;
    QBoxLayout* _layout = nullptr;
};

} // namespace karvo
