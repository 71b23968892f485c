#pragma once
// The two content servers: package ZIPs under "/arapp/" (global) and "/Velderpak/" (China),
// each from its own folder, with Content-Length so that download progress shows.

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "server/Faults.h"

namespace brisklet {

struct ContentFolders {
    std::filesystem::path global;  // empty: "/arapp/" answers 404
    std::filesystem::path china;   // empty: "/Velderpak/" answers 404
};

// A name that can only mean a file directly inside a folder: "<name>.zip", no path parts.
bool isPlainZipName(std::string_view name);

// How much of a package body is announced and actually sent under the given faults.
struct BodyPlan {
    std::uint64_t announced = 0;
    std::uint64_t sent = 0;
    std::uint64_t bytesPerSecond = 0;  // 0: full speed
};
BodyPlan planBody(std::uint64_t fileSize, const Faults& faults);

class ContentServer {
public:
    ContentServer(ContentFolders folders, const FaultSwitch& faults);

    void addRoutes(httplib::Server& server);  // GET "/arapp/<name>.zip", "/Velderpak/<name>.zip"

private:
    void servePackage(const std::filesystem::path& folder, const httplib::Request& request,
                      httplib::Response& response) const;

    ContentFolders m_folders;
    const FaultSwitch& m_faults;
};

}  // namespace brisklet
