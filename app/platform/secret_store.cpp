#include "platform/secret_store.h"

#include <chrono>
#include <memory>

#include <QFileInfo>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "common/print.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

// Long enough for the user to answer an unlock prompt; a keychain service that hangs must
// not hold start-up forever.
constexpr auto jobTimeout = 60s;

// Runs a job to its end. The start is queued so that a job failing inside start() (no
// backend) still finishes after we listen. A job that times out is let go (it deletes
// itself when it finally ends) and `job` becomes empty.
template <typename JobType> QCoro::Task<QKeychain::Error> runKeychainJob(std::unique_ptr<JobType>& job)
{
    job->setAutoDelete(false);
    QMetaObject::invokeMethod(job.get(), &QKeychain::Job::start, Qt::QueuedConnection);
    const auto finished = co_await qCoro(job.get(), &QKeychain::Job::finished, jobTimeout);
    if (!finished) {
        commonPrint().log(u"keychain did not answer in time"_s, LogLevel::warning);
        JobType* pending = job.release();
        QObject::connect(pending, &QKeychain::Job::finished, pending, &QObject::deleteLater);
        co_return QKeychain::OtherError;
    }
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        commonPrint().log(u"keychain: "_s + job->errorString(), LogLevel::warning);
    co_return error;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : _service(std::move(service))
{ }

bool KeychainSecretStore::isReachable()
{
#if defined(Q_OS_LINUX)
    static const bool reachable = [] {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return true;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo(runtime + u"/bus"_s).exists();
    }();
    return reachable;
#else
    return true;
#endif
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (!isReachable())
        co_return std::nullopt;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(_service);
    job->setKey(key);
    const QKeychain::Error error = co_await runKeychainJob(job);
    if (error != QKeychain::NoError)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    if (!isReachable())
        co_return false;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(_service);
    job->setKey(key);
    job->setTextData(value);
    const QKeychain::Error error = co_await runKeychainJob(job);
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    // Nothing can be kept where there is no keychain.
    if (!isReachable())
        co_return true;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(_service);
    job->setKey(key);
    const QKeychain::Error error = co_await runKeychainJob(job);
    // Only a keychain that is there and refuses keeps the value; one that cannot be reached
    // at all (no backend, no session bus) holds nothing we could ever read back.
    co_return error != QKeychain::CouldNotDeleteEntry&& error != QKeychain::AccessDenied&& error
        != QKeychain::AccessDeniedByUser;
}

} // namespace karvo
