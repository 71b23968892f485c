// brisklet-pack: the course maker's road from a book and its videos to a package (see
// docs/course-makers.md).
//   brisklet-pack --pages DIR --name FOLDER --out DIR [--media DIR] [--lessons DIR]
//                 [--zip-name NAME] [--title TEXT] [--page-width M]
//   brisklet-pack --pdf BOOK.pdf [--pages 12-19] (--page-names FILE | --page-pattern P)
//                 --media DIR --name FOLDER --out DIR [the options above]
//   brisklet-pack lesson EN.srt CHT.vtt --out LESSON.json [--into BASE.json]
//                 [--id ID] [--name N] [--name-en N] [--video FILE] [--keep-labels]
//   brisklet-pack lesson --export-srt LESSON.json EN.srt CHT.vtt
//   brisklet-pack check PACKAGE [--file-list FILE] [--lessons DIR] [--html FILE]
// A pack ends with the check; the exit status is 1 when the package cannot be made or the check
// finds something that would break for a learner.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>

#include "brisklet-pack/LessonMaker.h"
#include "brisklet-pack/PackageBuilder.h"
#include "brisklet-pack/PackageCheck.h"
#include "brisklet-pack/PdfPages.h"

namespace {

namespace fs = std::filesystem;
using namespace brisklet::pack;
using brisklet::Error;
using brisklet::Result;

// CLI11 fills these through the references bound in main. pack and renderPages then change them in
// place (options.pages, options.pageWidth), so both take the struct by non-const reference.
struct PackArguments {
    PackOptions options;
    // Kept as text because its meaning depends on --pdf: renderPages reads it with parsePageRange,
    // while pack without a PDF takes it as the folder.
    std::string pages;  // a folder, or with --pdf the pages to take
    fs::path pdf, pageNames, lessons;
    std::string pagePattern = "page{page:03}";
    // The width alone cannot tell a typed value from the default it may equal, so main records
    // here whether --page-width was on the command line.
    bool pageWidthGiven = false;
};

// Serves both directions of the lesson command: the two subtitle files are read when a lesson is
// made, and written when exportFrom is set.
struct LessonArguments {
    // The order is what carries the language: index 0 is handled as English and index 1 as
    // Chinese, whatever the files are called.
    std::vector<fs::path> subtitles;  // English, Chinese
    fs::path out, exportFrom;
    LessonHeader header;
    bool keepLabels = false;
};

// For the check subcommand alone; pack puts together its own options and HTML path when it ends
// with the check.
struct CheckArguments {
    CheckOptions options;
    fs::path html;
};

// Binary mode keeps line ends exactly as the text has them. In text mode on Windows, the CRLF that
// writeSubtitles gives SubRip would come out as CR CR LF.
Result<> writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing pushes buffered text out while the result can still be reported, so a full disk
    // shows up here. A failed open ends here too, since the stream stays in its failed state.
    if (!out.flush()) return Error{"cannot write " + path.string()};
    return {};
}

// Goes to the error stream, apart from the result line that lesson prints on standard output.
void printFindings(const std::vector<Finding>& findings) {
    for (const Finding& f : findings) {
        const char* severity = f.severity == Severity::Problem   ? "problem"
                               : f.severity == Severity::Warning ? "warning"
                                                                 : "note";
        std::cerr << "brisklet-pack: " << severity << ": " << f.text << '\n';
    }
}

// Prints the report, writes its HTML page; 0 when nothing would break for a learner.
int report(const CheckOptions& options, const fs::path& html) {
    // Checked once, so the printed text, the HTML page and the exit status all come from the same
    // result.
    const CheckReport checked = checkPackage(options);
    std::cout << reportText(checked);
    if (!html.empty()) {
        // An HTML page that cannot be written gives status 1 even when the package itself has
        // nothing that breaks; the text report is already out by then.
        if (const Result<> written = writeText(html, reportHtml(checked)); !written.ok()) {
            std::cerr << "brisklet-pack: " << written.error() << '\n';
            return 1;
        }
        std::cout << "report: " << html.string() << '\n';
    }
    return checked.breaks() ? 1 : 0;
}

// The PDF's chosen pages, rendered into OUT/pages, become the pages to pack.
Result<> renderPages(PackArguments& a) {
    // An ordered map, so when the name file also chooses the pages, they are taken in rising page
    // order and not in the file's order.
    std::map<int, std::string> mapped;
    if (!a.pageNames.empty()) {
        TRY(mapped, readPageNames(a.pageNames));
    }
    std::vector<int> pages;
    // --pages wins over the name file as the choice of pages; the file then just supplies names.
    // With --pages 12-14 and names for 10 to 20, three pages are rendered.
    if (!a.pages.empty()) {
        TRY(pages, parsePageRange(a.pages));
    } else if (!mapped.empty()) {
        for (const auto& [page, name] : mapped) pages.push_back(page);
    } else {
        return Error{"--pdf needs --pages (12-19) or --page-names"};
    }
    // Runs parallel to pages: names[i] belongs to pages[i], and the renderer is handed both lists.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!a.pageNames.empty()) {
            const auto it = mapped.find(pages[i]);
            // Once a name file is given, the pattern is not a fallback: a chosen page missing from
            // the file stops the run before anything is deleted or rendered.
            if (it == mapped.end())
                return Error{a.pageNames.string() + " names no PDF page " +
                             std::to_string(pages[i])};
            names.push_back(it->second);
        } else {
            // The second number is the page's place in the selection, counted from 1: for --pages
            // 12-19, PDF page 14 has i = 2 and so place 3.
            TRY(std::string name,
                nameFromPattern(a.pagePattern, pages[i], static_cast<int>(i + 1)));
            names.push_back(std::move(name));
        }
    }
    const fs::path folder = a.options.output / "pages";
    std::error_code ec;
    // Has to come after the names are settled, so a bad range or a missing name leaves the earlier
    // pages alone, and before rendering, or it would delete the new pictures. The whole folder
    // goes, including files put there by hand. A folder that does not exist yet is not an error.
    fs::remove_all(folder, ec);  // pages chosen before and no longer
    TRY(const std::vector<RenderedPage> rendered, renderPdfPages(a.pdf, pages, names, folder));
    for (const RenderedPage& page : rendered)
        std::cout << "PDF page " << page.pdfPage << ": " << page.name << '\n';
    a.options.pages = folder;
    // The options hold one width for the whole package, so the first rendered page's width stands
    // for all of them unless the user typed one.
    if (!a.pageWidthGiven) a.options.pageWidth = rendered.front().widthMetres;
    return {};
}

// Settles where the page pictures are, builds the package, then checks the ZIP it has just
// written; the check's status becomes the command's.
int pack(PackArguments& a) {
    // Tested here and not with CLI11's required(), because these options sit on the main app and
    // would then be demanded of the lesson and check subcommands too.
    if (a.options.name.empty() || a.options.output.empty() || (a.pdf.empty() && a.pages.empty())) {
        std::cerr << "brisklet-pack: --name, --out and --pages (or --pdf) are needed to pack; "
                     "see --help\n";
        return 1;
    }
    if (!a.pdf.empty()) {
        // The usual default, the --pages folder, cannot serve here: with a PDF the pages folder is
        // OUT/pages, which renderPages empties and fills again.
        if (a.options.media.empty()) {
            std::cerr << "brisklet-pack: --pdf needs --media, the folder of the pages' media\n";
            return 1;
        }
        if (const Result<> rendered = renderPages(a); !rendered.ok()) {
            std::cerr << "brisklet-pack: " << rendered.error() << '\n';
            return 1;
        }
    } else {
        a.options.pages = a.pages;
    }
    const Result<PackResult> result = buildPackage(a.options);
    if (!result.ok()) {
        std::cerr << "brisklet-pack: " << result.error() << '\n';
        return 1;
    }
    for (const PackedPage& page : result->pages)
        std::cout << "page " << page.name << ": trackability " << page.trackability << " of 100\n";
    for (const std::string& warning : result->warnings)
        std::cerr << "brisklet-pack: warning: " << warning << '\n';
    std::cout << result->zip.string() << " (" << result->zipSize << " bytes, "
              << result->files.size() << " files)\n\n";
    // --lessons is used by the check and plays no part in the build. With --name Book1 and --out
    // out, the HTML report is out/Book1.check.html.
    return report({result->zip, result->fileList, a.lessons},
                  a.options.output / (a.options.name + ".check.html"));
}

int lesson(const LessonArguments& a) {
    // expected(2) fixes the count when files are given but does not make them required, so a bare
    // "lesson" arrives here with an empty list.
    if (a.subtitles.size() != 2) {
        std::cerr << "brisklet-pack lesson: give the English and the Chinese subtitle file\n";
        return 1;
    }
    // Prints the reason and hands back the exit status, so a failing step can leave in one return
    // statement.
    const auto fail = [](const std::string& why) {
        std::cerr << "brisklet-pack lesson: " << why << '\n';
        return 1;
    };
    // Export finishes inside this block, which is why it needs no --out and ignores the header
    // options.
    if (!a.exportFrom.empty()) {
        std::ifstream in(a.exportFrom, std::ios::binary);
        if (!in) return fail("cannot open " + a.exportFrom.string());
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const Result<std::vector<LessonSentence>> sentences = readLessonSentences(text);
        if (!sentences.ok()) return fail(a.exportFrom.string() + ": " + sentences.error());
        for (const auto& [file, language] :
             {std::pair{a.subtitles[0], Language::English}, {a.subtitles[1], Language::Chinese}}) {
            // The format comes from the file's name, since the file is about to be written and may
            // not exist. The two are settled separately, so one can be .srt and the other .vtt.
            const Result<SubtitleFormat> format = subtitleFormatFor(file);
            if (!format.ok()) return fail(format.error());
            const Result<> written =
                writeText(file, writeSubtitles(cuesOf(*sentences, language), *format));
            if (!written.ok()) return fail(written.error());
        }
        return 0;
    }
    if (a.out.empty()) return fail("--out names the lesson file to write");
    const SpeakerLabels labels = a.keepLabels ? SpeakerLabels::KeepInText : SpeakerLabels::Read;
    SubtitleFile files[2];
    // Both files must read without a fault before pairing starts; the first fault ends the command
    // with no lesson written.
    for (int i = 0; i < 2; ++i) {
        Result<std::vector<Cue>> cues =
            readSubtitleFile(a.subtitles[static_cast<std::size_t>(i)], labels);
        if (!cues.ok()) return fail(cues.error());
        // The file name goes along without its folder. The cues are moved out, which is why the
        // result above is not const.
        files[i] = {a.subtitles[static_cast<std::size_t>(i)].filename().string(), std::move(*cues)};
    }
    const PairedSentences paired = pairSubtitles(files[0], files[1]);
    for (const std::string& note : paired.notes)
        std::cerr << "brisklet-pack lesson: " << note << '\n';
    // Findings are printed but do not stop the command, even those marked as problems; the lesson
    // is still written and the status can be 0.
    printFindings(sentenceFindings(paired.sentences));
    const Result<std::string> text = lessonFileText(paired.sentences, a.header);
    if (!text.ok()) return fail(text.error());
    if (const Result<> written = writeText(a.out, *text); !written.ok())
        return fail(written.error());
    std::cout << a.out.string() << " (" << paired.sentences.size() << " sentences)\n";
    return 0;
}

}  // namespace

// Options are bound to p, l and c by reference, so parsing fills the structs directly and they
// must outlive it. --out, --name and --lessons occur on more than one command; what follows a
// subcommand's name is matched against that subcommand's own options.
int main(int argc, char** argv) {
    CLI::App app{
        "Makes Brisklet AR content packages: the pages from pictures or a PDF, the lesson "
        "files from subtitles, and a check of what a learner would meet."};
    PackArguments p;
    app.add_option("--pages", p.pages,
                   "folder of page pictures (and their .mp4/.mp3 media); with --pdf, the PDF's "
                   "pages to take (12-19 or 3,5,7-9)");
    app.add_option("--pdf", p.pdf, "the book as a PDF: its pages are rendered into OUT/pages");
    app.add_option("--page-names", p.pageNames,
                   "file of \"PDFPAGE NAME\" lines naming the PDF's pages");
    app.add_option("--page-pattern", p.pagePattern,
                   "page names from a pattern: {page} the PDF page, {n} its place (default "
                   "page{page:03})");
    app.add_option("--media", p.options.media,
                   "folder of the pages' media (default: the --pages folder)");
    app.add_option("--lessons", p.lessons,
                   "folder of the pages' lesson files (PAGE.json), checked");
    app.add_option("--name", p.options.name, "package folder name");
    app.add_option("--out", p.options.output, "output folder");
    app.add_option("--zip-name", p.options.zipName,
                   "ZIP file name without .zip (default: the package name)");
    app.add_option("--title", p.options.title,
                   "title in the catalogue entry (default: the package name)");
    // The option's handle is kept so that its count can be asked for after parsing.
    CLI::Option* width =
        app.add_option("--page-width", p.options.pageWidth,
                       "printed page width in metres (default: the PDF's, or 0.21)");

    LessonArguments l;
    CLI::App* lessonCommand = app.add_subcommand(
        "lesson",
        "a lesson file from an English and a Chinese subtitle file (.srt, .vtt), or back");
    lessonCommand->add_option("subtitles", l.subtitles, "the English and the Chinese subtitle file")
        ->expected(2);
    lessonCommand->add_option("--out", l.out, "the lesson file to write");
    lessonCommand->add_option(
        "--into", l.header.into,
        "a lesson file whose first module takes the sentences, all else kept");
    lessonCommand->add_option("--id", l.header.id, "a new lesson's Id");
    lessonCommand->add_option("--name", l.header.name, "a new lesson's Name (Chinese)");
    lessonCommand->add_option("--name-en", l.header.nameEn, "a new lesson's NameEn");
    lessonCommand->add_option("--video", l.header.video, "a new lesson's VideoUrl");
    lessonCommand->add_flag("--keep-labels", l.keepLabels,
                            "keep \"Name: \" at a cue's start in its text, not as its heading");
    lessonCommand->add_option("--export-srt", l.exportFrom,
                              "write this lesson file's sentences out to the two subtitle files");

    CheckArguments c;
    CLI::App* checkCommand = app.add_subcommand("check", "what a learner would meet in a package");
    // required() is fine on a subcommand's option, as CLI11 enforces it when that subcommand is
    // used.
    checkCommand
        ->add_option("package", c.options.package, "the package ZIP, or the folder holding it")
        ->required();
    checkCommand->add_option("--file-list", c.options.fileList,
                             "its file list (default: NAME.txt beside it)");
    checkCommand->add_option("--lessons", c.options.lessons,
                             "folder of the pages' lesson files (PAGE.json)");
    checkCommand->add_option("--html", c.html, "write the report as an HTML page too");

    // The macro returns from main by itself on --help or a bad command line, so the lines below
    // run after a successful parse.
    CLI11_PARSE(app, argc, argv);
    if (lessonCommand->parsed()) return lesson(l);
    if (checkCommand->parsed()) return report(c.options, c.html);
    // Must follow the parse, as the count is zero until then, and precede pack, whose renderPages
    // reads the flag.
    p.pageWidthGiven = width->count() > 0;
    return pack(p);
}
