/*
 * Keeps one mark per catalogue package in step with the files on the device. A routine started
 * with the component requests the packaged file lists, waits for them in turn and then marks once;
 * after that the per-frame check marks again when the dialog goes from shown to hidden. Both paths
 * read m_lists, whose index is the package's place in the catalogue.
 */
#include "packages/InstalledMarks.h"

#include <memory>

#include "app/Config.h"
#include "app/StoragePaths.h"
#include "packages/PackageFiles.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/Fetch.h"
#include "platform/json/Json.h"
#include "platform/storage/Storage.h"

namespace brisklet {

void InstalledMarks::onStart() { startRoutine(readLists()); }

Routine InstalledMarks::readLists() {
    if (!MyDLCtrl) co_return;
    const std::string& assetRoot = engine().require<Config>().roots.assetRoot;
    std::vector<std::shared_ptr<Fetch>> fetches;
    // A folder name that is not plain gets a null entry instead of being skipped, so index i means
    // the same package in fetches, m_lists, Marks and Catalogue.
    for (const PackageEntry& package : MyDLCtrl->Catalogue)
        fetches.push_back(isPlainName(package.folder)
                              ? engine().require<FetchService>().get(
                                    paths::packageFileList(assetRoot, package.folder))
                              : nullptr);
    // Until here m_lists is empty and mark() touches no mark. A slot left at nullopt, by a failed
    // fetch or an unreadable list, hides its mark.
    m_lists.assign(fetches.size(), std::nullopt);
    for (std::size_t i = 0; i < fetches.size(); ++i) {
        if (!fetches[i]) continue;
        co_await waitFor(fetches[i]);
        // The dialog reports a list it cannot read when its package is opened.
        if (Result<FileList> list =
                fetches[i]->error().empty()
                    ? readJsonRecord<FileList>(fetches[i]->text(), BindRules::ExactKeys)
                    : Error{fetches[i]->error()};
            list.ok())
            m_lists[i] = std::move(*list);
    }
    mark();
}

void InstalledMarks::onFrame() {
    const bool shown = MyDLCtrl && MyDLCtrl->DownLoadBG && MyDLCtrl->DownLoadBG->shown();
    if (m_dialogShown && !shown) mark();
    m_dialogShown = shown;
}

void InstalledMarks::mark() {
    if (!MyDLCtrl) return;
    const Storage& storage = engine().require<Storage>();
    const std::string& dataRoot = engine().require<Config>().roots.dataRoot;
    for (std::size_t i = 0; i < Marks.size() && i < m_lists.size(); ++i) {
        if (!Marks[i]) continue;
        const std::string& folder = MyDLCtrl->Catalogue[i].folder;
        Marks[i]->setShown(m_lists[i] && installedAsListed(storage, *m_lists[i],
                                                           paths::packageFolder(dataRoot, folder)));
    }
}

void InstalledMarks::fields(Fields& f) {
    f.ref("MyDLCtrl", MyDLCtrl);
    f.refs("Marks", Marks);
}

}  // namespace brisklet
