#pragma once
// The server's connection workers: a fixed number of threads that take the newest waiting
// connection first. A burst of idle connections then delays a fresh request by one read
// timeout at most, instead of by the whole burst; each idle one still gets its turn and is
// closed when its read times out.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brisklet {

class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;  // runs what is queued, then joins the threads

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::function<void()>> m_tasks;  // a stack: the back is the newest
    bool m_shutdown = false;
    std::vector<std::thread> m_threads;
};

}  // namespace brisklet
