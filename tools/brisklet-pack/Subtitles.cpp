/*
 * Reads SubRip and WebVTT text into cues ordered by their begin, and writes cues back in either
 * format. Reading goes from text to numbered lines, then to blocks separated by blank lines, then
 * to one cue per block; both formats share readCue and differ in their headers, numbering and
 * markup. The first fault ends the reading with its line number, so there is no partial result.
 * Lines are views into the caller's text, while cues own their strings. UTF-8 is checked before
 * any parsing, and the code that later joins lines and finds speakers builds on that.
 */
#include "brisklet-pack/Subtitles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

namespace brisklet::pack {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A";  // U+FF1A
// Above the last code point, 0x10FFFF, so no character can be mistaken for it; it also falls
// outside the ranges of isHan and isWide.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
// With kMaxSpeakerWords, the limit past which text before a colon is taken for speech and not for
// a name.
constexpr std::size_t kMaxSpeakerCharacters = 24;
constexpr int kMaxSpeakerWords = 3;

// A view into the text being read, valid only while that text lives. The number goes with it so
// that a fault found late can still name its line.
struct Line {
    int number;  // from 1
    std::string_view text;
};

// The code point at `at`, moving `at` past it; kNotUtf8 (and one byte on) for a malformed one.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    // A plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons and shifts.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The high bits of the first byte tell the length: 110 means two bytes, 1110 three, 11110
    // four. A continuation byte (10) cannot begin a character and gets 0.
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return kNotUtf8;
    }
    // The mask leaves the first byte's payload, and each further byte adds six bits. For E4 B8 AD
    // the mask is 0x0F: 4, then 0x138, then 0x4E2D.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next >> 6) != 0x2) {
            // Only one byte is passed, so the byte that broke the sequence is looked at again as a
            // possible first byte.
            ++at;
            return kNotUtf8;
        }
        point = (point << 6) | (next & 0x3F);
    }
    // The least code point that needs each length, indexed by length. It refuses overlong forms:
    // C0 80 spells 0 in two bytes, below 0x80. Such a sequence, like a surrogate, is passed as a
    // whole.
    static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    at += static_cast<std::size_t>(length);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (point < kLeast[static_cast<std::size_t>(length)] || point > 0x10FFFF || surrogate)
        return kNotUtf8;
    return point;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (nextCodePoint(text, at) == kNotUtf8) return false;
    return true;
}

// Basic ideographs with their first extension, the compatibility ideographs and the supplementary
// plane that holds the later extensions.
bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters written without spaces between them: CJK scripts, their punctuation and the
// full-width forms. Lines of such text are joined without a space.
bool isWide(char32_t c) {
    return isHan(c) || (c >= 0x2E80 && c <= 0x33FF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// An empty text gives 0, which is not wide.
char32_t firstCodePoint(std::string_view text) {
    std::size_t at = 0;
    return text.empty() ? 0 : nextCodePoint(text, at);
}

// Steps back over continuation bytes (10xxxxxx) to the byte that begins the last character: in
// "a中", four bytes long, from 4 to 2 and then once more to 1.
char32_t lastCodePoint(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) --start;
    return firstCodePoint(text.substr(start));
}

// The line feed is not among them; splitLines has used it up before lines are trimmed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Runs of white space become one space.
std::string collapseSpaces(std::string_view text) {
    std::string out;
    // After trim the first character is no space, so out is not empty when back() looks at it.
    for (const char c : trim(text)) {
        if (!isSpace(c))
            out += c;
        else if (out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The text's lines, numbered, with a byte-order mark and CR line ends taken off.
std::vector<Line> splitLines(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<Line> lines;
    // An empty text still gives one empty line, which lets readWebVtt look at lines[0] without a
    // check. A line feed at the very end adds no further line.
    for (int number = 1; !text.empty() || lines.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({number, line});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

Error faultAt(const Line& line, const std::string& what) {
    return Error{"line " + std::to_string(line.number) + ": " + what};
}

std::string example(SubtitleFormat format) {
    return format == SubtitleFormat::SubRip ? "00:00:01,000 --> 00:00:04,000"
                                            : "00:00:01.000 --> 00:00:04.000";
}

// Digits only, at least one; the value, or none if it does not fit.
std::optional<std::int64_t> wholeNumber(std::string_view digits) {
    // Twelve digits fit the 64-bit value, and even that many hours, turned into milliseconds in
    // parseTimestamp, do not overflow it.
    if (digits.empty() || digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// [hours:]minutes:seconds,milliseconds, with "," or "." before the milliseconds.
std::optional<std::int32_t> parseTimestamp(std::string_view text) {
    // "01:02.500" splits at its last point into the clock "01:02" and exactly three digits, then
    // into minutes 1 and seconds 2: 62500 ms.
    const std::size_t fraction = text.find_last_of(",.");
    if (fraction == std::string_view::npos || text.size() - fraction - 1 != 3) return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view clock = text.substr(0, fraction);
    for (std::size_t colon; (colon = clock.find(':')) != std::string_view::npos;) {
        parts.push_back(clock.substr(0, colon));
        clock.remove_prefix(colon + 1);
    }
    parts.push_back(clock);
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const auto minutes = wholeNumber(parts[parts.size() - 2]);
    const auto seconds = wholeNumber(parts.back());
    const auto hours = parts.size() == 3 ? wholeNumber(parts[0]) : std::optional<std::int64_t>(0);
    const auto ms = wholeNumber(text.substr(fraction + 1));
    // Minutes and seconds need two digits and stay below 60; hours may have any width wholeNumber
    // takes, so 1:00:00,000 is read.
    if (!minutes || !seconds || !hours || !ms || parts[parts.size() - 2].size() != 2 ||
        parts.back().size() != 2 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    const std::int64_t total = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + *ms;
    // Times are kept in 32 bits, which end at 596:31:23.647.
    if (total > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(total);
}

// Looks for the arrow alone, so a line with a mistyped time still counts as a timing line and
// parseTiming can say which time is wrong.
bool isTimingLine(std::string_view text) { return text.find("-->") != std::string_view::npos; }

// "BEGIN --> END", and anything after END (WebVTT cue settings, SubRip coordinates) ignored.
Result<std::pair<std::int32_t, std::int32_t>> parseTiming(const Line& line, SubtitleFormat format) {
    // The line must hold an arrow; readCue makes sure of it before calling.
    const std::size_t arrow = line.text.find("-->");
    const std::string_view beginText = trim(line.text.substr(0, arrow));
    std::string_view rest = trim(line.text.substr(arrow + 3));
    // In "00:00:04.000 align:start" the end time stops at the space.
    const std::string_view endText =
        rest.substr(0, std::min(rest.find_first_of(" \t"), rest.size()));
    const auto bad = [&](std::string_view token) {
        return faultAt(line, "\"" + std::string(token) + "\" is not a time (a timing line reads " +
                                 example(format) + ")");
    };
    const auto begin = parseTimestamp(beginText);
    if (!begin) return bad(beginText);
    const auto end = parseTimestamp(endText);
    if (!end) return bad(endText);
    // A cue of no length is refused as well, so each cue that is read ends after it begins.
    if (*end <= *begin) {
        return faultAt(line, "the cue ends at " + formatTimestamp(*end, format) +
                                 (*end == *begin ? ", when it begins"
                                                 : ", before it begins at " +
                                                       formatTimestamp(*begin, format)));
    }
    return std::pair{*begin, *end};
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kEntities = {{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&nbsp;", " "},
    {"&lrm;", ""},
    {"&rlm;", ""},
    {"&quot;", "\""},
    {"&apos;", "'"},
}};

// One pass, and what was decoded is not looked at again: "&amp;lt;" becomes "&lt;", not "<". An
// entity outside the table stays as it is written.
std::string decodeEntities(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const auto entity = std::find_if(kEntities.begin(), kEntities.end(),
                                         [&](const auto& e) { return text.starts_with(e.first); });
        if (entity != kEntities.end()) {
            out += entity->second;
            text.remove_prefix(entity->first.size());
        } else {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

// A WebVTT payload line without its tags; the first voice (<v Tom>, <v.loud Tom>) is kept.
std::string plainWebVtt(std::string_view line, std::string& voice) {
    std::string out;
    while (!line.empty()) {
        const std::size_t open = line.find('<');
        // Entities are decoded only after the line is cut at its tags, so "&lt;" gives a plain "<"
        // that cannot open a tag.
        out += decodeEntities(line.substr(0, open));
        if (open == std::string_view::npos) break;
        const std::size_t close = line.find('>', open);
        // A tag left open takes the rest of the line, which is dropped from the text, though a
        // voice in it is still read.
        const std::string_view tag = line.substr(
            open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        // The letter must be followed by a class or a space, so a longer tag name that begins with
        // v is not a voice.
        if (voice.empty() && tag.starts_with('v') && tag.size() > 1 &&
            (tag[1] == '.' || isSpace(tag[1]))) {
            // The name follows the first space: "v.loud Tom" gives "Tom". Without a name the voice
            // stays empty and a later tag may fill it.
            const std::size_t name = std::min(tag.find_first_of(" \t"), tag.size());
            voice = collapseSpaces(decodeEntities(tag.substr(name)));
        }
        if (close == std::string_view::npos) break;
        line.remove_prefix(close + 1);
    }
    return out;
}

// Takes opening and closing tags, in either case, with or without attributes: "/I" and "font
// color=red" both count.
bool isSubRipTag(std::string_view tag) {
    if (tag.starts_with('/')) tag.remove_prefix(1);
    std::string name(tag.substr(0, std::min(tag.find_first_of(" \t"), tag.size())));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return name == "i" || name == "b" || name == "u" || name == "s" || name == "font";
}

// A SubRip text line without its styling: <i>, <b>, <u>, <s>, <font ...> and {\an8}-style
// override blocks. Any other "<" is the text's own.
std::string plainSubRip(std::string_view line) {
    std::string out;
    while (!line.empty()) {
        // For an ordinary character the search result goes unused, as styling needs "<" or "{\" at
        // the front. In "a < b" no ">" follows, so the "<" is copied like any letter.
        const std::size_t close = line.find(line.front() == '<' ? '>' : '}');
        const bool styling = close != std::string_view::npos &&
                             ((line.front() == '<' && isSubRipTag(line.substr(1, close - 1))) ||
                              line.starts_with("{\\"));
        if (styling) {
            line.remove_prefix(close + 1);
        } else {
            out += line.front();
            line.remove_prefix(1);
        }
    }
    return out;
}

// The caller says which line of the block should hold the times: 0, or 1 after a number or
// identifier.
Result<Cue> readCue(const std::vector<Line>& block, std::size_t timing, SubtitleFormat format,
                    SpeakerLabels labels) {
    if (timing >= block.size() || !isTimingLine(block[timing].text))
        return faultAt(block[std::min(timing, block.size() - 1)],
                       "expected a timing line (" + example(format) + ")");
    TRY(const auto window, parseTiming(block[timing], format));
    Cue cue{block[timing].number, window.first, window.second, {}, {}};
    for (std::size_t i = timing + 1; i < block.size(); ++i) {
        // The speaker is handed on from line to line, so the first voice in the cue wins. A cue
        // without text is kept, with its text empty.
        appendWords(cue.text, format == SubtitleFormat::WebVtt
                                  ? plainWebVtt(block[i].text, cue.speaker)
                                  : plainSubRip(block[i].text));
    }
    // A voice tag goes before a label. The label is sought in the joined text, so "Tom:" on one
    // line and "Hello" on the next give the speaker Tom and the words Hello.
    if (cue.speaker.empty() && labels == SpeakerLabels::Read) {
        if (auto labelled = splitSpeakerLabel(cue.text)) {
            cue.speaker = std::move(labelled->speaker);
            cue.text = std::move(labelled->words);
        }
    }
    return cue;
}

// Blocks of non-blank lines.
std::vector<std::vector<Line>> blocksOf(const std::vector<Line>& lines, std::size_t from) {
    // A line of spaces counts as blank, and several blank lines separate like one. A block is
    // opened only when a line is ready for it, so none is empty and callers may read block[0].
    std::vector<std::vector<Line>> blocks;
    bool open = false;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (trim(lines[i].text).empty()) {
            open = false;
        } else {
            if (!open) blocks.emplace_back();
            blocks.back().push_back(lines[i]);
            open = true;
        }
    }
    return blocks;
}

// The word must end there: a cue whose identifier is NOTEBOOK is not skipped as a NOTE.
bool startsWithWord(std::string_view text, std::string_view word) {
    return text.starts_with(word) && (text.size() == word.size() || isSpace(text[word.size()]));
}

Result<std::vector<Cue>> readWebVtt(const std::vector<Line>& lines, SpeakerLabels labels) {
    if (!startsWithWord(lines[0].text, "WEBVTT"))
        return faultAt(lines[0],
                       "a WebVTT file's first line is WEBVTT, alone or followed by a space and "
                       "a text");
    // The first line has just been found to be the header, so there is a front block and it begins
    // with that line.
    std::vector<std::vector<Line>> blocks = blocksOf(lines, 0);
    // The header block is passed over as a whole, so a cue stuck to it would vanish without a
    // word.
    for (const Line& line : blocks.front())
        if (isTimingLine(line.text))
            return faultAt(line, "a blank line comes between the WEBVTT header and the first cue");
    std::vector<Cue> cues;
    for (std::size_t b = 1; b < blocks.size(); ++b) {  // the first block is the header
        const std::vector<Line>& block = blocks[b];
        const std::string_view first = block[0].text;
        if (!isTimingLine(first) &&
            (startsWithWord(first, "NOTE") || startsWithWord(first, "STYLE") ||
             startsWithWord(first, "REGION")))
            continue;
        // A line before the times is the cue's identifier; it is passed over and not kept.
        const std::size_t timing = isTimingLine(first) ? 0 : 1;
        TRY(Cue cue, readCue(block, timing, SubtitleFormat::WebVtt, labels));
        cues.push_back(std::move(cue));
    }
    return cues;
}

Result<std::vector<Cue>> readSubRip(const std::vector<Line>& lines, SpeakerLabels labels) {
    std::vector<Cue> cues;
    for (const std::vector<Line>& block : blocksOf(lines, 0)) {
        const std::string_view first = trim(block[0].text);
        // The number only has to be one. Gaps, repeats and disorder are accepted, as the cues are
        // ordered by time later.
        const bool numbered = wholeNumber(first).has_value();
        const std::size_t timing = numbered ? 1 : 0;
        // Text after a blank line inside a cue forms a block of its own and is refused here, not
        // added to the cue before.
        if (!numbered && !isTimingLine(first))
            return faultAt(block[0], "expected a cue number or a timing line (" +
                                         example(SubtitleFormat::SubRip) + ")");
        TRY(Cue cue, readCue(block, timing, SubtitleFormat::SubRip, labels));
        cues.push_back(std::move(cue));
    }
    return cues;
}

// The reverse of decodeEntities for the characters that matter to markup. Escaping ">" also keeps
// an arrow in the words from being read as a timing line.
std::string escapeWebVtt(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// For values from 0; larger ones keep all their digits, so 100 hours are written as 100.
std::string twoDigits(std::int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

// Judges by content and more loosely than readWebVtt: "WEBVTTX" counts as WebVTT here and then
// gets the error about the header, not one about a cue number.
SubtitleFormat subtitleFormatOf(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text.starts_with("WEBVTT") ? SubtitleFormat::WebVtt : SubtitleFormat::SubRip;
}

// Judges by the file name alone, in either case; the file is not opened. readSubtitles goes by the
// content instead.
Result<SubtitleFormat> subtitleFormatFor(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".srt") return SubtitleFormat::SubRip;
    if (ext == ".vtt") return SubtitleFormat::WebVtt;
    return Error{file.string() + ": a subtitle file ends in .srt (SubRip) or .vtt (WebVTT)"};
}

Result<std::vector<Cue>> readSubtitles(std::string_view text, SpeakerLabels labels) {
    const std::vector<Line> lines = splitLines(text);
    // Lines can be cut before this check because a line feed byte is not part of a longer UTF-8
    // sequence, and so the error can name the line.
    for (const Line& line : lines)
        if (!isUtf8(line.text))
            return faultAt(line, "the text is not UTF-8 (save the file as UTF-8)");
    TRY(std::vector<Cue> cues, subtitleFormatOf(text) == SubtitleFormat::WebVtt
                                   ? readWebVtt(lines, labels)
                                   : readSubRip(lines, labels));
    // Stable, so cues that begin together keep the order of the file. Cues may still overlap.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const Cue& a, const Cue& b) { return a.begin < b.begin; });
    return cues;
}

Result<std::vector<Cue>> readSubtitleFile(const std::filesystem::path& file, SpeakerLabels labels) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"cannot open " + file.string()};
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    Result<std::vector<Cue>> cues = readSubtitles(text, labels);
    if (!cues.ok()) return Error{file.string() + ": " + cues.error()};
    return cues;
}

std::string formatTimestamp(std::int32_t ms, SubtitleFormat format) {
    // A time before 0 is written as 0. 3723004 ms gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3
    // seconds and 4 ms: 01:02:03,004.
    const std::int64_t total = std::max<std::int64_t>(ms, 0);
    const std::int64_t millis = total % 1000;
    std::string text = twoDigits(total / 3600000) + ":" + twoDigits(total / 60000 % 60) + ":" +
                       twoDigits(total / 1000 % 60) +
                       (format == SubtitleFormat::SubRip ? "," : ".");
    // twoDigits pads to two places and this adds the third: 45 becomes "045".
    text += (millis < 100 ? "0" : "") + twoDigits(millis);
    return text;
}

std::string writeSubtitles(const std::vector<Cue>& cues, SubtitleFormat format) {
    const bool subRip = format == SubtitleFormat::SubRip;
    const std::string end = subRip ? "\r\n" : "\n";
    std::string out = subRip ? "" : "WEBVTT" + end + end;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const Cue& cue = cues[i];
        // Numbered by place in the list, from 1, whatever numbers the cues were read with.
        if (subRip) out += std::to_string(i + 1) + end;
        out +=
            formatTimestamp(cue.begin, format) + " --> " + formatTimestamp(cue.end, format) + end;
        std::string text;
        // SubRip has no markup for a speaker, so the name is written as a label of the kind
        // splitSpeakerLabel reads. The WebVTT voice tag needs no closing tag, as it holds to the
        // end of the cue.
        if (subRip)
            text = cue.speaker.empty() ? cue.text : cue.speaker + ": " + cue.text;
        else
            text = (cue.speaker.empty() ? "" : "<v " + escapeWebVtt(cue.speaker) + ">") +
                   escapeWebVtt(cue.text);
        if (!text.empty()) out += text + end;
        out += end;
    }
    return out;
}

std::optional<Labelled> splitSpeakerLabel(std::string_view line) {
    const std::size_t colon = line.find(':');
    const std::size_t wideColon = line.find(kFullWidthColon);
    // The first colon of either kind decides. A missing one is npos, the largest value, so it
    // loses to one that is there.
    const bool wide = wideColon < colon;
    const std::size_t at = wide ? wideColon : colon;
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(line.substr(0, at));
    const std::string_view after = line.substr(at + (wide ? kFullWidthColon.size() : 1));
    // "10:30" and "http://" are no labels: an ASCII colon is followed by a space.
    if (!wide && (after.empty() || !isSpace(after.front()))) return std::nullopt;
    const std::string_view words = trim(after);
    // "Tom:" without words is no label, nor is anything that begins with a digit.
    if (name.empty() || words.empty() || (name.front() >= '0' && name.front() <= '9'))
        return std::nullopt;
    // Such marks belong to a sentence: "Well, look: a bird" is kept whole as speech.
    if (name.find_first_of(".,!?;\"()[]<>/") != std::string_view::npos) return std::nullopt;
    std::size_t characters = 0;
    // Counts characters, not bytes, so a Chinese name of three characters counts 3 and not 9.
    // nextCodePoint moves on by at least a byte, so the loop ends.
    for (std::size_t i = 0; i < name.size(); ++characters) nextCodePoint(name, i);
    // Two spaces make three words, the most allowed; "Mr and Mrs Smith" has three and is no label.
    const auto spaces = std::count(name.begin(), name.end(), ' ');
    if (characters > kMaxSpeakerCharacters || spaces >= kMaxSpeakerWords) return std::nullopt;
    return Labelled{std::string(name), std::string(words)};
}

// The space is added only when neither side of the seam is wide: "Hello" and "world" give "Hello
// world", while "你好" and "Tom" are joined directly. Words that are only white space leave the text
// as it was.
void appendWords(std::string& text, std::string_view words) {
    const std::string part = collapseSpaces(words);
    if (part.empty()) return;
    if (!text.empty() && !isWide(lastCodePoint(text)) && !isWide(firstCodePoint(part))) text += ' ';
    text += part;
}

// Looks for ideographs only, so Japanese text with kanji counts too, while kana or full-width
// punctuation alone does not.
bool hasChineseCharacters(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (isHan(nextCodePoint(text, at))) return true;
    return false;
}

}  // namespace brisklet::pack
