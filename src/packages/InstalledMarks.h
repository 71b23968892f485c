#pragma once
// The package list's installed marks: a tick on the button of each package that is installed,
// by the check the package dialog runs (every file of the package's packaged file list in its
// folder under DataRoot, with its listed size). The lists are read once, when the screen
// starts; the folders are checked again each time the dialog closes, since only the dialog
// downloads, installs and removes packages. A package whose list cannot be read shows none.

#include <optional>
#include <vector>

#include "packages/DownLoadCtrl.h"
#include "packages/FileList.h"
#include "platform/engine/Component.h"

namespace brisklet {

class InstalledMarks : public ComponentOf<InstalledMarks> {
public:
    static constexpr std::string_view kTypeName = "InstalledMarks";

    Ref<DownLoadCtrl> MyDLCtrl;
    std::vector<Ref<ScreenObject>> Marks;  // one per package of the catalogue, in its order

    void onStart() override;  // reads the file lists, then marks
    void onFrame() override;  // marks again when the dialog closes
    void fields(Fields& f) override;

private:
    Routine readLists();
    void mark();

    std::vector<std::optional<FileList>> m_lists;
    bool m_dialogShown = false;
};

}  // namespace brisklet
