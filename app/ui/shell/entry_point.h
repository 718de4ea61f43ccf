#pragma once

namespace karvo {

class HostDelegate;

// The process entry of the application: takes the single-instance lock, prepares the state
// (or shows the start-up error screen), runs the application root and answers the process's
// exit code. A quit request of the host, SIGTERM and SIGINT all end it in order.
int runEntryPoint(int argc, char** argv, HostDelegate* host);

} // namespace karvo
