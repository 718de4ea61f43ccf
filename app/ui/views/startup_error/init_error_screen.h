#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace karvo {

// Shown instead of the application when start-up fails: the error and its stack trace in
// selectable text, and a button that copies both. Its texts are fixed English texts, as
// nothing of the application (not even its catalogs) can be trusted at this point.
class InitErrorScreen : public QWidget
{
    Q_OBJECT

public:
    InitErrorScreen(QString error, QString stackTrace, QWidget* parent = nullptr);

    // The text the copy button puts on the clipboard.
    static QString detailsText(const QString& error, const QString& stackTrace);

    // The stack-trace box's colour, which follows the theme.
    static QColor stackTraceBackground(bool dark);

    const QString& error() const { return _error; }
    const QString& stackTrace() const { return _stackTrace; }

public Q_SLOTS:
    void copyToClipboard();

private:
    QWidget* buildSectionLabel(const QString& text);
    void showSnackBar(const QString& text);

    QString _error;
    QString _stackTrace;
    QLabel* _snackBar = nullptr;
};

} // namespace karvo
