// Entry point of the service executable.

#include "core/FreeMemory.h"
#include "service/logging/Logging.h"
#include "service/TolvareenApp.h"

#include <Poco/Exception.h>

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // Every thread inherits this mask, so the stop signals reach only the thread that waits
    // for them (the application's wait for the termination request) and end the process
    // through the orderly shut-down.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A peer that closes a connection while we write must cost an error, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Memory freed after a peak (a huge device tree or flood) goes back to the system.
    tvq::limitRetainedFreeMemory();

    int rc = 70;
    try {
        tvq::TolvareenApp app;
        rc = app.run(argc, argv);
    } catch (const Poco::Exception& e) {
        std::cerr << e.displayText() << '\n';
    }
    // The log's last lines (the shut-down) are still queued.
    tvq::shutdownLogging();
    return rc;
}
