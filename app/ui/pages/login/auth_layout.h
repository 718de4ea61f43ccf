#pragma once

// The frame every account page (sign-in, registration, password reset) shares: wider than
// 600 pixels, a decorated info pane on the left (4 parts) beside the form pane (6 parts); at
// 600 and below, one centred column with the form in a card. The page hands over one body
// widget (titles, banner, form); the layout moves it between the two arrangements.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace karvo {

class IconView;

// The glass badge with a large icon and a title, centred in the wide layout's left pane.
class StaticInfoPanel : public QWidget
{
    Q_OBJECT

public:
    StaticInfoPanel(char32_t icon, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void setIcon(char32_t icon);

private:
    void restyle();

    QWidget* _badge;
    QLabel* _title;
};

class AuthLayout : public QWidget
{
    Q_OBJECT

public:
    // Wide strictly above this width.
    static constexpr int narrowMaxWidth = 600;
    static bool isWideWidth(int width) { return width > narrowMaxWidth; }

    // How the page's background is painted in each arrangement.
    enum class Background
    {
        picture, // the decorated backdrop
        gradient, // primary to primary at 80 % (light), surface (dark)
    };

    explicit AuthLayout(QWidget* body, QWidget* parent = nullptr);

    bool isWide() const { return _wide; }
    StaticInfoPanel* infoPanel() const { return _panel; }
    // Above the card in the narrow arrangement (a product name or the page's title).
    void setNarrowHeading(QWidget* heading);
    // The narrow layout's centred title and subtitle above the card, made and installed here;
    // the page sets their texts and colours.
    struct Heading
    {
        QLabel* title;
        QLabel* subtitle;
    };
    Heading addNarrowHeading();
    // The rights line under the info panel and under the card.
    void setFooterVisible(bool visible);
    // Controls floating over the page: at the top left and top right.
    void setTopLeft(QWidget* widget);
    void setTopRight(QWidget* widget);
    void setBackgrounds(Background wide, Background narrow);
    // Only a spinner and `text` over the backdrop, while the page reads what it needs.
    void setLoading(bool loading, const QString& text = {});
    bool isLoading() const { return _loading; }

    static QString footerText();

Q_SIGNALS:
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange();
    void placeOverlays();
    void keepScrolledTextClearOfOverlays();
    void restyle();
    void paintPicture(QPainter& painter, const QRect& dirty);

    QWidget* _body;
    StaticInfoPanel* _panel;
    QStackedLayout* _stack;
    QWidget* _wideBox;
    QWidget* _leftPane;
    QLabel* _leftFooter;
    QWidget* _formColumn;
    QVBoxLayout* _formColumnLayout;
    class OverlaidScrollArea* _rightScroll;
    QHBoxLayout* _rightCentring;
    class OverlaidScrollArea* _narrowScroll;
    QVBoxLayout* _narrowColumn;
    QWidget* _card;
    QVBoxLayout* _cardLayout;
    QLabel* _narrowFooter;
    QWidget* _loadingBox;
    QLabel* _loadingText;
    QWidget* _loadingSpinner;
    bool _loading = false;
    QPointer<QWidget> _heading;
    QPointer<QWidget> _topLeft;
    QPointer<QWidget> _topRight;
    Background _wideBackground = Background::picture;
    Background _narrowBackground = Background::gradient;
    bool _wide = true;
    bool _arranged = false;
    bool _footerVisible = false;
};

} // namespace karvo
