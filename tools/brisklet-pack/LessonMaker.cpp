/*
 * Turns an English and a Chinese subtitle file into the sentences of a lesson, and checks lessons
 * for faults a learner would notice. pairSubtitles groups cues by how their times overlap, makes
 * one sentence of each group and sorts them by start time; lessonFileText writes them into the
 * first module of a new or existing lesson. readLessonSentences and cuesOf go the other way, from
 * lesson file to sentences to cues. The two findings functions only inspect a list of sentences,
 * so they work on paired and on loaded ones alike. Times are in milliseconds.
 */
#include "brisklet-pack/LessonMaker.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>

#include "content/LessonRecords.h"
#include "platform/json/Json.h"

namespace brisklet::pack {

namespace {

constexpr std::size_t kQuoteBytes = 40;  // of a cue's text, in a note

// The shared time is the earlier end minus the later begin: 1000-3000 and 2500-4000 share 3000 -
// 2500 = 500. Cues that are apart give a negative difference, which becomes 0.
std::int32_t overlapOf(const Cue& a, const Cue& b) {
    return std::max(0, std::min(a.end, b.end) - std::max(a.begin, b.begin));
}

// Cues of both languages joined by overlap, as a union of sets over their indices (English
// first, then Chinese).
class CueGroups {
public:
    // Each cue starts as its own parent, that is, as a group of one.
    explicit CueGroups(std::size_t count) : m_parent(count) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }
    // Follows parents up to the group's representative and shortens the path on the way, which is
    // why a lookup changes m_parent and cannot be const. A later join may change a group's root,
    // so roots are used as keys only once all joins are done.
    std::size_t root(std::size_t i) {
        while (m_parent[i] != i) i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    // Joining two cues already in one group only points their root at itself, so repeated joins
    // are harmless.
    void join(std::size_t a, std::size_t b) { m_parent[root(a)] = root(b); }

private:
    std::vector<std::size_t> m_parent;
};

// A cue's text shortened for a note, at a character boundary.
std::string quoted(const Cue& cue) {
    std::string text = cue.speaker.empty() ? cue.text : cue.speaker + ": " + cue.text;
    if (text.size() > kQuoteBytes) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where a
        // character starts. With characters of 3 bytes, byte 40 lies inside the one that starts at
        // 39, so 39 bytes, or 13 characters, are kept.
        std::size_t cut = kQuoteBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return "\"" + text + "\"";
}

std::string listed(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The last number is joined by "and", the others by commas: 2, 3, 5 becomes "2, 3 and 5".
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string lines(const SubtitleFile& file, const std::vector<const Cue*>& cues) {
    std::vector<int> numbers;
    for (const Cue* cue : cues) numbers.push_back(cue->line);
    return file.name + (numbers.size() == 1 ? " line " : " lines ") + listed(numbers);
}

// One language's cues of a sentence: the first speaker is its heading, a later speaker who
// differs keeps a label in the text.
void gather(const std::vector<const Cue*>& cues, std::string_view colon, std::string& title,
            std::string& text) {
    // A later speaker is compared with the heading, not with the cue before. If the first cue
    // names nobody, the heading is empty and every named speaker after it gets a label.
    for (const Cue* cue : cues) {
        if (cue == cues.front())
            title = cue->speaker;
        else if (!cue->speaker.empty() && cue->speaker != title)
            appendWords(text, cue->speaker + std::string(colon));
        appendWords(text, cue->text);
    }
}

struct Group {
    std::vector<const Cue*> english, chinese;
};

// Needs a group with at least one cue, since the times are read from the front of a list;
// pairSubtitles creates a group only when it has a cue to put in it.
LessonSentence sentenceOf(const Group& group) {
    LessonSentence sentence;
    gather(group.english, ": ", sentence.titleEn, sentence.textEn);
    gather(group.chinese, "\xEF\xBC\x9A", sentence.titleCht, sentence.textCht);
    // The English cues time the sentence: theirs is the voice the lesson video speaks.
    const auto& timed = group.english.empty() ? group.chinese : group.english;
    sentence.begin = timed.front()->begin;
    sentence.end = timed.front()->end;
    // The cue that ends last need not be the last in the list, so all of them are compared.
    for (const Cue* cue : timed) sentence.end = std::max(sentence.end, cue->end);
    return sentence;
}

// Explains a pairing that is not simply one cue to one cue; the plain case returns an empty
// string, which the caller drops. A group in a single language holds just one cue, because joins
// are made only across languages, so quoting its front cue tells everything.
std::string notePairing(const Group& group, std::size_t number, const SubtitleFile& english,
                        const SubtitleFile& chinese) {
    const std::string sentence = "sentence " + std::to_string(number);
    if (group.chinese.empty())
        return english.name + ":" + std::to_string(group.english.front()->line) + ": " +
               quoted(*group.english.front()) + " pairs with no Chinese cue: " + sentence +
               " has no Chinese text";
    if (group.english.empty())
        return chinese.name + ":" + std::to_string(group.chinese.front()->line) + ": " +
               quoted(*group.chinese.front()) + " pairs with no English cue: " + sentence +
               " has only its Chinese text";
    if (group.english.size() > 1 || group.chinese.size() > 1)
        return sentence + " joins " + lines(english, group.english) + " with " +
               lines(chinese, group.chinese) + ": their times overlap";
    return {};
}

std::string timeOf(std::int32_t ms) { return formatTimestamp(ms, SubtitleFormat::SubRip); }

// The member of `object` whose key matches exactly, else in any letter case, as binding
// matches keys; none if there is none.
Json* memberOf(Json& object, std::string_view key) {
    if (auto exact = object.find(key); exact != object.end()) return &*exact;
    const auto sameLetters = [&](const std::string& other) {
        return std::equal(
            other.begin(), other.end(), key.begin(), key.end(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    for (auto it = object.begin(); it != object.end(); ++it)
        if (sameLetters(it.key())) return &it.value();
    return nullptr;
}

// Ids count from 1 in list order, the same numbers the notes and findings use, and only the first
// row is marked IsFirst.
Json sentencesJson(const std::vector<LessonSentence>& sentences) {
    Json list = Json::array();
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const LessonSentence& s = sentences[i];
        list.push_back({{"Id", static_cast<int>(i + 1)},
                        {"TitleEn", s.titleEn},
                        {"TitleCht", s.titleCht},
                        {"TextEn", s.textEn},
                        {"TextCht", s.textCht},
                        {"MtcBegin", s.begin},
                        {"MtcEnd", s.end},
                        {"IsFirst", i == 0},
                        {"DicInfos", Json::array()}});
    }
    return list;
}

// Gives the lesson the sentences are put into: a fresh one with a single empty module when
// header.into is empty, else the parsed file, whose other content is kept.
Result<Json> baseLesson(const LessonHeader& header) {
    if (header.into.empty()) {
        const Json video = header.video.empty() ? Json(nullptr) : Json(header.video);
        // The ending is compared exactly, so ".MP3" counts as a video, as does an empty video
        // name.
        const int kind = header.video.ends_with(".mp3") ? 2 : 1;  // a sound or a video lesson
        const Json module = {{"Id", header.id},
                             {"Name", header.name},
                             {"NameEn", header.nameEn},
                             {"Level", nullptr},
                             {"LessonModuleType", kind},
                             {"Missions", Json::array()},
                             {"Vocabularies", Json::array()},
                             {"Phrases", Json::array()},
                             {"Questions", Json::array()},
                             {"CoverUrl", nullptr},
                             {"VideoUrl", video},
                             {"Sentences", Json::array()},
                             {"Dics", Json::array()}};
        return Json{{"Id", header.id},
                    {"Name", header.name},
                    {"NameEn", header.nameEn},
                    {"CoverUrl", nullptr},
                    {"Modules", Json::array({module})}};
    }
    std::ifstream in(header.into, std::ios::binary);
    if (!in) return Error{"cannot open " + header.into.string()};
    Result<Json> lesson = parseJsonObject(std::string{std::istreambuf_iterator<char>(in), {}});
    // The parser's message does not say which file it read, so the path is put in front.
    if (!lesson.ok()) return Error{header.into.string() + ": " + lesson.error()};
    return lesson;
}

}  // namespace

// Works in three passes: join cues that overlap by more than half, give leftovers their best free
// partner, then turn the groups into sentences. Cues of both languages share one index range,
// English from 0 and Chinese after them, so with 10 English cues index 12 is the third Chinese
// one.
PairedSentences pairSubtitles(const SubtitleFile& english, const SubtitleFile& chinese) {
    const std::size_t count = english.cues.size() + chinese.cues.size();
    const auto cueAt = [&](std::size_t i) -> const Cue& {
        return i < english.cues.size() ? english.cues[i] : chinese.cues[i - english.cues.size()];
    };
    CueGroups groups(count);
    std::vector<bool> joined(count, false);
    for (std::size_t e = 0; e < english.cues.size(); ++e) {
        for (std::size_t c = english.cues.size(); c < count; ++c) {
            const Cue &a = cueAt(e), &b = cueAt(c);
            const std::int32_t shorter = std::min(a.end - a.begin, b.end - b.begin);
            // Joins when the overlap is more than half of the shorter cue. 0-2000 and 1200-2200
            // share 800 of 1000, and 1600 > 1000 joins them; sharing exactly 500 would not.
            // Measuring by the shorter cue lets one long cue gather several short ones. The
            // doubling is done in 64 bits so that it cannot overflow.
            if (2 * static_cast<std::int64_t>(overlapOf(a, b)) > shorter) {
                groups.join(e, c);
                joined[e] = joined[c] = true;
            }
        }
    }
    // A cue that overlaps nothing by half still goes with the cue it overlaps most, unless that
    // one has a partner already: a short cue across two others' border joins one, not both.
    for (std::size_t i = 0; i < count; ++i) {
        // The flags change while this loop runs, so of two leftovers wanting the same partner the
        // one with the lower index gets it.
        if (joined[i]) continue;
        const bool isEnglish = i < english.cues.size();
        std::optional<std::size_t> best;
        std::int32_t most = 0;
        for (std::size_t j = isEnglish ? english.cues.size() : 0;
             j < (isEnglish ? count : english.cues.size()); ++j) {
            // Only cues of the other language are compared. Starting from 0 with a strict
            // comparison means that cues which do not touch are no candidates, and that the
            // earliest wins a tie.
            if (const std::int32_t o = overlapOf(cueAt(i), cueAt(j)); o > most) {
                most = o;
                best = j;
            }
        }
        // If the best partner is taken, no second best is tried; the cue becomes a sentence of its
        // own and notePairing reports it.
        if (best && !joined[*best]) {
            groups.join(i, *best);
            joined[i] = joined[*best] = true;
        }
    }

    // Walking the indices upward keeps each language's cues in the order of their file, which
    // gather and sentenceOf rely on for the first speaker and the begin time.
    std::map<std::size_t, Group> byRoot;
    for (std::size_t i = 0; i < count; ++i) {
        Group& group = byRoot[groups.root(i)];
        (i < english.cues.size() ? group.english : group.chinese).push_back(&cueAt(i));
    }
    std::vector<Group> ordered;
    for (auto& [root, group] : byRoot) ordered.push_back(std::move(group));
    // Holds pointers into ordered, which must therefore be complete by now and not grow
    // afterwards. The groups in turn point at cues of the two arguments.
    std::vector<std::pair<LessonSentence, const Group*>> made;
    for (const Group& group : ordered) made.emplace_back(sentenceOf(group), &group);
    // The map's order follows the root indices, which says nothing about time, so the sentences
    // are put in playing order here. Those with equal begins keep the map's order.
    std::stable_sort(made.begin(), made.end(),
                     [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });

    PairedSentences paired;
    for (const auto& [sentence, group] : made) {
        paired.sentences.push_back(sentence);
        // The sentence has just been added, so the list's size is its number counted from 1, and
        // the note names the row as the lesson file will.
        if (std::string note = notePairing(*group, paired.sentences.size(), english, chinese);
            !note.empty())
            paired.notes.push_back(std::move(note));
    }
    return paired;
}

// Replaces the sentences of the first module only and leaves the other modules and members as they
// were. A base file without a usable first module is an error, and so is text that cannot be
// written as UTF-8.
Result<std::string> lessonFileText(const std::vector<LessonSentence>& sentences,
                                   const LessonHeader& header) {
    TRY(Json lesson, baseLesson(header));
    Json* modules = memberOf(lesson, "Modules");
    if (!modules || !modules->is_array() || modules->empty() || !modules->front().is_object())
        return Error{header.into.string() + " has no module to take the sentences"};
    Json& module = modules->front();
    // The old list is overwritten under the key it already has, whatever its letter case; adding
    // "Sentences" beside a "sentences" would leave two lists that binding could both match.
    if (Json* old = memberOf(module, "Sentences"))
        *old = sentencesJson(sentences);
    else
        module["Sentences"] = sentencesJson(sentences);
    try {
        return lesson.dump(2) + "\n";
    } catch (const Json::exception& e) {  // a text of the base file that is not UTF-8
        return Error{header.into.string() + ": " + e.what()};
    }
}

// Reads back the first module, the one lessonFileText writes to. A file that does not bind is an
// error, but a lesson without modules or sentences gives an empty list, and missing texts become
// empty strings.
Result<std::vector<LessonSentence>> readLessonSentences(std::string_view text) {
    TRY(const AllLessonInfo lesson, bindLessonFile(text));  // as the lesson screen binds it
    std::vector<LessonSentence> sentences;
    if (!lesson.Modules || lesson.Modules->empty() || !lesson.Modules->front().Sentences)
        return sentences;
    for (const SentenceDO& s : *lesson.Modules->front().Sentences) {
        sentences.push_back({s.TitleEn.value_or(""), s.TitleCht.value_or(""), s.TextEn.value_or(""),
                             s.TextCht.value_or(""), s.MtcBegin, s.MtcEnd});
    }
    return sentences;
}

// Gives one cue per sentence, with the heading as its speaker. A sentence that was joined from
// several cues stays one cue, since the lesson does not keep the original borders.
std::vector<Cue> cuesOf(const std::vector<LessonSentence>& sentences, Language language) {
    std::vector<Cue> cues;
    const bool english = language == Language::English;
    for (const LessonSentence& s : sentences) {
        Cue cue{0, s.begin, s.end, {}, {}};
        appendWords(cue.speaker, english ? s.titleEn : s.titleCht);
        appendWords(cue.text, english ? s.textEn : s.textCht);
        cues.push_back(std::move(cue));
    }
    return cues;
}

// Checks each sentence by itself and then against the one just before it; overlaps between rows
// further apart are not looked for. An empty list gives a single warning.
std::vector<Finding> sentenceFindings(const std::vector<LessonSentence>& sentences) {
    std::vector<Finding> findings;
    const auto add = [&](Severity severity, std::string text) {
        findings.push_back({severity, std::move(text)});
    };
    if (sentences.empty())
        add(Severity::Warning, "the lesson has no sentences: its list stays empty");
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const LessonSentence& s = sentences[i];
        const std::string name = "sentence " + std::to_string(i + 1);
        const auto blank = [](const std::string& text) {
            return text.find_first_not_of(" \t\r\n") == std::string::npos;
        };
        // Text of only spaces, tabs or line breaks counts as missing.
        if (blank(s.textEn)) add(Severity::Problem, name + " has no English text");
        if (blank(s.textCht))
            add(Severity::Problem, name + " has no Chinese text (untranslated)");
        else if (!hasChineseCharacters(s.textCht))
            add(Severity::Warning, name + "'s Chinese text \"" + s.textCht +
                                       "\" has no Chinese characters: is it translated?");
        if (s.begin < 0) add(Severity::Problem, name + " begins before the media does");
        // An equal begin and end is reported too, since the row would have no time to be lit in.
        if (s.end <= s.begin)
            add(Severity::Problem, name + " ends at " + timeOf(s.end) +
                                       ", not after it begins at " + timeOf(s.begin) +
                                       ": its row never lights up");
        // The first sentence has none before it to compare with.
        if (i == 0) continue;
        const LessonSentence& before = sentences[i - 1];
        const std::string pair = std::to_string(i) + " and " + std::to_string(i + 1);
        // Being out of order and overlapping are reported as alternatives, one per pair. With
        // sentence 1 at 1000-3000, a second that begins at 2600 overlaps by 3000 - 2600 = 400 ms,
        // one at 500 is out of order, and one at exactly 3000 raises nothing.
        if (s.begin < before.begin)
            add(Severity::Warning, name + " begins before sentence " + std::to_string(i) +
                                       ": the rows are not in playing order");
        else if (s.begin < before.end)
            add(Severity::Warning, "sentences " + pair + " overlap by " +
                                       std::to_string(before.end - s.begin) +
                                       " ms: both rows light up at once");
    }
    return findings;
}

// Gathers all sentences that end after the media does into one problem instead of one each. With
// media of 60000 ms and ends at 58000, 61000 and 63500, it names sentences 2 and 3 and gives 63500
// as the last end.
std::vector<Finding> mediaCoverFindings(const std::vector<LessonSentence>& sentences,
                                        const std::string& media, std::int32_t mediaMs) {
    std::vector<int> past;
    std::int32_t last = 0;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        last = std::max(last, sentences[i].end);
        // A sentence that ends exactly with the media still fits.
        if (sentences[i].end > mediaMs) past.push_back(static_cast<int>(i + 1));
    }
    if (past.empty()) return {};
    return {{Severity::Problem, media + " lasts " + timeOf(mediaMs) + ", less than its lesson: " +
                                    (past.size() == 1 ? "sentence " : "sentences ") + listed(past) +
                                    (past.size() == 1 ? " runs" : " run") +
                                    " past its end (the last ends at " + timeOf(last) + ")"}};
}

}  // namespace brisklet::pack
