#pragma once
// Subtitle files as video editors write them: SubRip (.srt) and WebVTT (.vtt), UTF-8 with or
// without a byte-order mark, lines ending in CRLF or LF. A cue keeps the line of its timing, so
// every later report can send the course maker to the place to fix; a fault in the file is
// refused with its line ("line 12: ..."), never guessed around.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet::pack {

enum class SubtitleFormat { SubRip, WebVtt };

struct Cue {
    int line = 0;            // the timing line, counted from 1
    std::int32_t begin = 0;  // ms
    std::int32_t end = 0;    // ms, after begin
    std::string speaker;     // from a "Tom: " label or a WebVTT voice (<v Tom>); empty for none
    std::string text;        // its lines joined, markup removed, spaces collapsed
};

// The format of a file's text: WebVTT when it begins with "WEBVTT", SubRip otherwise.
SubtitleFormat subtitleFormatOf(std::string_view text);
// The format a file name asks for by its extension (.srt, .vtt), or why it asks for neither.
Result<SubtitleFormat> subtitleFormatFor(const std::filesystem::path& file);

// Whether a line that begins with a name and a colon gives the cue its speaker.
enum class SpeakerLabels { Read, KeepInText };

// The cues in time order (cues that begin together keep the file's order), or the first fault.
Result<std::vector<Cue>> readSubtitles(std::string_view text,
                                       SpeakerLabels labels = SpeakerLabels::Read);
Result<std::vector<Cue>> readSubtitleFile(
    const std::filesystem::path& file,
    SpeakerLabels labels = SpeakerLabels::Read);  // faults begin "FILE: line N: "

// A file that reads back as the same cues. SubRip is written with CRLF line ends and speakers
// as labels, WebVTT with LF and speakers as voices.
std::string writeSubtitles(const std::vector<Cue>& cues, SubtitleFormat format);

std::string formatTimestamp(std::int32_t ms, SubtitleFormat format);  // 00:01:02,345 or .345

// A speaker label at the start of a line: a short name and a colon (":" followed by a space, or
// the full-width "："), then the words. Gives the name and the words, or nothing.
struct Labelled {
    std::string speaker;
    std::string words;
};
std::optional<Labelled> splitSpeakerLabel(std::string_view line);

// Adds words to a text: after a space, except where CJK text meets CJK text (lines of one cue,
// cues of one sentence).
void appendWords(std::string& text, std::string_view words);

// Whether a text holds a Chinese character (a Han ideograph): what a translation has.
bool hasChineseCharacters(std::string_view text);

}  // namespace brisklet::pack
