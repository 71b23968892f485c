#pragma once
// The fetch service: GET and POST requests with a header table and a body, to http:// and
// https:// addresses and to local files ("file://" locations and plain absolute paths).
//
// A request hands out a Fetch at once; the service runs it and, during its pump() of a later
// frame, shows its progress and then its result in the Fetch. Order it guarantees: a fetch
// never completes inside request(); once done it never changes again. A fetch whose only owner
// left is the service (everyone else dropped it) is cancelled at the next pump, so an abandoned
// download frees its memory. Errors: transport failures in the transport's words, an answer
// whose status is not 2xx as the status line ("HTTP/1.1 404 Not Found"), the body received
// either way; failure() sorts them. A part of a body (206) counts only as the answer to a Range
// request the service made itself, to resume a download. A failure goes to the one who asked,
// who reports it in its own words: the service itself logs none.
//
// CurlFetchService (CurlFetchService.h) is the desktop's service.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Service.h"
#include "platform/base/Waitable.h"

namespace brisklet {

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

using FetchBody = std::vector<std::uint8_t, detail::BodyAllocator<std::uint8_t>>;
using FetchHeaders = std::vector<std::pair<std::string, std::string>>;  // sent in this order

// Where a request may be sent on. Whatever it carries (a password in its body, a token in its
// headers) goes along to the address a redirect names.
enum class Redirects {
    Follow,      // to any http or https address
    SameOrigin,  // only within the request's scheme, host and port; elsewhere fails (Redirected)
};

struct FetchRequest {
    std::string method = "GET";
    std::string url;  // http://, https://, file:// or an absolute path
    FetchHeaders headers;
    std::optional<std::string> body;  // sent as form data unless a header sets Content-Type
    std::int64_t maxBytes = -1;       // a longer body fails the request (TooLarge); -1: no limit
    Redirects redirects = Redirects::Follow;
    // The whole request, from the first pump that sends it to its last byte, fails (Stalled) when
    // it takes longer; zero: no limit beyond the service's time-outs.
    std::chrono::milliseconds deadline{0};
};

// How patient a service is and whom it trusts. TLS certificates and host names are always
// verified.
struct FetchSettings {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds stallTimeout{30000};  // nothing sent or received for this long
    int resumeTries = 3;                       // Range requests after dropped connections of a GET
    std::string caBundle;                      // PEM file of trusted roots; empty: the system's
    std::size_t receiveBufferBytes = 1 << 20;  // the transport's receive buffer per transfer
};

// Why a fetch failed, for words a learner understands; error() has the details.
enum class FetchFailure {
    None,
    Refused,     // the request could not go out as asked (bad location, method or header)
    Connection,  // no answer, or the connection broke off: the server cannot be reached
    Stalled,     // nothing arrived for the stall time-out, or the request passed its deadline
    Status,      // the server answered with a status other than 2xx
    Redirected,  // a redirect to an origin the request may not go to, not followed
    TooLarge,    // the body passed the request's maxBytes, or memory ran out
    File,        // a local file cannot be read
    Cancelled,   // cancelled, abandoned, or the service closed
};

// One request and, as it arrives, its response. Only its service changes it, during pump().
class Fetch final : public Completion {
public:
    bool isDone() const override { return m_done; }  // finished: complete, failed or cancelled
    float progress() const;                          // 0..1 of the announced length; 1 once done
    std::int64_t receivedBytes() const;              // as of the last pump
    int status() const { return m_status; }          // HTTP status; 0 for files and before
    const std::string& error() const { return m_error; }  // empty: no error (so far)
    FetchFailure failure() const { return m_failure; }
    std::span<const std::uint8_t> bytes() const { return m_body; }  // the body, once done
    std::string text() const { return {m_body.begin(), m_body.end()}; }
    const FetchRequest& request() const { return m_request; }
    const std::string& url() const { return m_request.url; }
    void cancel();  // frees the body; error() reads "cancelled"; the transfer stops at the pump

private:
    friend class FetchService;
    explicit Fetch(FetchRequest request) : m_request(std::move(request)) {}

    FetchRequest m_request;
    FetchBody m_body;
    std::int64_t m_received = 0;    // as of the last pump
    std::int64_t m_announced = -1;  // the whole body's length; -1 unknown
    int m_status = 0;
    std::string m_error;
    FetchFailure m_failure = FetchFailure::None;
    bool m_done = false;
};

class FetchService : public FrameService {
public:
    // A web request goes out at once, a file is read at the next pump; either way the Fetch
    // changes only during a later pump, and a request that cannot go out fails there.
    virtual std::shared_ptr<Fetch> request(FetchRequest request) = 0;
    std::shared_ptr<Fetch> get(std::string url, FetchHeaders headers = {});
    std::shared_ptr<Fetch> post(std::string url, std::string body, FetchHeaders headers = {});
    virtual std::size_t activeCount() const = 0;  // requested and not yet done

    // Called, on whatever thread the service runs its transfers, when one has ended: a frame
    // loop asleep until its next frame can begin it now and so take the result at once. It
    // must be quick and must not call the service. Replacing it waits for a call under way.
    void setWakeUp(std::function<void()> wakeUp);

protected:
    void wakeUp();  // from any thread

    // What an implementation writes into the fetches it runs.
    static std::shared_ptr<Fetch> newFetch(FetchRequest request);
    static void progressed(Fetch& fetch, std::int64_t received, std::int64_t announced);
    // Done: its status, its body and, unless failure is None, why it failed. A fetch cancelled
    // meanwhile keeps its cancellation.
    static void finish(Fetch& fetch, FetchFailure failure, std::string error, int status = 0,
                       FetchBody body = {});

private:
    std::mutex m_wakeMutex;
    std::function<void()> m_wakeUp;
};

}  // namespace brisklet
