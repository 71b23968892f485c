/*
 * Requests wait in a queue until the next pump, which answers local paths and refused requests on
 * the spot and starts a page transfer for the others. The same pump and later ones poll each
 * transfer, report its progress and drain new bytes into its body, until the page reports it done
 * or its Fetch is cancelled or abandoned. The page knows a transfer only by its id, so an entry
 * leaving m_running must also be cancelled or forgotten there.
 */
#include "platform/fetch/WebFetchService.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

extern "C" {
void brisklet_fetch_start(int id, const char* method, const char* url, const char* headers,
                          const char* body, double maxBytes, double connectMs, double stallMs,
                          int resumeTries);
void brisklet_fetch_poll(int id, double* out);
char* brisklet_fetch_error(int id);
double brisklet_fetch_drain(int id, std::uint8_t* into);  // the body's length so far
void brisklet_fetch_forget(int id);
void brisklet_fetch_cancel(int id);
}

namespace brisklet {

namespace {

// As WebFetch.js writes them.
enum Poll { kState, kStatus, kReceived, kAnnounced, kFailure, kPollValues };
constexpr double kDone = 1;
// Indexed by the number the page writes at kFailure, so the order is part of the contract: 3 gives
// Stalled.
constexpr FetchFailure kFailures[] = {FetchFailure::None,       FetchFailure::Refused,
                                      FetchFailure::Connection, FetchFailure::Stalled,
                                      FetchFailure::Status,     FetchFailure::TooLarge};

bool startsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The file a location names: a plain absolute path, or a "file://" one without a host.
std::optional<std::string> localPath(const std::string& url) {
    if (url.starts_with('/')) return url;
    if (startsWith(url, "file:///")) return url.substr(7);
    if (startsWith(url, "file://localhost/")) return url.substr(16);
    return std::nullopt;
}

// An array of [name, value] pairs rather than an object, so repeated names and their order
// survive.
std::string headersJson(const FetchRequest& request) {
    nlohmann::json headers = nlohmann::json::array();
    bool contentType = false;
    for (const auto& [name, value] : request.headers) {
        contentType = contentType || startsWith(name, "content-type");
        headers.push_back({name, value});
    }
    if (request.body && !contentType)
        headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    // Invalid UTF-8 becomes replacement characters; the default handler would throw.
    return headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

WebFetchService::WebFetchService(Log& log, FetchSettings settings)
    : m_log(log), m_settings(std::move(settings)) {}

WebFetchService::~WebFetchService() {
    for (Running& running : m_running) brisklet_fetch_cancel(running.id);
}

// Nothing starts here, not even a local read, so the caller holds the Fetch before any outcome and
// can still cancel it.
std::shared_ptr<Fetch> WebFetchService::request(FetchRequest request) {
    auto fetch = newFetch(std::move(request));
    m_queued.push_back(fetch);
    return fetch;
}

bool WebFetchService::busy() const {
    if (!m_queued.empty()) return true;
    for (const Running& running : m_running) {
        double poll[kPollValues];
        brisklet_fetch_poll(running.id, poll);
        // A transfer that is done but not yet taken over does not count, since the next pump
        // finishes it without waiting.
        if (poll[kState] != kDone) return true;
    }
    return false;
}

void WebFetchService::pump(double) {
    // The queue is emptied before the loop, so a request added meanwhile would join the next pump
    // instead of changing the vector being walked.
    for (auto& fetch : std::exchange(m_queued, {}))
        if (!fetch->isDone()) start(fetch);
    std::erase_if(m_running, [this](Running& running) {
        // A use count of 1 means m_running holds the last reference, so nobody can read the
        // result.
        if (running.fetch->isDone() || running.fetch.use_count() == 1) {
            running.fetch->cancel();  // cancelled by its owner, or abandoned by everyone
            brisklet_fetch_cancel(running.id);
            return true;
        }
        return takeOver(running);
    });
}

// Local paths are tested first, so the method check does not apply to them. Methods compare
// case-sensitively: "get" is refused.
void WebFetchService::start(const std::shared_ptr<Fetch>& fetch) {
    const FetchRequest& request = fetch->request();
    if (auto path = localPath(request.url)) return readFile(*fetch, *path);
    if (!startsWith(request.url, "http://") && !startsWith(request.url, "https://")) {
        m_log.warning("fetch refused: unsupported location");
        return finish(*fetch, FetchFailure::Refused, "unsupported location");
    }
    if (request.method != "GET" && request.method != "POST")
        return finish(*fetch, FetchFailure::Refused, "unsupported method " + request.method);
    const int id = ++m_lastId;
    using Ms = std::chrono::milliseconds;
    // The header text is a temporary that dies with this statement, so its pointer is valid only
    // during the call. A null body means none, unlike an empty one.
    brisklet_fetch_start(
        id, request.method.c_str(), request.url.c_str(), headersJson(request).c_str(),
        request.body ? request.body->c_str() : nullptr, static_cast<double>(request.maxBytes),
        static_cast<double>(Ms(m_settings.connectTimeout).count()),
        static_cast<double>(Ms(m_settings.stallTimeout).count()), m_settings.resumeTries);
    m_running.push_back({fetch, id, {}});
}

bool WebFetchService::takeOver(Running& running) {
    double poll[kPollValues];
    brisklet_fetch_poll(running.id, poll);
    const auto received = static_cast<std::int64_t>(poll[kReceived]);
    const auto announced = static_cast<std::int64_t>(poll[kAnnounced]);
    progressed(*running.fetch, received, announced);
    // What arrived since the last pump moves into the body, which has room for all of it.
    try {
        // With 1000 bytes announced and 300 received, capacity becomes 1000 and size 300, so later
        // pumps grow the body without moving it. Without an announced length it grows as needed.
        if (announced > 0 && running.body.capacity() < static_cast<std::size_t>(announced))
            running.body.reserve(static_cast<std::size_t>(announced));
        // Must come before the drain, which writes through a raw pointer.
        running.body.resize(static_cast<std::size_t>(received));
    } catch (const std::bad_alloc&) {
        brisklet_fetch_cancel(running.id);
        finish(*running.fetch, FetchFailure::TooLarge, "out of memory for the body");
        return true;
    }
    running.body.resize(
        static_cast<std::size_t>(brisklet_fetch_drain(running.id, running.body.data())));
    if (poll[kState] != kDone) return false;
    char* error = brisklet_fetch_error(running.id);
    // Copied first, because the C string is freed on the next line.
    std::string message = error;
    std::free(error);
    // Comes last among the page calls: the poll, the body and the error are all read through this
    // id.
    brisklet_fetch_forget(running.id);
    const auto failure = kFailures[static_cast<int>(poll[kFailure])];
    if (failure != FetchFailure::None && failure != FetchFailure::Status)
        m_log.warning("fetch failed: " + message);
    // A Status failure still carries an answer, so its body is handed over; other failures drop
    // the partial bytes.
    finish(*running.fetch, failure, std::move(message), static_cast<int>(poll[kStatus]),
           failure == FetchFailure::None || failure == FetchFailure::Status
               ? std::move(running.body)
               : FetchBody{});
    return true;
}

void WebFetchService::readFile(Fetch& fetch, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_log.warning("fetch of " + path + " failed: cannot be read");
        return finish(fetch, FetchFailure::File, "cannot read " + path + ": no such file");
    }
    FetchBody body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto limit = fetch.request().maxBytes;
    // A negative limit means none. The file is read whole before its size is compared.
    if (limit >= 0 && body.size() > static_cast<std::size_t>(limit))
        return finish(fetch, FetchFailure::TooLarge,
                      path + " is larger than the limit of " + std::to_string(limit) + " bytes");
    finish(fetch, FetchFailure::None, {}, 0, std::move(body));
}

}  // namespace brisklet
