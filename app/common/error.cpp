#include "common/error.h"

namespace karvo {

KarvoError::KarvoError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toStdString())
{
}

ReadError::ReadError(QString path, QString problem)
    : KarvoError(path.isEmpty() ? problem : path + QStringLiteral(": ") + problem)
    , _path(std::move(path))
    , _problem(std::move(problem))
{
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const KarvoError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace karvo
