#pragma once

class QApplication;

#define KARVO_APP_EXPORT __attribute__((visibility("default")))

namespace karvo {

// What the host program adds to the application once the application object exists and
// before the library starts: its quit and reopen behaviour, its channels, its facilities.
class HostDelegate
{
public:
    virtual ~HostDelegate() = default;
    virtual void applicationStarted(QApplication& application) = 0;
};

// The one entry point of the library deliverable: the host program calls it once with its
// own argc/argv and returns its result as the process exit code.
KARVO_APP_EXPORT int runApp(int argc, char** argv, HostDelegate* host = nullptr);

} // namespace karvo
