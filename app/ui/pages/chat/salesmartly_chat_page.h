#pragma once

// The SaleSmartly chat: the vendor's chat page, given by its address, presented to it as a
// phone's browser. Nothing is put into the page and no user data is passed.

#include <QWidget>

namespace karvo {

class ChatPanel;

// The user agent the vendor's page sees: its mobile layout fits the side sheet.
inline constexpr char16_t salesmartlyUserAgent[]
    = u"Mozilla/5.0 (iPhone; CPU iPhone OS 14_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
      u"Version/14.0 Mobile/15E148 Safari/604.1";

class SalesmartlyCustomerServicePage : public QWidget
{
    Q_OBJECT

public:
    explicit SalesmartlyCustomerServicePage(const QString& address, QWidget* parent = nullptr);

    ChatPanel* panel() const { return _panel; }

private:
    ChatPanel* _panel;
};

} // namespace karvo
