#pragma once
// The fetch service: HTTP and HTTPS requests through libcurl's multi interface, plus reads of
// local files ("file://" locations and plain absolute paths), all advanced by pump() on the
// caller's thread. No threads of our own.
//
// FetchService owns every running transfer. Order it guarantees: a fetch never completes
// inside request(); it completes during a later pump(), and once done it never changes again.
// A fetch whose only owner left is the service (everyone else dropped it) is cancelled at the
// next pump, so an abandoned download frees its memory. Each transfer takes in at most
// FetchSettings::maxBytesPerPump per pump (the rest waits in the socket), so a fast download
// never holds a frame up.
//
// TLS certificates and host names are always verified; only http and https reach libcurl,
// redirects included. There is a connect time-out but no limit on a whole transfer: a large
// download may take minutes. Errors: transport failures in libcurl's words, HTTP status 400
// and above as the status line ("HTTP/1.1 404 Not Found"), the body received either way.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Service.h"
#include "platform/engine/Waitable.h"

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
};

struct FetchSettings {
    std::chrono::milliseconds connectTimeout{15000};
    std::string caBundle;                      // PEM file of trusted roots; empty: the system's
    std::size_t receiveBufferBytes = 1 << 20;  // libcurl's receive buffer per transfer
    std::size_t maxBytesPerPump = 16 << 20;    // per transfer, so no pump holds a frame up; 0: any
};

// One request and, as it arrives, its response.
class Fetch final : public Completion {
public:
    ~Fetch() override;

    bool isDone() const override { return m_done; }  // finished: complete, failed or cancelled
    float progress() const;                          // 0..1 of the announced length; 1 once done
    std::int64_t receivedBytes() const { return static_cast<std::int64_t>(m_body.size()); }
    int status() const { return m_status; }               // HTTP status; 0 for files and before
    const std::string& error() const { return m_error; }  // empty: no error (so far)
    std::span<const std::uint8_t> bytes() const { return m_body; }  // the body received so far
    std::string text() const { return {m_body.begin(), m_body.end()}; }
    const std::string& url() const { return m_request.url; }
    void cancel();  // stops the transfer and frees the body; error() reads "cancelled"

private:
    friend class FetchService;
    struct Transfer;  // the libcurl state of a running HTTP request
    enum class Source { Http, File, Invalid };

    explicit Fetch(FetchRequest request);
    void finish(std::string error);

    FetchRequest m_request;
    Source m_source = Source::Invalid;
    std::string m_path;  // a local file to read, or why the location is refused
    std::unique_ptr<Transfer> m_transfer;
    std::vector<std::uint8_t, detail::BodyAllocator<std::uint8_t>> m_body;
    std::int64_t m_announced = -1;  // Content-Length of the response; -1 unknown
    std::size_t m_budget = 0;       // bytes a pump may take in
    std::size_t m_pumpBytes = 0;    // received during the current pump
    bool m_paused = false;          // the pump's byte budget is spent
    int m_status = 0;
    std::string m_statusLine;
    std::string m_error;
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

    void pump(double deltaSeconds) override;  // moves every transfer on, never blocks
    void waitForActivity(std::chrono::milliseconds timeout);  // blocks until a transfer has news
    void settle(
        std::chrono::milliseconds budget) override;  // fixed clock: lets transfers under way finish
    std::size_t activeCount() const { return m_active.size(); }  // not yet done

private:
    void start(const std::shared_ptr<Fetch>& fetch);
    void readFile(Fetch& fetch);
    void startHttp(Fetch& fetch);
    void release(Fetch& fetch);  // takes a transfer out of the multi handle and frees it
    void resume(Fetch& fetch);   // a new pump, a new byte budget
    void collectFinished();

    Log& m_log;
    FetchSettings m_settings;
    void* m_multi;                                 // CURLM*
    std::vector<std::shared_ptr<Fetch>> m_queued;  // requested since the last pump
    std::vector<std::shared_ptr<Fetch>> m_active;  // running HTTP transfers
};

}  // namespace brisklet
