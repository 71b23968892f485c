// brisklet-pack: a content package from a folder of page pictures and media.
//   brisklet-pack --pages DIR --name FOLDER --out DIR [--zip-name NAME] [--title TEXT]
//   [--page-width M]

#include <CLI/CLI.hpp>
#include <iostream>

#include "brisklet-pack/PackageBuilder.h"

int main(int argc, char** argv) {
    brisklet::pack::PackOptions options;
    CLI::App app{
        "Builds a Brisklet AR content package: dataset, ZIP, file list and catalogue entry."};
    app.add_option("--pages", options.pages, "folder of page pictures and their .mp4/.mp3 media")
        ->required();
    app.add_option("--name", options.name, "package folder name")->required();
    app.add_option("--out", options.output, "output folder")->required();
    app.add_option("--zip-name", options.zipName,
                   "ZIP file name without .zip (default: the package name)");
    app.add_option("--title", options.title,
                   "title in the catalogue entry (default: the package name)");
    app.add_option("--page-width", options.pageWidth,
                   "printed page width in metres (default 0.21)");
    CLI11_PARSE(app, argc, argv);
    const brisklet::Result<brisklet::pack::PackResult> result =
        brisklet::pack::buildPackage(options);
    if (!result.ok()) {
        std::cerr << "brisklet-pack: " << result.error() << '\n';
        return 1;
    }
    for (const brisklet::pack::PackedPage& page : result->pages)
        std::cout << "page " << page.name << ": trackability " << page.trackability << " of 100\n";
    for (const std::string& warning : result->warnings)
        std::cerr << "brisklet-pack: warning: " << warning << '\n';
    std::cout << result->zip.string() << " (" << result->zipSize << " bytes, "
              << result->files.size() << " files)\n";
    return 0;
}
