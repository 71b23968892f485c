// The course maker's subtitle readers, and the lesson file made from what they read.

#include "brisklet-pack/LessonMaker.h"
#include "brisklet-pack/Subtitles.h"
#include "entries/FuzzEntries.h"
#include "entries/Scratch.h"

namespace brisklet::fuzz {

void subtitles(Input input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const Result<std::vector<pack::Cue>> cues = pack::readSubtitles(text);
    if (!cues.ok()) return;
    // What is read can be written in either format and reads back with the same times; WebVTT
    // keeps the texts and speakers exactly too (its markup is escaped).
    for (const auto format : {pack::SubtitleFormat::SubRip, pack::SubtitleFormat::WebVtt}) {
        const Result<std::vector<pack::Cue>> again =
            pack::readSubtitles(pack::writeSubtitles(*cues, format));
        if (!again.ok() || again->size() != cues->size())
            brokenInvariant("written subtitles do not read back as as many cues");
        for (std::size_t i = 0; i < cues->size(); ++i) {
            const pack::Cue &a = (*cues)[i], &b = (*again)[i];
            if (a.begin != b.begin || a.end != b.end)
                brokenInvariant("written subtitles do not read back with the same times");
            if (format == pack::SubtitleFormat::WebVtt &&
                (a.text != b.text || a.speaker != b.speaker))
                brokenInvariant("written WebVTT does not read back with the same texts");
        }
    }
    // The file as both languages: the lesson made from them binds with as many sentences.
    const pack::PairedSentences paired = pack::pairSubtitles({"en", *cues}, {"zh", *cues});
    const Result<std::string> lesson = pack::lessonFileText(paired.sentences, {});
    if (!lesson.ok()) brokenInvariant("no lesson file is made from readable subtitles");
    const auto sentences = pack::readLessonSentences(*lesson);
    if (!sentences.ok() || sentences->size() != paired.sentences.size())
        brokenInvariant("a lesson file made from subtitles does not bind with its sentences");
    (void)pack::sentenceFindings(*sentences);
}

}  // namespace brisklet::fuzz
