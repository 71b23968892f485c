#pragma once
// Lesson files from subtitles and back. An English and a Chinese subtitle file of one video are
// paired by time: cues of the two languages that overlap by more than half of the shorter one
// belong together, and so does a cue that overlaps nothing that much with the cue it overlaps
// most, if that one has no partner yet. Each
// group of cues joined so becomes one sentence; usually that is one cue of each language, and
// a cue that spans two of the other language gathers them into one sentence. A cue that
// overlaps nothing becomes a sentence of its own, without the other language's text, and is
// reported: nothing is dropped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "brisklet-pack/Findings.h"
#include "brisklet-pack/Subtitles.h"
#include "platform/base/Result.h"

namespace brisklet::pack {

// A sentence as the lesson screen shows it (SentenceDO's used fields).
struct LessonSentence {
    std::string titleEn, titleCht;  // headings: the cue's speaker
    std::string textEn, textCht;
    std::int32_t begin = 0;  // MtcBegin, ms
    std::int32_t end = 0;    // MtcEnd, ms
};

struct SubtitleFile {
    std::string name;  // as reports name it: "en.srt"
    std::vector<Cue> cues;
};

struct PairedSentences {
    std::vector<LessonSentence> sentences;  // in time order
    std::vector<std::string> notes;         // "zh.vtt:14: ... pairs with no English cue", ...
};

PairedSentences pairSubtitles(const SubtitleFile& english, const SubtitleFile& chinese);

// What the lesson file is made from besides the sentences: an existing lesson file whose first
// module takes them (all else kept), or the names of a new one.
struct LessonHeader {
    std::filesystem::path into{};  // a lesson file to take the sentences; empty for a new one
    std::string id{}, name{}, nameEn{}, video{};
};
Result<std::string> lessonFileText(const std::vector<LessonSentence>& sentences,
                                   const LessonHeader& header);

// The sentences of a lesson file's first module, bound as the lesson screen binds them (keys in
// any letter case, MtcBegin and MtcEnd 32-bit integers), or why they do not bind.
Result<std::vector<LessonSentence>> readLessonSentences(std::string_view text);

enum class Language { English, Chinese };
// One language of the sentences as cues, headings as speakers: what --export-srt writes.
std::vector<Cue> cuesOf(const std::vector<LessonSentence>& sentences, Language language);

// What a learner would meet in the sentences: empty or untranslated texts, windows that are
// empty, overlap or come out of order, and (given the media's length) windows past its end.
// Each finding names its sentence by number from 1, as the lesson screen lists them.
std::vector<Finding> sentenceFindings(const std::vector<LessonSentence>& sentences);
// The sentences that run past media of that length, as one finding; none if all fit.
std::vector<Finding> mediaCoverFindings(const std::vector<LessonSentence>& sentences,
                                        const std::string& media, std::int32_t mediaMs);

}  // namespace brisklet::pack
