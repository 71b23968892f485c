#pragma once
// The desktop's fetch service: HTTP and HTTPS through libcurl's multi interface, local files
// read at once.
//
// Transfers run on one worker thread of the service, so a download goes as fast as the network
// allows whatever the frame rate; everything a Fetch shows is taken over from the worker by
// pump(), on the caller's thread.
//
// Only http and https reach libcurl, redirects included; a request that keeps to its origin
// ends at the headers of a redirect that leads elsewhere, before anything is sent there. There
// is a connect time-out and a stall time-out (no byte in or out for
// FetchSettings::stallTimeout), and a limit on the whole transfer only where the request sets a
// deadline: a large download may take minutes. A body longer than the request's maxBytes is
// refused as soon as it passes it. A GET whose connection drops after part of a successful body
// asks again from the byte it reached (a Range request); a server that answers with the whole
// body starts it over.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fetch/Fetch.h"

namespace brisklet {

class Log;

class CurlFetchService final : public FetchService {
public:
    explicit CurlFetchService(Log& log, FetchSettings settings = {});
    ~CurlFetchService() override;  // cancels whatever still runs
    CurlFetchService(const CurlFetchService&) = delete;
    CurlFetchService& operator=(const CurlFetchService&) = delete;

    std::shared_ptr<Fetch> request(FetchRequest request) override;
    std::size_t activeCount() const override { return m_active.size(); }

    void pump(double deltaSeconds) override;  // takes over the worker's news, never blocks
    void settle(std::chrono::milliseconds budget) override;   // lets transfers under way finish
    void waitForActivity(std::chrono::milliseconds timeout);  // blocks until a transfer has news

private:
    struct Transfer;  // a running HTTP request, shared with the worker thread
    struct Running {
        std::shared_ptr<Fetch> fetch;
        std::shared_ptr<Transfer> transfer;
    };

    void start(const std::shared_ptr<Fetch>& fetch);
    void readFile(Fetch& fetch, const std::string& path);
    void startHttp(const std::shared_ptr<Fetch>& fetch);
    void takeOver(Running& running);  // the worker's progress, and its result once it ended
    bool hasNews() const;             // something a pump would change
    void wakeWorker();
    void work();  // the worker thread

    Log& m_log;
    FetchSettings m_settings;
    void* m_multi;                                 // CURLM*, used by the worker only
    std::vector<std::shared_ptr<Fetch>> m_queued;  // requested since the last pump
    std::vector<Running> m_active;                 // running HTTP transfers

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_news;  // a transfer ended
    std::vector<std::shared_ptr<Transfer>> m_incoming;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace brisklet
