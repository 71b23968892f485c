/*
 * Lays out UTF-8 texts with Pango and reports their size, lines and fonts. size() and measure()
 * both build a fresh layout through layout(), which calls ready() and so load(): the fonts are set
 * up by the first request. A null m_context after loading means that the Latin family is missing;
 * layout() then returns null and both measuring methods return a default result.
 */
#include "platform/text/FontLibrary.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <memory>

#include "platform/log/Log.h"

namespace brisklet {

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig drops part of what it parses from the system's configuration files, and Pango the
// font patterns of its caches; the leak checker is not to count fontconfig's memory against
// this program (its stacks end in the library, so the library is all a rule can name).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

// Drops the reference that pango_layout_new() gave to the caller.
void FontLibrary::LayoutDeleter::operator()(PangoLayout* l) const { g_object_unref(l); }

namespace {

constexpr const char* kLatinFamily = "DejaVu Sans";
constexpr const char* kChineseFamily = "Noto Sans CJK SC";
constexpr const char* kChineseLanguage = "zh-cn";
constexpr int kMaxPixelSize = 512;

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

PangoAlignment pangoAlign(LineAlign a) {
    return a == LineAlign::Left     ? PANGO_ALIGN_LEFT
           : a == LineAlign::Center ? PANGO_ALIGN_CENTER
                                    : PANGO_ALIGN_RIGHT;
}

// Pango takes valid UTF-8 only: broken sequences become U+FFFD, and "\r" goes.
std::string cleanText(std::string_view utf8) {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    std::string out(valid);
    g_free(valid);
    std::erase(out, '\r');
    return out;
}

// Handles blanks in any mix. For "A", a space, U+3000 and a space, the loop drops the last space,
// the next step cuts the three bytes of U+3000, and the call on the rest drops the remaining
// space, leaving "A".
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.pop_back();
    if (s.ends_with("\u3000")) return trimRight(s.substr(0, s.size() - 3));
    return s;
}

}  // namespace

FontLibrary::FontLibrary(Log& log, const std::string& folder) : m_log(log), m_folder(folder) {}

bool FontLibrary::ready() {
    load();
    return m_context != nullptr;
}

// Fontconfig reads its set-up and font caches when first asked; most starts draw no text
// before their first frame, so that waits for the first text.
void FontLibrary::load() {
    if (m_loaded) return;
    // Set before the work, so that missing fonts are searched for and reported once, not at every
    // text.
    m_loaded = true;
    if (!m_folder.empty()) {
        // A new configuration starts without fonts, so only those in the folder are found. Without
        // a folder m_config stays null, which stands for the system's configuration in the calls
        // below.
        m_config = FcConfigCreate();
        FcConfigAppFontAddDir(m_config, reinterpret_cast<const FcChar8*>(m_folder.c_str()));
    }
    const std::string where = m_folder.empty() ? "among the system's fonts" : "under " + m_folder;
    if (!hasFamily(kChineseFamily, kChineseLanguage))
        m_log.warning(std::string("Fonts: ") + kChineseFamily + " not found " + where +
                      " (Debian package fonts-noto-cjk); Chinese text is drawn in whatever font "
                      "has its characters, or as boxes");
    if (!hasFamily(kLatinFamily, nullptr)) {
        m_log.error(std::string("Fonts: ") + kLatinFamily + " not found " + where +
                    " (Debian package fonts-dejavu-core); text is not drawn");
        // Leaves m_context null, which is what ready() tests. A missing Chinese family only warns,
        // because Latin text can still be drawn.
        return;
    }
    // The system's fonts come through the one font map Pango keeps, with its caches, for the
    // life of the process; a folder of its own gets a map of its own.
    m_fontMap = m_config ? pango_cairo_font_map_new()
                         : PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default()));
    // Must come before any font is looked up through the map, which would otherwise search the
    // system's fonts instead of the folder.
    if (m_config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), m_config);
    m_context = pango_font_map_create_context(m_fontMap);
    // Han characters outside the named fonts take their simplified Chinese forms.
    pango_context_set_language(m_context, pango_language_from_string(kChineseLanguage));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(m_context, options);
    // Pango keeps its own copy of the options, so they can go at once.
    cairo_font_options_destroy(options);
}

// Each object may be null, as when no text was ever asked for. Unreferencing the font map also
// suits the shared default one: load() took a reference of its own, so Pango's map lives on.
FontLibrary::~FontLibrary() {
    if (m_context) g_object_unref(m_context);
    if (m_fontMap) g_object_unref(m_fontMap);
    if (m_config) FcConfigDestroy(m_config);
}

// Lists the fonts that match the pattern rather than asking for the best match, because a best
// match would offer a substitute for a missing family. With a language given, the font must cover
// that language too.
bool FontLibrary::hasFamily(const char* family, const char* language) const {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (language) {
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        // The pattern takes a copy of the language set, so the set is destroyed here.
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(m_config, pattern, fields);
    bool any = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return any;
}

// Returns null for an empty text or when the Latin family is missing, so callers must test the
// result.
FontLibrary::LayoutPtr FontLibrary::layout(std::string_view utf8, const TextStyle& style) {
    if (!ready() || utf8.empty()) return nullptr;
    LayoutPtr out(pango_layout_new(m_context));
    FontDescription font(pango_font_description_new());
    // The list is in order of preference: characters the Latin family lacks are looked for in the
    // Chinese one.
    pango_font_description_set_family(font.get(),
                                      (std::string(kLatinFamily) + "," + kChineseFamily).c_str());
    pango_font_description_set_weight(
        font.get(), style.weight == FontWeight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts in 1/1024 of a pixel here: size 20 gives 20480, size 0 is raised to 1 and gives
    // 1024, and size 9000 is cut to 512 and gives 524288.
    pango_font_description_set_absolute_size(
        font.get(), std::clamp(style.pixelSize, 1, kMaxPixelSize) * double(PANGO_SCALE));
    pango_layout_set_font_description(out.get(), font.get());
    // A width of zero or less leaves the layout unwrapped, so lines end only at the text's own
    // breaks.
    if (style.wrapWidth > 0) {
        pango_layout_set_width(out.get(), style.wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(out.get(), PANGO_WRAP_WORD);
    }
    pango_layout_set_alignment(out.get(), pangoAlign(style.align));
    const std::string text = cleanText(utf8);
    pango_layout_set_text(out.get(), text.c_str(), static_cast<int>(text.size()));
    // insert() reports true only for a text not seen before, so a text measured again and again
    // warns once. Texts without missing characters are not stored.
    if (int missing = pango_layout_get_unknown_glyphs_count(out.get());
        missing > 0 && m_reported.insert(text).second)
        m_log.warning("Fonts: no font has " + std::to_string(missing) + " of the characters of \"" +
                      text + "\"; they show as boxes");
    return out;
}

TextSize FontLibrary::size(std::string_view utf8, const TextStyle& style) {
    LayoutPtr l = layout(utf8, style);
    if (!l) return {};
    PangoRectangle logical;
    // The logical rectangle covers the line height and advance, not just the inked pixels, so
    // blanks count and lines stack evenly.
    pango_layout_get_pixel_extents(l.get(), nullptr, &logical);
    return {static_cast<float>(logical.width), static_cast<float>(logical.height),
            pango_layout_get_line_count(l.get())};
}

TextExtent FontLibrary::measure(std::string_view utf8, const TextStyle& style) {
    LayoutPtr l = layout(utf8, style);
    if (!l) return {};
    TextExtent out;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l.get(), nullptr, &logical);
    out.width = logical.width;
    out.height = logical.height;
    // The line offsets below are byte positions in the layout's own cleaned text, not in utf8,
    // where a removed "\r" would shift them.
    const char* text = pango_layout_get_text(l.get());
    for (GSList* line = pango_layout_get_lines_readonly(l.get()); line; line = line->next) {
        auto* p = static_cast<PangoLayoutLine*>(line->data);
        // A wrapped line can keep the blank it was broken at: "ab cd" broken after the blank
        // yields "ab ", stored as "ab".
        out.lines.push_back(trimRight(std::string(text + p->start_index, p->length)));
        // A run is a stretch of text in a single font, so visiting the runs finds every family
        // used. The search before adding keeps each family once, in order of first use.
        for (GSList* run = p->runs; run; run = run->next) {
            PangoFont* font = static_cast<PangoGlyphItem*>(run->data)->item->analysis.font;
            // The description is a new object that d frees; the family name belongs to it and is
            // therefore copied into a string.
            FontDescription d(pango_font_describe(font));
            std::string family = pango_font_description_get_family(d.get());
            if (std::find(out.families.begin(), out.families.end(), family) == out.families.end())
                out.families.push_back(family);
        }
    }
    out.missingGlyphs = pango_layout_get_unknown_glyphs_count(l.get());
    return out;
}

}  // namespace brisklet
