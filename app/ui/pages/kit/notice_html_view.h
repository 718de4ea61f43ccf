#pragma once

// A notice or article body in a text view (see NoticeDocument). Links open only over http,
// https or mail; any other link is shown but does nothing when pressed.

#include <QTextBrowser>

#include "ui/pages/kit/notice_document.h"

namespace karvo {

class SpinnerTicker;

// Hands a pressed link to the system when it is a web or mail address; anything else is only
// logged. True when the link was handed on.
bool openNoticeLink(const QUrl& url);

class NoticeHtmlView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit NoticeHtmlView(NoticeHtmlStyle style = noticeHtmlStyle(), QWidget* parent = nullptr);

    NoticeDocument* noticeDocument() const { return _document; }
    void setBody(const NoticeBody& body) { _document->setBody(body); }
    const NoticeBody& body() const { return _document->body(); }
    // Inner padding around the text (the text scrolls under it).
    void setPadding(QMarginsF padding);
    // The view grows to the height of its text and never scrolls by itself.
    void setFitContentHeight(bool fit);
    const QHash<QUrl, QString>& images() const { return _document->images(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A link was pressed; `opened` says whether it was handed to the system.
    void linkPressed(const QUrl& url, bool opened);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight();
    void updateImageWidth();

    NoticeDocument* _document;
    SpinnerTicker* _spinnerTicker;
    bool _fit = false;
};

} // namespace karvo
