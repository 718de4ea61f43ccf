#pragma once

// The red box above a form that says what went wrong: an icon and the message, wrapped.

#include <optional>

#include <QWidget>

class QLabel;

namespace karvo {

class IconView;

class ErrorBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorBanner(QWidget* parent = nullptr);

    // None hides the banner.
    void setMessage(const std::optional<QString>& message);
    QString message() const;
    void setIcon(char32_t codePoint);
    char32_t icon() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    IconView* _icon;
    QLabel* _text;
    QString _message;
};

} // namespace karvo
