#include "platform/video/Decoding.h"

#include <atomic>

#include "platform/log/Log.h"
#include "platform/storage/Executable.h"
#include "platform/video/decoding/DecodingModule.h"

namespace brisklet {

namespace {

std::atomic<Log*> routedLog{nullptr};
std::atomic<const DecodingModule*> openedModule{nullptr};

// The module's sink; FFmpeg's errors become warnings, since the app reports what failed itself.
void toRoutedLog(bool error, std::string_view line) {
    if (Log* log = routedLog.load())
        log->post(error ? LogLevel::Warning : LogLevel::Info, "FFmpeg: " + std::string(line));
}

void applyRoute(const DecodingModule& module) {
    module.routeLibraryLog(routedLog.load() ? &toRoutedLog : nullptr);
}

const Result<const DecodingModule*>& loadedDecoding() {
    static const auto loaded = [] {
        auto opened = openModuleFace<DecodingModule>(
            "decoding", BRISKLET_DECODING_MODULE, BRISKLET_DECODING_FROM_BIN, kDecodingModuleEntry);
        if (opened.ok()) {
            // Published before the route is applied, so a route set meanwhile applies itself too.
            openedModule.store(*opened);
            applyRoute(**opened);
        }
        return opened;
    }();
    return loaded;
}

}  // namespace

Result<const DecodingModule*> decodingModule() {
    const Result<const DecodingModule*>& loaded = loadedDecoding();
    if (!loaded.ok()) return Error{loaded.error()};
    return *loaded;
}

void routeDecodingLog(Log* log) {
    routedLog.store(log);
    if (const DecodingModule* module = openedModule.load()) applyRoute(*module);
}

}  // namespace brisklet
