/*
 * Works out the absolute folders the app uses from the environment, the user's account and a given
 * asset folder, and creates the writable ones. Paths pass through rootFromUser() before names are
 * joined on.
 */
#include "platform/storage/StorageRoots.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/storage/Storage.h"

namespace brisklet {

namespace fs = std::filesystem;

namespace {

// The user's home folder: $HOME, else the account's entry, else the temporary folder.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    // The error code keeps a missing temporary folder from throwing; the result is then empty.
    std::error_code ec;
    return fs::temp_directory_path(ec).string();
}

}  // namespace

std::string rootFromUser(std::string_view given) {
    if (given.empty()) return {};
    std::error_code ec;
    std::string root = fs::absolute(fs::path(given), ec).string();
    if (ec) root = std::string(given);
    // "/srv/d/" becomes "/srv/d", while "/" alone keeps its only character.
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string defaultDataHome() {
    // A relative $XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string base =
        xdg && *xdg == '/' ? rootFromUser(xdg) : rootFromUser(homeFolder()) + "/.local/share";
    return base + "/brisklet-ar";
}

StorageRoots defaultStorageRoots(std::string_view assetRoot) {
    const std::string home = defaultDataHome();
    // With XDG_DATA_HOME=/srv/d the data folder is /srv/d/brisklet-ar/data; the asset folder does
    // not depend on it.
    return {home + "/data", rootFromUser(assetRoot), home + "/app"};
}

// The asset folder is not created, since the app only reads from it.
Result<> createStorageRoots(Storage& storage, const StorageRoots& roots) {
    TRY_VOID(storage.createFolders(roots.dataRoot));
    return storage.createFolders(roots.appDataRoot);
}

}  // namespace brisklet
