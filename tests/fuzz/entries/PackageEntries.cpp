// A package as it arrives: the archive installed into its folder, and the dataset inside it.

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/Config.h"
#include "entries/FuzzEntries.h"
#include "entries/Scratch.h"
#include "packages/DownLoadCtrl.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/log/Log.h"
#include "platform/storage/PosixStorage.h"
#include "platform/storage/PreferenceFile.h"
#include "platform/tracking/Dataset.h"

namespace brisklet::fuzz {

namespace fs = std::filesystem;

namespace {

// True when `path` lies inside `folder` (both absolute and without "." or ".." parts).
bool isInside(const fs::path& path, const fs::path& folder) {
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

void zipInstall(Input input) {
    // The package folder lies deep in the sandbox, so an entry that climbs out of it by a few
    // levels still lands where the walk below sees it.
    const fs::path sandbox = scratchFolder() / "install";
    const fs::path dataRoot = sandbox / "a/b/c/d/e/f/data";
    const fs::path packageFolder = dataRoot / "B1";
    fs::remove_all(sandbox);
    fs::create_directories(dataRoot);

    // The packaged file list the install is held to: room for one listed file of 1 MiB, and
    // the margin for entries it does not name. It lies beside the sandbox, which the walk
    // below expects to hold only the package folder.
    const fs::path assetRoot = scratchFolder() / "install-assets";
    fs::create_directories(assetRoot);
    const std::string_view list = R"({"data":[{"name":"B1.xml","size":1048576}]})";
    writeScratchFile(assetRoot / "B1.txt",
                     {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});

    Log log(Log::Echo::Silent);
    Engine engine(log);
    Config config = Config::defaults();
    config.roots.dataRoot = dataRoot.string();
    config.roots.assetRoot = assetRoot.string();
    config.roots.appDataRoot = (sandbox / "app").string();
    engine.addService(std::make_shared<Config>(config));
    Storage& storage = *engine.addService<Storage>(std::make_shared<PosixStorage>());
    engine.addService<FetchService>(std::make_shared<CurlFetchService>(log));
    engine.addService<PreferenceStore>(
        std::make_shared<PreferenceFile>(storage, (assetRoot / "preferences.json").string(), log));
    auto* ctrl =
        engine.addRoot(std::make_shared<ScreenObject>("Download"))->addComponent<DownLoadCtrl>();
    ctrl->Catalogue = {{"Book One", "B1", "book1", static_cast<std::int64_t>(input.size()), 1.0f}};
    ctrl->SetLesson(0);
    engine.runFrames(2);  // the list is read
    if (!ctrl->MyFileList) brokenInvariant("the packaged file list was not read");
    ctrl->ExtractZipFile(input, packageFolder.string() + "/");
    // The folder passes the installed check only when this install wrote the listed file: a
    // failed install takes back what it wrote.
    const auto& written = *ctrl->MyFileList->data;
    const bool wroteListed = std::ranges::any_of(written, [](const FileListData& entry) {
        return entry.name == "B1.xml" && entry.size == 1048576;
    });
    if (!ctrl->CheckLesson() && !wroteListed)
        brokenInvariant("a folder that no install completed counts as installed");

    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::end(it); ++it) {
        const fs::path& path = it->path();
        if (it->is_symlink()) brokenInvariant("the install made a symbolic link");
        if (it->is_directory() && isInside(packageFolder, path)) continue;  // on the way down
        if (!isInside(path, packageFolder)) {
            std::fprintf(stderr, "written outside the package folder: %s\n", path.c_str());
            brokenInvariant("the install wrote outside the package folder");
        }
    }
}

void dataset(Input input) {
    const fs::path folder = scratchFolder() / "dataset";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const DatasetParts parts = datasetParts(input);
    const auto* text = reinterpret_cast<const std::uint8_t*>(parts.description.data());
    writeScratchFile(folder / "B1.xml", {text, parts.description.size()});
    writeScratchFile(folder / "B1.dat", parts.data);
    (void)loadDataset(folder / "B1.xml");
}

}  // namespace brisklet::fuzz
