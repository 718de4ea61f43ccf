#pragma once

// The service's notices on the dashboard: the modal window that shows one notice, the ticker
// bar that scrolls the newest one, and the rules both share (whether a body is Markdown, how
// tags are stripped for the ticker). Which notices they show is the notice record's rule.

#include <functional>
#include <optional>

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/notice_text.h"

namespace karvo {

class AnimationController;
class NoticeHtmlView;
class PageLoader;
class ThemedLabel;

// ---- rules ---------------------------------------------------------------------------------

// Text for one line: every tag becomes a blank, runs of white space one blank, ends trimmed.
// Entities are left as they are.
QString stripHtml(const QString& text);

// Duration of one marquee cycle for a text of that width: (width + 48) × 35 ms, held between
// 45 s and 3 min.
int marqueeCycleMs(double textWidth);
inline constexpr double marqueeGap = 48;

// ---- the notice window ---------------------------------------------------------------------

class NoticeDialog : public QWidget
{
    Q_OBJECT

public:
    NoticeDialog(const QString& title, const QString& content, QWidget* parent = nullptr);

    // Whether a notice body is Markdown: any Markdown sign (table rows included) in a text
    // that is not blank.
    static bool isMarkdownContent(const QString& text);

    // Shows the notice as a modal window over the window of `context`; ends when it closes
    // (its close button, Escape or a tap outside it).
    static QCoro::Task<> show(const QWidget* context, QString title, QString content);

    const QString& title() const { return _title; }
    const QString& content() const { return _content; }
    NoticeHtmlView* contentView() const { return _body; }
    QWidget* closeButton() const { return _close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize viewLimits() const;
    void relayout();

    QString _title;
    QString _content;
    QWidget* _header;
    ThemedLabel* _titleLabel;
    NoticeHtmlView* _body;
    QWidget* _close;
    bool _relayoutPending = false;
};

// ---- the ticker bar ------------------------------------------------------------------------

class NoticeMarqueeStrip;

class ScrollingNoticeBar : public QWidget
{
    Q_OBJECT

public:
    // Starts fetching the newest notice at once; hidden until one with text has come.
    explicit ScrollingNoticeBar(QWidget* parent = nullptr);

    // The text that scrolls; none while loading or when there is nothing to show.
    const std::optional<QString>& noticeText() const { return _noticeText; }
    bool isLoading() const;
    // One copy of the text and the gap behind it: the distance of one cycle.
    double cycleWidth() const { return _cycleWidth; }
    // None until the text was measured (the frame after it came).
    AnimationController* marquee() const { return _marquee; }
    // Left edge of the first copy of the text, 0 or less.
    double marqueeOffset() const;
    // The opaque strip the text moves in: each step repaints only it, not the map beneath.
    QWidget* marqueeStrip() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The bar was pressed (after it asked for the notice centre to open).
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class NoticeMarqueeStrip;

    QCoro::Task<> loadNotices();
    void paintText(QPainter& painter, int left);
    void measureAndStartMarquee();
    void activate();
    QFont textFont() const;

    PageLoader* _loader;
    std::optional<QString> _noticeText;
    bool _pressedInside = false;
    double _cycleWidth = 800;
    AnimationController* _marquee = nullptr;
    NoticeMarqueeStrip* _strip;
    QPixmap _textImage;
    QColor _textColor;
    int _paintedOffset = 1;
};

} // namespace karvo
