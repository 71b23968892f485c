/*
 * Serves the files of one folder under "/app/" over httplib. A request's path is reduced to a
 * name, checked by plainPath before the disk is touched, and answered with a compressed sibling if
 * the client accepts one and it exists, else with the file itself. The routes capture the object,
 * so it must outlive the server they are added to. Files are read afresh for each request, so a
 * rebuilt app shows without a restart.
 */
#include "server/WebAppFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <utility>

#include "server/JsonReply.h"

namespace brisklet {

namespace {

// Path parts of letters, digits and ". _ -", none starting with a dot.
bool plainPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    // Starting as if after a slash puts the first character under the same rule as the start of a
    // later part.
    char previous = '/';
    for (char c : path) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                           c == '-' || c == '/';
        // A dot or slash right after a slash is refused, which rules out "..", hidden files and
        // empty parts: "a/../b" fails at the first dot after "a/", while "app.min.js" passes.
        if (!plain || (previous == '/' && (c == '.' || c == '/'))) return false;
        previous = c;
    }
    return true;
}

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string_view webMediaType(const std::filesystem::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".ttf", "font/ttf"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
    }};
    const std::string extension = file.extension().string();
    // The match is exact and includes the dot, so ".JS" falls through to the general binary type.
    const auto* found = std::find_if(kTypes.begin(), kTypes.end(),
                                     [&](const auto& type) { return type.first == extension; });
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

WebAppFiles::WebAppFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void WebAppFiles::addRoutes(httplib::Server& server) {
    server.Get("/app", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/app/");
    });
    server.Get(R"(/app/(.*))", [this](const httplib::Request& request,
                                      httplib::Response& response) { serve(request, response); });
}

void WebAppFiles::serve(const httplib::Request& request, httplib::Response& response) const {
    const std::string name =
        request.matches[1].str().empty() ? "index.html" : request.matches[1].str();
    const auto file = m_folder / name;
    std::error_code error;
    // The name is checked before is_regular_file runs, and the error_code form makes a failed
    // lookup a 404 instead of an exception.
    if (m_folder.empty() || !plainPath(name) || !std::filesystem::is_regular_file(file, error)) {
        replyError(response, 404, "no such file");
        return;
    }
    // A copy compressed once, by the encoding the client names first among those it accepts.
    const std::string accepted = request.get_header_value("Accept-Encoding");
    // The order is fixed here: br is tried before gzip, whatever order the header lists them in.
    for (const auto& [encoding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        auto compressed = file;
        compressed += suffix;
        if (accepted.find(encoding) == std::string::npos ||
            !std::filesystem::is_regular_file(compressed, error))
            continue;
        response.set_header("Content-Encoding", encoding);
        response.set_header("Vary", "Accept-Encoding");
        response.set_header("Cache-Control", "no-cache");
        // The media type comes from the plain file's name; the ".br" or ".gz" suffix would give
        // the general binary type.
        response.set_content(readWhole(compressed), std::string(webMediaType(file)));
        return;
    }
    response.set_header("Cache-Control", "no-cache");
    response.set_content(readWhole(file), std::string(webMediaType(file)));
}

}  // namespace brisklet
