#pragma once

// The account page's lower cards: help and support (its entries and the gift-card box) and
// account management with the sign-out button.

#include <functional>
#include <map>
#include <optional>

#include <QAbstractButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/remote_config.h"
#include "ui/pages/profile/account_page_model.h"

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace karvo {

class ActionRunner;
class CircularProgressIndicator;
class IconView;
class TextField;

// One entry of the support card: icon, title, optional trailing text and a chevron.
class SupportRow : public QAbstractButton
{
    Q_OBJECT

public:
    SupportRow(char32_t icon, QWidget* parent = nullptr);
    void setTrailingText(const QString& text);
    QString trailingText() const { return _trailing; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t _icon;
    QString _trailing;
};

// A rounded card surface of the page (elevation shown as a tone).
class ProfileCard : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The gift-card box: a collapsible tile with a code field and a redeem button.
class GiftCardBox : public QWidget
{
    Q_OBJECT

public:
    explicit GiftCardBox(QWidget* parent = nullptr);

    // Where "exchange" is read at the moment of redeeming.
    void setConfigSource(std::function<std::optional<RemoteConfig>()> source) { _config = std::move(source); }
    // After a redemption: the page's own refresh, then the success callback.
    void setOnRefreshPage(std::function<void()> refresh) { _refreshPage = std::move(refresh); }
    void setOnRedeemed(std::function<void()> onRedeemed) { _onRedeemed = std::move(onRedeemed); }

    void setExpanded(bool expanded);
    bool isExpanded() const { return _expanded; }
    bool isRedeeming() const;
    TextField* codeField() const { return _field; }
    QPushButton* redeemButton() const { return _button; }
    QAbstractButton* header() const { return _header; }

    QCoro::Task<> redeemGiftCard();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    // Shows the runner's busy state on the button.
    void showRedeeming();

    std::function<std::optional<RemoteConfig>()> _config;
    ActionRunner* _actions;
    std::function<void()> _refreshPage;
    std::function<void()> _onRedeemed;
    bool _expanded = false;
    QAbstractButton* _header;
    IconView* _giftIcon;
    QLabel* _title;
    IconView* _chevron;
    QWidget* _content;
    TextField* _field;
    QAction* _clear;
    QPushButton* _button;
    IconView* _buttonIcon;
    CircularProgressIndicator* _spinner;
    QLabel* _buttonLabel;
};

class SupportCard : public ProfileCard
{
    Q_OBJECT

public:
    explicit SupportCard(QWidget* parent = nullptr);

    // Shows `entries` in order; the invite entry shows the commission balance when known.
    void setEntries(const QList<SupportEntry>& entries, std::optional<qint64> commissionBalance);
    QList<SupportEntry> entries() const { return _entries; }
    void setOnEntry(std::function<void(SupportEntry)> onEntry) { _onEntry = std::move(onEntry); }

    SupportRow* row(SupportEntry entry) const;
    GiftCardBox* giftCardBox() const { return _giftCards; }

private:
    void retranslate();

    QList<SupportEntry> _entries;
    std::optional<qint64> _commission;
    std::function<void(SupportEntry)> _onEntry;
    QLabel* _title;
    IconView* _titleIcon;
    std::map<SupportEntry, SupportRow*> _rows;
    GiftCardBox* _giftCards;
};

class LogoutCard : public ProfileCard
{
    Q_OBJECT

public:
    explicit LogoutCard(std::function<void()> onLogout, QWidget* parent = nullptr);
    QPushButton* logoutButton() const { return _button; }

private:
    QLabel* _title;
    IconView* _icon;
    QPushButton* _button;
};

} // namespace karvo
