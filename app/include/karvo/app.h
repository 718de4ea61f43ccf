#pragma once

// The one entry point of the library deliverable: the host program calls it once with
// its own argc/argv and returns its result as the process exit code.
#define KARVO_APP_EXPORT __attribute__((visibility("default")))

extern "C" KARVO_APP_EXPORT int runApp(int argc, char** argv);
