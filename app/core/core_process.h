#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

namespace karvo {

// The core's child process: started with the socket path as its only argument, in the
// application's own working directory and environment. Its standard error is logged, its
// standard output discarded.
class CoreProcess : public QObject
{
    Q_OBJECT

public:
    explicit CoreProcess(QString program, QObject* parent = nullptr);
    ~CoreProcess() override;

    const QString& program() const { return _program; }
    void setProgram(QString program) { _program = std::move(program); }

    // Starts the core; throws a KarvoError when it cannot be started at all. A failure found
    // later (no such program) is reported by `ended`.
    void start(const QString& socketPath);
    bool isRunning() const;
    // The running core's process id, 0 when there is none.
    qint64 processId() const;
    // Ends the core with the ordinary termination signal; it is killed outright when it has
    // not ended shortly after.
    void kill();

Q_SIGNALS:
    // The process could not be started or has ended; `reason` says which.
    void ended(const QString& reason);

private:
    void logStandardError();

    QString _program;
    QPointer<QProcess> _process;
};

} // namespace karvo
