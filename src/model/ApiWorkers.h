#pragma once

#include <functional>
#include <memory>

namespace dorva
{
/** The server client's worker threads: each runs its jobs, requests and all, itself. A stop
    drops the jobs that wait and waits at most stopWaitMs for those that run: cancelling or
    closing a WinINet request from another thread does not make a blocked call return under
    Wine (and a connection closed under a call went out again garbled), so a job blocked on the
    server is left to finish on its own thread, which then ends. A job therefore touches only
    what it holds (its captures, shared state), never its client or whoever queued it. */
class ApiWorkers
{
public:
    using Job = std::function<void()>;

    explicit ApiWorkers (int threads);
    /** Stops. */
    ~ApiWorkers();

    /** Queues a job for the next free worker; dropped once stopped. When no thread could be
        made, the job runs here. */
    void add (Job job);

    /** Drops what waits and waits for what runs, at most stopWaitMs. From the owner's thread. */
    void stop();

    /** How long a stop waits for the jobs that run. */
    static constexpr int stopWaitMs = 500;

private:
    struct State;
    std::shared_ptr<State> state;
    int threads = 0;

    ApiWorkers (const ApiWorkers&) = delete;
    ApiWorkers& operator= (const ApiWorkers&) = delete;
};
} // namespace dorva
