#pragma once

#include <exception>
#include <string>

#include <QString>

namespace karvo {

// The one error type the application throws: it carries the text shown to the user, so a
// guarded operation can display any failure without knowing where it came from.
//
// Failures travel as exceptions of this type (subclasses add what their callers need, such
// as a kind or the reply). Only the core's replies keep the result shape their protocol
// gives them. A failure that is caught and not passed on (a default used instead, a fixed
// text shown instead) leaves a line in the log through commonPrint().
class KarvoError : public std::exception
{
public:
    explicit KarvoError(QString message);

    const QString& message() const noexcept { return _message; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    std::string _utf8;
};

// A value from outside (JSON, YAML, a wire record) that does not fit the type reading it.
// `path` names the offending key, such as "proxies[3].name".
class ReadError : public KarvoError
{
public:
    ReadError(QString path, QString problem);

    const QString& path() const noexcept { return _path; }
    const QString& problem() const noexcept { return _problem; }

private:
    QString _path;
    QString _problem;
};

// Text of any exception, for logs and messages; never throws.
QString errorText(const std::exception_ptr& error);

} // namespace karvo
