/*
 * Runs web fetches on one worker thread around a libcurl multi handle, and reads local files on
 * the caller's thread during pump(). request() puts a Transfer in m_active for the caller and in
 * m_incoming for the worker; the worker sets `finished` when it is over, and a later pump() moves
 * the result into the Fetch. The mutex guards m_incoming and m_stopping, while m_active and
 * m_queued belong to the caller's thread. A dropped GET may be asked again for the rest of its
 * body before it counts as failed.
 */
#include "platform/fetch/CurlFetchService.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/log/Log.h"

namespace brisklet {

namespace {

// Reserving the announced length up front spares the body buffer its regrowth copies; a lying
// or huge Content-Length only reserves this much and the buffer grows past it as data comes.
constexpr std::int64_t kMaxReserve = std::int64_t{1} << 30;

// The length test comes first so that the comparison cannot run past the end of `text`. The casts
// are needed because tolower is undefined for negative char values.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Accepts the visible ASCII characters except the HTTP separators, so a space, a colon or a byte
// above 0x7e is refused in a method or header name.
bool isTokenChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f &&
           std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Why a request cannot go out as asked, or empty. Line breaks in a header would let outside
// text add headers of its own, so they are refused rather than passed on.
std::string checkRequest(const FetchRequest& request) {
    if (request.method.empty() || !std::ranges::all_of(request.method, isTokenChar)) {
        return "invalid method \"" + request.method + "\"";
    }
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || !std::ranges::all_of(name, isTokenChar)) {
            return "invalid header name \"" + name + "\"";
        }
        // The length is given because the set itself contains a zero byte, which would otherwise
        // end it. A zero byte in a value would cut the header short when it is passed on as a C
        // string.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return "header " + name + " holds a line break";
        }
    }
    return {};
}

// The path of a file:// location (percent-decoded), or nothing when it is not a local file.
std::optional<std::string> localPath(const std::string& url) {
    CURLU* parsed = curl_url();
    std::optional<std::string> path;
    // Both start as null so that the curl_free calls below hold on every path, including the one
    // where parsing fails.
    char* host = nullptr;
    char* decoded = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PATH, &decoded, CURLU_URLDECODE) == CURLUE_OK) {
        const bool hostless = curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK ||
                              host[0] == '\0' || std::string_view(host) == "localhost";
        if (hostless) path = decoded;
    }
    curl_free(host);
    curl_free(decoded);
    curl_url_cleanup(parsed);
    return path;
}

// An address fit for the developer log: no user name, password or query.
std::string loggable(const std::string& url) {
    CURLU* parsed = curl_url();
    // Used when the address does not parse, as with a relative redirect target: "/login?x=1"
    // becomes "/login".
    std::string text = url.substr(0, url.find_first_of("?#"));
    char* cleaned = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(parsed, CURLUPART_QUERY, nullptr, 0);
        curl_url_set(parsed, CURLUPART_FRAGMENT, nullptr, 0);
        if (curl_url_get(parsed, CURLUPART_URL, &cleaned, 0) == CURLUE_OK) text = cleaned;
    }
    curl_free(cleaned);
    curl_url_cleanup(parsed);
    return text;
}

// "scheme://host:port" of an address, the port filled in from the scheme, or empty when it is
// no address; `base`, when given, is what a relative address is taken from.
std::string originOf(const std::string& url, const std::string& base = {}) {
    CURLU* parsed = curl_url();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // Setting the base first makes libcurl resolve a relative `url` against it.
    const bool set =
        (base.empty() || curl_url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK) &&
        curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (set && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        // Filling in the port and lowering the case make equal origins equal strings: an https
        // address without a port matches the same host written with :443.
        origin = std::string(scheme) + "://" + host + ":" + port;
        std::ranges::transform(origin, origin.begin(), [](char c) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

using Body = FetchBody;
using Clock = std::chrono::steady_clock;

// Set up on the caller's thread, then handed to the worker: from then on everything but the
// atomics is the worker's until it sets `finished`, after which the caller's thread reads the
// result. The atomics are read by both meanwhile.
struct CurlFetchService::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool resumable = false;   // a GET: asking again for the rest means the same
    bool rangeAsked = false;  // a part of the body was asked for, to resume it
    // Negative means no limit.
    std::int64_t maxBytes = -1;
    int triesLeft = 0;
    int resumes = 0;
    bool keepToOrigin = false;
    std::string origin;  // where such a request may be redirected (empty: nowhere)
    std::chrono::milliseconds deadlineLength{0};
    Clock::time_point deadline = Clock::time_point::max();

    Body body;
    // Zero marks the next data as the first of a response, which is when onData() calls
    // beginResponse().
    std::int64_t responseBytes = 0;  // of the current response
    std::int64_t rangeStart = -1;    // where a 206 answer's bytes start
    std::string statusLine;
    // Moved on by headers, body data and uploaded bytes; the worker measures a stall from here.
    Clock::time_point lastProgress = Clock::now();
    curl_off_t uploaded = 0;
    int status = 0;
    FetchFailure failure = FetchFailure::None;
    std::string error;

    std::atomic<std::int64_t> received = 0;
    std::atomic<std::int64_t> announced = -1;
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;

    ~Transfer() { closeEasy(); }

    void closeEasy() {
        // The exchanges leave null behind, so the destructor can call this again after the worker
        // has closed the handle.
        curl_slist_free_all(std::exchange(headers, nullptr));
        curl_easy_cleanup(std::exchange(easy, nullptr));
    }

    void addHeader(const std::string& line) {
        // A failed append returns null and leaves the old list valid, so the pointer is replaced
        // only on success.
        if (curl_slist* longer = curl_slist_append(headers, line.c_str())) headers = longer;
    }

    void fail(FetchFailure why, std::string text) {
        failure = why;
        error = std::move(text);
    }

    // Only a 2xx answer is one, and a part of a body (206) only when a part was asked for.
    bool failedByStatus(long code) {
        const std::string line = statusLine.empty() ? "HTTP " + std::to_string(code) : statusLine;
        if (code < 200 || code > 299) {
            fail(FetchFailure::Status, line);
        } else if (code == 206 && !rangeAsked) {
            fail(FetchFailure::Status, line + " to a request for the whole body");
        }
        // Also true for a failure recorded earlier, whatever the code is.
        return failure != FetchFailure::None;
    }

    // A redirect named by `location` that leads outside the request's origin fails the request
    // before it is followed.
    bool leavesOrigin(std::string_view location) {
        // The status line of the answer whose headers these are: "HTTP/1.1 307 ...".
        int code = 0;
        const auto space = statusLine.find(' ');
        if (space != std::string::npos)
            std::from_chars(statusLine.data() + space + 1, statusLine.data() + statusLine.size(),
                            code);
        // A Location header on an answer that is no redirect, such as 201, is left alone.
        if (!keepToOrigin || code < 300 || code > 399) return false;
        char* current = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current);
        const std::string target(location.substr(0, location.find_last_not_of(" \t\r\n") + 1));
        // The current address serves as base, so a relative target stays in the origin it came
        // from. An empty origin refuses every redirect.
        if (!origin.empty() && originOf(target, current ? current : "") == origin) return false;
        fail(FetchFailure::Redirected,
             "redirected to " + loggable(target) + ", another origin than the request may go to");
        return true;
    }

    // Called with the first bytes of each response: a resumed body goes on only when the
    // server answers with the part asked for; any other answer replaces what came before.
    bool beginResponse() {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // Other bad statuses pass here so that their body is still collected; ended() judges them
        // once the answer is complete.
        if (code == 206 && failedByStatus(code)) return false;
        if (!body.empty()) {
            // With 1000 bytes in hand the answer must start at byte 1000. A 206 without a readable
            // Content-Range leaves rangeStart at -1 and fails here too.
            if (code == 206 && rangeStart != static_cast<std::int64_t>(body.size())) {
                fail(FetchFailure::Connection, "the server resumed at byte " +
                                                   std::to_string(rangeStart) + " instead of " +
                                                   std::to_string(body.size()));
                return false;
            }
            // Swapping with an empty buffer releases the memory, which clear() would keep.
            if (code != 206) Body().swap(body);
        }
        const auto offset = static_cast<std::int64_t>(body.size());
        received = offset;
        // The length covers just this response: 1000 bytes kept and 500 announced make 1500. It
        // stays -1 when the server gives no length.
        const std::int64_t whole = length >= 0 ? offset + length : -1;
        announced = whole;
        if (maxBytes >= 0 && whole > maxBytes) {
            fail(FetchFailure::TooLarge, "the body of " + std::to_string(whole) +
                                             " bytes is larger than the limit of " +
                                             std::to_string(maxBytes));
            return false;
        }
        if (whole > offset) body.reserve(static_cast<std::size_t>(std::min(whole, kMaxReserve)));
        return true;
    }

    // Runs on the worker inside curl_multi_perform. Returning the error value makes libcurl abort,
    // after which ended() finds the recorded failure or the cancelled flag.
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        transfer.lastProgress = Clock::now();
        if (transfer.cancelled) return CURL_WRITEFUNC_ERROR;
        // An exception must not travel through libcurl's C code, so running out of memory becomes
        // a failure of this transfer.
        try {
            if (transfer.responseBytes == 0 && !transfer.beginResponse())
                return CURL_WRITEFUNC_ERROR;
            transfer.responseBytes += static_cast<std::int64_t>(length);
            const auto total = static_cast<std::int64_t>(transfer.body.size() + length);
            // Needed besides the test in beginResponse(), because the length may be missing or
            // smaller than what arrives.
            if (transfer.maxBytes >= 0 && total > transfer.maxBytes) {
                transfer.fail(
                    FetchFailure::TooLarge,
                    "the body passed the limit of " + std::to_string(transfer.maxBytes) + " bytes");
                return CURL_WRITEFUNC_ERROR;
            }
            transfer.body.insert(transfer.body.end(), data, data + length);
            transfer.received = total;
        } catch (const std::bad_alloc&) {
            transfer.fail(FetchFailure::TooLarge,
                          "out of memory after " + std::to_string(transfer.body.size()) + " bytes");
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.lastProgress = Clock::now();
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {  // a new response (after a redirect, say) starts over
            transfer.statusLine = line.substr(0, line.find_last_not_of("\r\n") + 1);
            // Forgets the range of the previous response, so that beginResponse() compares against
            // this one's own header.
            transfer.rangeStart = -1;
        } else if (startsWithIgnoringCase(line, "location:")) {
            const auto value = line.find_first_not_of(" \t", std::string_view("location:").size());
            if (value != std::string_view::npos && transfer.leavesOrigin(line.substr(value)))
                return 0;  // ends the transfer before the redirect is followed
        } else if (startsWithIgnoringCase(line, "content-range:")) {
            // From "bytes 1000-1999/2000" this takes 1000; from_chars stops at the dash.
            const auto bytes = line.find_first_of("0123456789");
            if (bytes != std::string_view::npos) {
                std::int64_t start = -1;
                std::from_chars(line.data() + bytes, line.data() + line.size(), start);
                transfer.rangeStart = start;
            }
        }
        return size * count;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
        auto& transfer = *static_cast<Transfer*>(user);
        // libcurl calls this even when nothing moves, so only a changed count is progress;
        // otherwise a stalled transfer would look busy for ever.
        if (uploaded != transfer.uploaded) {
            transfer.uploaded = uploaded;
            transfer.lastProgress = Clock::now();
        }
        // Nonzero aborts the transfer, which lets a cancellation take effect while the server
        // sends nothing.
        return transfer.cancelled ? 1 : 0;
    }

    // The outcome of libcurl's attempt; true when the transfer is over, false when it asked
    // again for the rest of the body.
    bool ended(CURLM* multi, CURLcode result) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        status = static_cast<int>(code);
        if (cancelled) fail(FetchFailure::Cancelled, "cancelled");
        // A reason recorded by a callback is kept, since libcurl's own result would merely say
        // that the callback aborted.
        if (failure != FetchFailure::None) return true;
        if (result == CURLE_OK) {
            // Also catches an unrequested 206 with an empty body, for which beginResponse() does
            // not run.
            failedByStatus(code);
            return true;
        }
        std::string text = curl_easy_strerror(result);
        if (errorText[0] != '\0') text += std::string(": ") + errorText;
        // Only a partly received good answer is worth continuing; the text of an error page is
        // not.
        const bool partOfABody = (status == 200 || status == 206) && !body.empty();
        if (!resumable || !partOfABody || triesLeft <= 0) {
            fail(FetchFailure::Connection, std::move(text));
            return true;
        }
        --triesLeft;
        ++resumes;
        // A handle that is done has to be taken out and added again before the multi handle will
        // run it once more.
        curl_multi_remove_handle(multi, easy);
        // With 1000 bytes received this is "1000-", everything from byte 1000 on. The body is
        // kept, and beginResponse() decides whether the new answer continues it.
        const std::string range = std::to_string(body.size()) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        rangeAsked = true;
        // Back to zero so that the next data goes through beginResponse() again.
        responseBytes = 0;
        errorText[0] = '\0';
        // The stall time starts afresh, but the deadline is not extended by a resume.
        lastProgress = Clock::now();
        curl_multi_add_handle(multi, easy);
        return false;
    }
};

namespace {

enum class Source { Http, File, Invalid };

// Where a request goes: a web address, a local file (its path), or nowhere (why not).
struct Destination {
    Source source = Source::Invalid;
    std::string path;
};

// The method and headers are checked before the location, so a malformed header refuses a file
// request as well. For an invalid source, `path` carries the reason.
Destination destinationOf(const FetchRequest& request) {
    const std::string& url = request.url;
    if (std::string refused = checkRequest(request); !refused.empty())
        return {Source::Invalid, std::move(refused)};
    if (url.empty()) return {Source::Invalid, "empty location"};
    if (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://"))
        return {Source::Http, {}};
    if (url.starts_with('/')) return {Source::File, url};
    if (auto path = startsWithIgnoringCase(url, "file://") ? localPath(url) : std::nullopt)
        return {Source::File, std::move(*path)};
    return {Source::Invalid, "unsupported location " + loggable(url)};
}

}  // namespace

CurlFetchService::CurlFetchService(Log& log, FetchSettings settings)
    : m_log(log), m_settings(std::move(settings)) {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    // Started last, because work() uses the multi handle straight away.
    m_worker = std::thread([this] { work(); });
}

CurlFetchService::~CurlFetchService() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Cuts short the worker's poll, which could otherwise hold up the join for as long as a
    // second.
    wakeWorker();
    m_worker.join();
    // After the join this thread is alone with the transfers, and the worker has removed its
    // handles, so the multi handle can be cleaned up at the end.
    for (auto& running : m_active)
        finish(*running.fetch, FetchFailure::Cancelled, "fetch service closed");
    for (auto& fetch : m_queued) finish(*fetch, FetchFailure::Cancelled, "fetch service closed");
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

std::shared_ptr<Fetch> CurlFetchService::request(FetchRequest request) {
    auto fetch = newFetch(std::move(request));
    // A web request leaves now rather than a frame later; its Fetch shows the answer from a
    // pump on all the same.
    if (destinationOf(fetch->request()).source == Source::Http) {
        startHttp(fetch);
        wakeWorker();
    } else {
        // Files and refused requests wait for pump(), so their outcome does not arrive inside
        // request() itself.
        m_queued.push_back(fetch);
    }
    return fetch;
}

void CurlFetchService::pump(double) {
    // The queue is emptied before the loop, so a request added meanwhile goes into the fresh queue
    // and waits for the next pump.
    for (auto& fetch : std::exchange(m_queued, {})) {
        if (!fetch->isDone()) start(fetch);
    }
    const auto cancelled = std::erase_if(m_active, [](const Running& running) {
        // m_active holds one reference itself, so a count of 1 means that nobody else is waiting
        // for this fetch.
        if (!running.fetch->isDone() && running.fetch.use_count() > 1) return false;
        running.fetch->cancel();  // cancelled by its owner, or abandoned by everyone
        // The worker may be in the middle of this transfer. It holds its own shared pointer, so
        // the entry can go now and the worker lets go when it sees the flag.
        running.transfer->cancelled = true;
        return true;
    });
    for (auto& running : m_active) takeOver(running);
    std::erase_if(m_active, [](const Running& running) { return running.fetch->isDone(); });
    if (cancelled > 0) wakeWorker();  // so an idle frame loop leaves it asleep
}

void CurlFetchService::takeOver(Running& running) {
    Fetch& fetch = *running.fetch;
    Transfer& transfer = *running.transfer;
    // Pairs with the release store in work(): once `finished` reads true, the worker's writes to
    // the plain fields are visible here. Before that only the atomics may be read.
    if (!transfer.finished.load(std::memory_order_acquire)) {
        progressed(fetch, transfer.received, transfer.announced);
        return;
    }
    finish(fetch, transfer.failure, transfer.error, transfer.status, std::move(transfer.body));
    if (transfer.resumes > 0) {
        m_log.info("fetch of " + loggable(fetch.url()) + " asked again " +
                   std::to_string(transfer.resumes) + (transfer.resumes == 1 ? " time" : " times") +
                   " after a dropped connection");
    }
}

// True when a pump would have something to do: a queued request, a fetch cancelled or abandoned,
// or a transfer the worker has finished.
bool CurlFetchService::hasNews() const {
    return !m_queued.empty() || std::ranges::any_of(m_active, [](const Running& running) {
        return running.fetch->isDone() || running.fetch.use_count() == 1 ||
               running.transfer->finished.load(std::memory_order_acquire);
    });
}

// Pumps until nothing is queued or active, or the budget is spent; fetches still under way then
// simply go on. Less than a millisecond left counts as none.
void CurlFetchService::settle(std::chrono::milliseconds budget) {
    const auto deadline = Clock::now() + budget;
    while (!m_queued.empty() || !m_active.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        waitForActivity(left);
        pump(0);
    }
}

void CurlFetchService::waitForActivity(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so news that is already there returns at once.
    m_news.wait_for(lock, timeout, [this] { return hasNews(); });
}

// The one call the caller's thread makes on the multi handle while the worker runs; libcurl allows
// it from another thread.
void CurlFetchService::wakeWorker() { curl_multi_wakeup(static_cast<CURLM*>(m_multi)); }

void CurlFetchService::start(const std::shared_ptr<Fetch>& fetch) {
    Destination destination = destinationOf(fetch->request());
    switch (destination.source) {
        case Source::Http:
            startHttp(fetch);
            break;
        case Source::File:
            readFile(*fetch, destination.path);
            break;
        case Source::Invalid:
            finish(*fetch, FetchFailure::Refused, std::move(destination.path));
            break;
    }
}

void CurlFetchService::readFile(Fetch& fetch, const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in;
    if (!error) in.open(path, std::ios::binary);
    const auto limit = fetch.request().maxBytes;
    // Compared before the buffer is allocated, so a file over the limit costs no memory.
    if (!error && limit >= 0 && size > static_cast<std::uintmax_t>(limit)) {
        finish(fetch, FetchFailure::TooLarge,
               path + " is larger than the limit of " + std::to_string(limit) + " bytes");
        return;
    }
    Body body;
    try {
        if (!error && in) {
            body.resize(size);
            in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(size));
            // Trims to what was really read. If a file measured at 100 bytes yields 80, the read
            // also sets the stream's fail state, so the fetch ends below as a file failure
            // carrying those 80 bytes.
            body.resize(static_cast<std::size_t>(in.gcount()));
        }
    } catch (const std::bad_alloc&) {
        Body().swap(body);
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    // Both tests are needed: `error` covers the size query and memory, the stream covers opening
    // and reading. An empty file passes both and succeeds with an empty body.
    if (error || !in) {
        const std::string reason = error ? error.message() : "cannot be read";
        finish(fetch, FetchFailure::File, "cannot read " + path + ": " + reason, 0,
               std::move(body));
        return;
    }
    finish(fetch, FetchFailure::None, {}, 0, std::move(body));
}

void CurlFetchService::startHttp(const std::shared_ptr<Fetch>& fetch) {
    auto transfer = std::make_shared<Transfer>();
    CURL* easy = transfer->easy;
    const FetchRequest& request = fetch->request();
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || startsWithIgnoringCase(name, "content-type");
        // libcurl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
        transfer->addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.body) {
        if (!hasContentType) transfer->addHeader("Content-Type: application/x-www-form-urlencoded");
        transfer->addHeader("Expect:");  // send the body at once, without waiting for 100-continue
        // The size must be set before the body, because libcurl copies the data at the next call
        // and would otherwise measure it as a C string, stopping at the first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->data());
    }
    // libcurl sends GET without a body and POST with one by itself; any other pairing, such as PUT
    // or a POST without a body, has to name its method.
    if (request.body ? request.method != "POST" : request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    transfer->resumable = request.method == "GET" && !request.body;
    transfer->triesLeft = m_settings.resumeTries;
    transfer->maxBytes = request.maxBytes;
    transfer->keepToOrigin = request.redirects == Redirects::SameOrigin;
    if (transfer->keepToOrigin) transfer->origin = originOf(request.url);
    // Counted from here, so time spent waiting for the worker is included. Zero or less means no
    // deadline.
    if (request.deadline.count() > 0) {
        transfer->deadlineLength = request.deadline;
        transfer->deadline = Clock::now() + request.deadline;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so an answer cannot lead the transfer to a file
    // or another protocol.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a bundle libcurl keeps its default certificate authorities.
    if (!m_settings.caBundle.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caBundle.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_settings.connectTimeout.count()));
    // Keeps libcurl from using signals for its timeouts, which does not work with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(m_settings.receiveBufferBytes));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    // onProgress() is called only with this set to 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Lets work() get from a finished easy handle back to its Transfer. The pointer owns nothing;
    // the lists hold the shared pointers.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    m_active.push_back({fetch, transfer});
    std::lock_guard lock(m_mutex);
    // From here the worker may start on the transfer, so every option has to be set above this
    // line.
    m_incoming.push_back(std::move(transfer));
}
void CurlFetchService::work() {
    auto* multi = static_cast<CURLM*>(m_multi);
    std::vector<std::shared_ptr<Transfer>> running;
    // Hands a transfer that is over back to the caller's thread; the worker never touches it
    // again.
    auto publish = [&](Transfer& transfer) {
        // The handle is closed before `finished` is set, because after that store the caller's
        // thread may take the body and drop its reference.
        curl_multi_remove_handle(multi, transfer.easy);
        transfer.closeEasy();
        transfer.finished.store(true, std::memory_order_release);
        {
            // Taking the lock after the store keeps a waiter from missing the news: it either sees
            // `finished` in its test or is already asleep when notified.
            std::lock_guard lock(m_mutex);
            m_news.notify_all();
        }
        wakeUp();
    };
    const auto stallText = "no data for " + std::to_string(m_settings.stallTimeout.count()) + " ms";
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            for (auto& transfer : std::exchange(m_incoming, {})) {
                // Time spent in m_incoming does not count towards the stall limit.
                transfer->lastProgress = Clock::now();
                curl_multi_add_handle(multi, transfer->easy);
                running.push_back(std::move(transfer));
            }
        }
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is passed by value because ended() may remove the handle, after which the
            // message is no longer valid.
            if (transfer->ended(multi, message->data.result)) publish(*transfer);
        }
        const auto now = Clock::now();
        std::erase_if(running, [&](const std::shared_ptr<Transfer>& transfer) {
            // Published from the message loop above; only the worker's own reference is left to
            // drop.
            if (transfer->finished) return true;
            if (transfer->cancelled) {
                curl_multi_remove_handle(multi, transfer->easy);
                transfer->closeEasy();  // nobody reads a cancelled transfer's result
                return true;
            }
            // Applies even while data is flowing, unlike the stall test, which each new piece of
            // data pushes back.
            if (now >= transfer->deadline) {
                transfer->fail(FetchFailure::Stalled,
                               "no whole answer within " +
                                   std::to_string(transfer->deadlineLength.count()) + " ms");
            } else if (now - transfer->lastProgress >= m_settings.stallTimeout) {
                transfer->fail(FetchFailure::Stalled, stallText);
            } else {
                return false;
            }
            publish(*transfer);
            return true;
        });
        // Returns early on network activity or wakeWorker(). The 50 ms limit keeps the deadline,
        // stall and cancel checks going while transfers are silent; with none running there is
        // nothing to check that often.
        curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 50, nullptr);
    }
    // These are closed without being published; the destructor reports their fetches as cancelled
    // after the join.
    for (auto& transfer : running) {
        curl_multi_remove_handle(multi, transfer->easy);
        transfer->closeEasy();
    }
}

}  // namespace brisklet
