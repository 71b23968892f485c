#pragma once
// The browser app's files (make web's build/web) served under "/app/" (the platform's own
// pages hold "/"): the page at "/app/", every file with its media type, and, when the client
// accepts it, the compressed copy scripts/package-web made beside it (FILE.br or FILE.gz, sent
// with Content-Encoding). Only plain names within the folder are served; everything else is 404.

#include <httplib.h>

#include <filesystem>
#include <string_view>

namespace brisklet {

// The media type a browser needs for a file of the app, by its extension.
std::string_view webMediaType(const std::filesystem::path& file);

class WebAppFiles {
public:
    explicit WebAppFiles(std::filesystem::path folder);

    void addRoutes(httplib::Server& server);  // GET "/app/..." (and "/app", sent on to "/app/")

private:
    void serve(const httplib::Request& request, httplib::Response& response) const;

    std::filesystem::path m_folder;
};

}  // namespace brisklet
