#include "platform/fetch/Fetch.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>

#include "platform/log/Log.h"

namespace brisklet {

namespace {

// Reserving the announced length up front spares the body buffer its regrowth copies; a lying
// or huge Content-Length only reserves this much and the buffer grows past it as data comes.
constexpr std::int64_t kMaxReserve = std::int64_t{1} << 30;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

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

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr std::size_t kHugePage = 2 << 20;

}  // namespace

std::uint8_t* detail::allocateBody(std::size_t count) {
    if (count < kHugePage) return std::allocator<std::uint8_t>().allocate(count);
    const std::size_t length = (count + kHugePage - 1) / kHugePage * kHugePage;
    void* bytes = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    madvise(bytes, length, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(bytes);
}

void detail::freeBody(std::uint8_t* bytes, std::size_t count) noexcept {
    if (count < kHugePage) return std::allocator<std::uint8_t>().deallocate(bytes, count);
    munmap(bytes, (count + kHugePage - 1) / kHugePage * kHugePage);
}

struct Fetch::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }

    void addHeader(const std::string& line) {
        if (curl_slist* longer = curl_slist_append(headers, line.c_str())) headers = longer;
    }

    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
        auto& fetch = *static_cast<Fetch*>(user);
        const std::size_t length = size * count;
        if (fetch.m_pumpBytes >= fetch.m_budget) {
            fetch.m_paused = true;  // libcurl keeps this data and hands it over again on resume
            return CURL_WRITEFUNC_PAUSE;
        }
        fetch.m_pumpBytes += length;
        try {
            if (fetch.m_body.empty()) {
                curl_off_t announced = -1;
                curl_easy_getinfo(fetch.m_transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                  &announced);
                fetch.m_announced = announced;
                if (announced > 0) {
                    fetch.m_body.reserve(
                        static_cast<std::size_t>(std::min(announced, kMaxReserve)));
                }
            }
            fetch.m_body.insert(fetch.m_body.end(), data, data + length);
        } catch (const std::bad_alloc&) {
            fetch.m_error = "out of memory after " + std::to_string(fetch.m_body.size()) + " bytes";
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& fetch = *static_cast<Fetch*>(user);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {  // a new response (after a redirect, say) starts over
            fetch.m_statusLine = line.substr(0, line.find_last_not_of("\r\n") + 1);
            fetch.m_announced = -1;
        }
        return size * count;
    }
};

Fetch::Fetch(FetchRequest request) : m_request(std::move(request)) {}

Fetch::~Fetch() = default;

float Fetch::progress() const {
    if (m_done) return 1.0f;
    if (m_announced <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_body.size()) /
                                             static_cast<double>(m_announced)));
}

void Fetch::cancel() {
    if (m_done) return;
    finish("cancelled");
    decltype(m_body)().swap(m_body);
}

void Fetch::finish(std::string error) {
    if (m_error.empty()) m_error = std::move(error);
    m_done = true;
}

FetchService::FetchService(Log& log, FetchSettings settings)
    : m_log(log), m_settings(std::move(settings)) {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
}

FetchService::~FetchService() {
    for (auto& fetch : m_active) {
        release(*fetch);
        fetch->finish("fetch service closed");
    }
    for (auto& fetch : m_queued) fetch->finish("fetch service closed");
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

std::shared_ptr<Fetch> FetchService::request(FetchRequest request) {
    auto fetch = std::shared_ptr<Fetch>(new Fetch(std::move(request)));
    const std::string& url = fetch->m_request.url;
    fetch->m_path = checkRequest(fetch->m_request);
    if (!fetch->m_path.empty()) {
        fetch->m_source = Fetch::Source::Invalid;
    } else if (url.empty()) {
        fetch->m_path = "empty location";
    } else if (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://")) {
        fetch->m_source = Fetch::Source::Http;
    } else if (url.starts_with('/')) {
        fetch->m_source = Fetch::Source::File;
        fetch->m_path = url;
    } else if (auto path = startsWithIgnoringCase(url, "file://") ? localPath(url) : std::nullopt) {
        fetch->m_source = Fetch::Source::File;
        fetch->m_path = std::move(*path);
    } else {
        fetch->m_path = "unsupported location " + loggable(url);
    }
    m_queued.push_back(fetch);
    return fetch;
}

std::shared_ptr<Fetch> FetchService::get(std::string url, FetchHeaders headers) {
    return request({"GET", std::move(url), std::move(headers), std::nullopt});
}

std::shared_ptr<Fetch> FetchService::post(std::string url, std::string body, FetchHeaders headers) {
    return request({"POST", std::move(url), std::move(headers), std::move(body)});
}

void FetchService::pump(double) {
    for (auto& fetch : std::exchange(m_queued, {})) {
        if (!fetch->isDone()) start(fetch);
    }
    std::erase_if(m_active, [this](const std::shared_ptr<Fetch>& fetch) {
        if (!fetch->isDone() && fetch.use_count() > 1) return false;
        fetch->cancel();  // cancelled by its owner, or abandoned by everyone
        release(*fetch);
        return true;
    });
    for (auto& fetch : m_active) resume(*fetch);
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(m_multi), &running);
    collectFinished();
}

void FetchService::settle(std::chrono::milliseconds budget) {
    auto deadline = std::chrono::steady_clock::now() + budget;
    auto busy = [this] {
        return !m_queued.empty() ||
               std::ranges::any_of(m_active, [](auto& f) { return !f->isDone(); });
    };
    while (busy()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        waitForActivity(std::min(left, std::chrono::milliseconds(20)));
        pump(0);
    }
}

void FetchService::waitForActivity(std::chrono::milliseconds timeout) {
    const bool ready = !m_queued.empty() || std::ranges::any_of(m_active, [](const auto& fetch) {
        return fetch->m_paused;  // has data waiting that no socket would announce
    });
    if (ready) return;
    curl_multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, static_cast<int>(timeout.count()),
                    nullptr);
}

void FetchService::start(const std::shared_ptr<Fetch>& started) {
    Fetch& fetch = *started;
    switch (fetch.m_source) {
        case Fetch::Source::Http:
            startHttp(fetch);
            m_active.push_back(started);
            break;
        case Fetch::Source::File:
            readFile(fetch);
            break;
        case Fetch::Source::Invalid:
            m_log.warning("fetch refused: " + fetch.m_path);
            fetch.finish(fetch.m_path);
            break;
    }
}

void FetchService::readFile(Fetch& fetch) {
    std::error_code error;
    const auto size = std::filesystem::file_size(fetch.m_path, error);
    std::ifstream in;
    if (!error) in.open(fetch.m_path, std::ios::binary);
    try {
        if (!error && in) {
            fetch.m_body.resize(size);
            in.read(reinterpret_cast<char*>(fetch.m_body.data()),
                    static_cast<std::streamsize>(size));
            fetch.m_body.resize(static_cast<std::size_t>(in.gcount()));
        }
    } catch (const std::bad_alloc&) {
        fetch.m_body.clear();
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error || !in) {
        const std::string reason = error ? error.message() : "cannot be read";
        m_log.warning("fetch of " + fetch.m_path + " failed: " + reason);
        fetch.finish("cannot read " + fetch.m_path + ": " + reason);
        return;
    }
    fetch.m_announced = static_cast<std::int64_t>(fetch.m_body.size());
    fetch.finish({});
}

void FetchService::startHttp(Fetch& fetch) {
    auto transfer = std::make_unique<Fetch::Transfer>();
    CURL* easy = transfer->easy;
    const FetchRequest& request = fetch.m_request;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || startsWithIgnoringCase(name, "content-type");
        // libcurl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
        transfer->addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.body) {
        if (!hasContentType) transfer->addHeader("Content-Type: application/x-www-form-urlencoded");
        transfer->addHeader("Expect:");  // send the body at once, without waiting for 100-continue
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
    }
    if (request.body ? request.method != "POST" : request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caBundle.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caBundle.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(m_settings.receiveBufferBytes));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Fetch::Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &fetch);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Fetch::Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &fetch);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &fetch);
    fetch.m_budget = m_settings.maxBytesPerPump > 0 ? m_settings.maxBytesPerPump : SIZE_MAX;
    fetch.m_transfer = std::move(transfer);
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
}

void FetchService::resume(Fetch& fetch) {
    fetch.m_pumpBytes = 0;
    if (std::exchange(fetch.m_paused, false))
        curl_easy_pause(fetch.m_transfer->easy, CURLPAUSE_CONT);
}

void FetchService::release(Fetch& fetch) {
    if (!fetch.m_transfer) return;
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), fetch.m_transfer->easy);
    fetch.m_transfer.reset();
}

void FetchService::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(m_multi), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Fetch* fetch = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &fetch);
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        fetch->m_status = static_cast<int>(status);
        std::string error;
        if (message->data.result != CURLE_OK) {
            error = curl_easy_strerror(message->data.result);
            if (fetch->m_transfer->errorText[0] != '\0') {
                error += std::string(": ") + fetch->m_transfer->errorText;
            }
        } else if (status >= 400) {
            error = fetch->m_statusLine.empty() ? "HTTP " + std::to_string(status)
                                                : fetch->m_statusLine;
        }
        release(*fetch);
        fetch->finish(std::move(error));
        if (!fetch->error().empty()) {
            m_log.warning("fetch of " + loggable(fetch->url()) + " failed: " + fetch->error());
        }
    }
    std::erase_if(m_active, [](const std::shared_ptr<Fetch>& fetch) { return fetch->isDone(); });
}

}  // namespace brisklet
