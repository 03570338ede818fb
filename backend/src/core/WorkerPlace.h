#pragma once

namespace tvq {

// The place a thread holds among the HTTP server's workers while it serves a request. A worker
// about to wait on a device for its client gives the place back for the wait, so a standby
// thread serves the next request meanwhile (/health, logins, listings never wait behind devices),
// and takes it again once the device answered. The server sets the place of each thread it
// serves on; every other thread has none, and core code needs nothing of the server.
class WorkerPlace {
public:
    virtual ~WorkerPlace() = default;

    // Gives the place back; false when the server cannot let it go now (it is out of threads):
    // the caller then keeps it and waits as it is.
    virtual bool release() = 0;
    // Takes the place released before; may hold more places than the server has for a moment.
    virtual void retake() = 0;

    // The place of the calling thread; null on threads that are no HTTP worker.
    static WorkerPlace* current();

    // Makes `place` the calling thread's for the scope's life.
    class Scope {
    public:
        explicit Scope(WorkerPlace& place);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WorkerPlace* previous_;
    };
};

} // namespace tvq
