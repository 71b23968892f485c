#pragma once
// The package screen's controller: the catalogue of a course's content packages, the selected
// package and its dialog, the installed check against the package's file list, the content
// server in use, and the download, install and removal of a package.
//
// The catalogue is one record per package (the LessonName, LessonFileSize, LessonFolder,
// LessonFileName and ZipFileSize of package i are Catalogue[i]'s name, sizeMB, folder, zipFile and
// zipSize; the dump lists them as those five lists). An index outside it, or a folder name that
// is not a plain name, is refused with a line in the developer log, so no operation reaches
// outside DataRoot/<folder>/.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/PackageCatalogue.h"
#include "packages/FileList.h"
#include "platform/base/Result.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"
#include "platform/log/Log.h"
#include "shell/alpha_menu.h"

namespace brisklet {

// The content servers by name, as the preference "ZipServer" and both SetServer operations
// spell them.
inline constexpr std::string_view kGlobelServerName = "Globel";
inline constexpr std::string_view kChinaServerName = "China";

class DownLoadCtrl : public ComponentOf<DownLoadCtrl> {
public:
    static constexpr std::string_view kTypeName = "DownLoadCtrl";

    Ref<alpha_menu> MyMenu;
    std::vector<PackageEntry> Catalogue;
    std::int32_t NowNum = 0;
    Ref<ScreenObject> DownLoadBG;
    Ref<ScreenObject> DownLoadCheckBG;
    Ref<Text> DownLoadCheckTitle;
    Ref<Text> DownLoadCheckInfo;
    Ref<ScreenObject> DownLoadingBG;
    Ref<Button> DownLoadingStop;
    Ref<Image> DownLoadBar;
    Ref<Text> statusLabel;
    Ref<ScreenObject> DownLoadFinishBG;
    Ref<Text> DownLoadFinishTitle;
    Ref<Text> DownLoadFinishInfo;
    Ref<ScreenObject> DownLoadDeleteBG;
    Ref<ScreenObject> DownLoadErrorBG;
    Ref<Text> DownLoadErrorTitle;
    Ref<Text> DownLoadErrorInfo;
    Ref<ScreenObject> GoSceneHint;
    std::optional<FileList> MyFileList;  // none until the first list has been read
    bool StopDownload = false;
    std::optional<std::string> ServerLink;  // none until a server is chosen
    std::string GlobelServer;
    std::string ChinaServer;

    void onCreate() override;  // chooses the server from the preference "ZipServer"

    void SetServer(std::string nowServer);  // "Globel" or "China"; anything else changes nothing
    void SetLesson(std::int32_t nowLesson);
    void CloseSetLesson();
    void OpenDeleteUI();
    void CloseDeleteUI();
    void CloseError();
    void IntoLesson();
    bool CheckLesson();  // true: the selected package is not installed as its packaged list says
    void UnZipFile();
    void StopDownloading();
    void RetryDownload();  // the error panel's Retry: closes it and downloads again
    void ExtractZipFile(std::span<const std::uint8_t> data, const std::string& outFolder);
    void DeleteFiles();

    void fields(Fields& f) override;

private:
    Routine readFileList(std::int32_t package);
    Routine GetZipFile(std::int32_t package);
    bool inCatalogue(std::int32_t package) const;
    bool validPackage(std::int32_t package, std::string_view operation) const;
    Log& log() const;
    std::string packageFolder(std::int32_t package) const;  // DataRoot/<folder>/
    bool roomFor(std::int32_t package) const;  // free space for the download and its install
    // "Download error" or "Install error", and a line saying why.
    void showDownloadFailure(std::string_view state, std::string_view reason = {});
    void failInstall(const std::string& outFolder, const std::string& message,
                     std::string_view reason);
    void removePackageFolder(const std::string& folder);

    // The selected package's packaged file list: what the installed check and the install hold
    // the folder to, whatever MyFileList holds after an install.
    std::optional<FileList> m_packagedList;
};

}  // namespace brisklet
