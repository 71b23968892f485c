#pragma once
// The fetch service: HTTP and HTTPS requests through libcurl's multi interface, plus reads of
// local files ("file://" locations and plain absolute paths).
//
// Transfers run on one worker thread of the service, so a download goes as fast as the network
// allows whatever the frame rate; everything a Fetch shows is taken over from the worker by
// pump(), on the caller's thread. Order it guarantees: a fetch never completes inside
// request(); it completes during a later pump(), and once done it never changes again. A fetch
// whose only owner left is the service (everyone else dropped it) is cancelled at the next
// pump, so an abandoned download frees its memory.
//
// TLS certificates and host names are always verified; only http and https reach libcurl,
// redirects included. There is a connect time-out and a stall time-out (no byte in or out for
// FetchSettings::stallTimeout) but no limit on a whole transfer: a large download may take
// minutes. A body longer than the request's maxBytes is refused as soon as it passes it. A GET
// whose connection drops after part of a successful body asks again from the byte it reached
// (a Range request); a server that answers with the whole body starts it over. Errors:
// transport failures in libcurl's words, HTTP status 400 and above as the status line
// ("HTTP/1.1 404 Not Found"), the body received either way; failure() sorts them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Service.h"
#include "platform/base/Waitable.h"

namespace brisklet {

class Log;

namespace detail {
// Large bodies go in memory of their own, asked for in huge pages where the system allows it:
// a 200 MB download otherwise spends much of its time faulting in fresh 4 KiB pages.
std::uint8_t* allocateBody(std::size_t bytes);
void freeBody(std::uint8_t* body, std::size_t bytes) noexcept;

template <class T>
struct BodyAllocator {
    static_assert(sizeof(T) == 1, "bodies are bytes");
    using value_type = T;
    BodyAllocator() = default;
    template <class U>
    BodyAllocator(const BodyAllocator<U>&) {}
    T* allocate(std::size_t count) { return reinterpret_cast<T*>(detail::allocateBody(count)); }
    void deallocate(T* bytes, std::size_t count) noexcept {
        detail::freeBody(reinterpret_cast<std::uint8_t*>(bytes), count);
    }
    bool operator==(const BodyAllocator&) const { return true; }
};
}  // namespace detail

using FetchHeaders = std::vector<std::pair<std::string, std::string>>;  // sent in this order

struct FetchRequest {
    std::string method = "GET";
    std::string url;  // http://, https://, file:// or an absolute path
    FetchHeaders headers;
    std::optional<std::string> body;  // sent as form data unless a header sets Content-Type
    std::int64_t maxBytes = -1;       // a longer body fails the request (TooLarge); -1: no limit
};

struct FetchSettings {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds stallTimeout{30000};  // nothing sent or received for this long
    int resumeTries = 3;                       // Range requests after dropped connections of a GET
    std::string caBundle;                      // PEM file of trusted roots; empty: the system's
    std::size_t receiveBufferBytes = 1 << 20;  // libcurl's receive buffer per transfer
};

// Why a fetch failed, for words a learner understands; error() has the details.
enum class FetchFailure {
    None,
    Refused,     // the request could not go out as asked (bad location, method or header)
    Connection,  // no answer, or the connection broke off: the server cannot be reached
    Stalled,     // nothing arrived for the stall time-out
    Status,      // the server answered with status 400 or above
    TooLarge,    // the body passed the request's maxBytes, or memory ran out
    File,        // a local file cannot be read
    Cancelled,   // cancelled, abandoned, or the service closed
};

// One request and, as it arrives, its response.
class Fetch final : public Completion {
public:
    ~Fetch() override;

    bool isDone() const override { return m_done; }  // finished: complete, failed or cancelled
    float progress() const;                          // 0..1 of the announced length; 1 once done
    std::int64_t receivedBytes() const;              // as of the last pump
    int status() const { return m_status; }          // HTTP status; 0 for files and before
    const std::string& error() const { return m_error; }  // empty: no error (so far)
    FetchFailure failure() const { return m_failure; }
    std::span<const std::uint8_t> bytes() const { return m_body; }  // the body, once done
    std::string text() const { return {m_body.begin(), m_body.end()}; }
    const std::string& url() const { return m_request.url; }
    void cancel();  // stops the transfer and frees the body; error() reads "cancelled"

private:
    friend class FetchService;
    struct Transfer;  // a running HTTP request, shared with the worker thread
    enum class Source { Http, File, Invalid };

    explicit Fetch(FetchRequest request);
    void finish(FetchFailure failure, std::string error);

    FetchRequest m_request;
    Source m_source = Source::Invalid;
    std::string m_path;  // a local file to read, or why the location is refused
    std::shared_ptr<Transfer> m_transfer;
    std::vector<std::uint8_t, detail::BodyAllocator<std::uint8_t>> m_body;
    std::int64_t m_received = 0;    // the worker's count, as of the last pump
    std::int64_t m_announced = -1;  // the whole body's length; -1 unknown
    int m_status = 0;
    std::string m_error;
    FetchFailure m_failure = FetchFailure::None;
    bool m_done = false;
};

class FetchService final : public FrameService {
public:
    explicit FetchService(Log& log, FetchSettings settings = {});
    ~FetchService() override;  // cancels whatever still runs
    FetchService(const FetchService&) = delete;
    FetchService& operator=(const FetchService&) = delete;

    std::shared_ptr<Fetch> request(FetchRequest request);  // starts at the next pump
    std::shared_ptr<Fetch> get(std::string url, FetchHeaders headers = {});
    std::shared_ptr<Fetch> post(std::string url, std::string body, FetchHeaders headers = {});

    void pump(double deltaSeconds) override;  // takes over the worker's news, never blocks
    void waitForActivity(std::chrono::milliseconds timeout);  // blocks until a transfer has news
    void settle(
        std::chrono::milliseconds budget) override;  // fixed clock: lets transfers under way finish
    std::size_t activeCount() const { return m_active.size(); }  // not yet done

private:
    void start(const std::shared_ptr<Fetch>& fetch);
    void readFile(Fetch& fetch);
    void startHttp(Fetch& fetch);
    void takeOver(Fetch& fetch);  // the worker's progress, and its result once it ended
    bool hasNews() const;         // something a pump would change
    void wakeWorker();
    void work();  // the worker thread

    Log& m_log;
    FetchSettings m_settings;
    void* m_multi;                                 // CURLM*, used by the worker only
    std::vector<std::shared_ptr<Fetch>> m_queued;  // requested since the last pump
    std::vector<std::shared_ptr<Fetch>> m_active;  // running HTTP transfers

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_news;  // a transfer ended
    std::vector<std::shared_ptr<Fetch::Transfer>> m_incoming;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace brisklet
