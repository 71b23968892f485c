#pragma once
// The browser's fetch service: http and https through the page's fetch (platform/web/WebFetch.js),
// local files ("file://" locations and plain absolute paths) read at once from the program's
// file system, where the packaged assets and the data folder lie.
//
// A transfer runs in the page between frames; pump() takes over its progress and what arrived
// of its body (into memory of its own, as large as the announced length), and once it ended its
// result. As on the desktop: connect and stall time-outs, a body longer
// than the request's maxBytes is refused as soon as it passes it, and a GET whose connection
// drops part-way through a successful body resumes with a Range request. The browser follows
// redirects itself and checks certificates; it refuses headers a page may not set.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fetch/Fetch.h"

namespace brisklet {

class Log;

class WebFetchService final : public FetchService {
public:
    explicit WebFetchService(Log& log, FetchSettings settings = {});
    ~WebFetchService() override;  // cancels whatever still runs
    WebFetchService(const WebFetchService&) = delete;
    WebFetchService& operator=(const WebFetchService&) = delete;

    std::shared_ptr<Fetch> request(FetchRequest request) override;
    std::size_t activeCount() const override { return m_queued.size() + m_running.size(); }
    void pump(double deltaSeconds) override;
    // Whether a transfer runs in the page that the next pump has not taken over yet: a fixed
    // clock waits for it (see FrameService::busy).
    bool busy() const override;

private:
    struct Running {
        std::shared_ptr<Fetch> fetch;
        int id = 0;
        FetchBody body;  // what the page handed over so far
    };

    void start(const std::shared_ptr<Fetch>& fetch);
    void readFile(Fetch& fetch, const std::string& path);
    bool takeOver(Running& running);  // true once it ended

    Log& m_log;
    FetchSettings m_settings;
    int m_lastId = 0;
    std::vector<std::shared_ptr<Fetch>> m_queued;  // requested since the last pump
    std::vector<Running> m_running;                // transfers in the page
};

}  // namespace brisklet
