#pragma once
// The records a lesson file binds to: a course, its modules and, per module, the sentences of
// its video with their English ("En") and Chinese ("Cht") texts and time windows in
// milliseconds, plus missions, vocabulary, phrases, questions and dictionary entries. Every
// field is listed once, in declaration order, in its record's visitJsonFields.
//
// Absent values stay absent: a missing key or a null leaves a string or a list without a value
// (unlike an empty one) and an optional integer without a number. A plain int32 or bool takes
// only a value of its own type, so a null there fails the whole file.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet {

using LessonText = std::optional<std::string>;
template <class T>
using LessonList = std::optional<std::vector<T>>;

struct DicInfoDO {
    std::optional<std::int32_t> Index;
    std::optional<std::int32_t> Length;
    LessonText Word;
    bool IsTerm = false;
};

struct DicDO {
    LessonText Word;
    LessonText Phon;
    LessonText Expl;
};

struct SentenceDO {
    std::int32_t Id = 0;
    LessonText TitleEn;
    LessonText TitleCht;
    LessonText TextEn;
    LessonText TextCht;
    std::int32_t MtcBegin = 0;  // ms
    std::int32_t MtcEnd = 0;    // ms
    bool IsFirst = false;
    LessonList<DicInfoDO> DicInfos;
};

struct MissionQues {
    LessonText Id;
    LessonText TitleEn;
    LessonText TitleCht;
    LessonList<std::string> ItemEns;
    LessonList<std::string> ItemChts;
    LessonText Answer;
};

struct Mission {
    LessonText Id;
    LessonText Name;
    LessonText NameEn;
    LessonText Description;
    LessonText CoverUrl;
    LessonText ArTitle;
    LessonText ArTargetUrl;
    LessonText ArOverlayUrl;
    std::optional<std::int32_t> DelaySecond;
    LessonText FinishedMessage;
    LessonText LockById;
    LessonText UnlockLessonId;
    LessonText FriendlyId;
    std::optional<std::int32_t> SeqOrder;
    LessonList<MissionQues> Questions;
};

struct Phrases {
    std::int32_t Id = 0;
    LessonText Name;
    LessonText Content;
    LessonText Example;
    LessonText Location;
    LessonText AudioUrl;
    std::optional<std::int32_t> MtcBegin;  // ms
    std::optional<std::int32_t> MtcEnd;    // ms
};

struct QuestionDO {
    LessonText Id;
    LessonText TitleEn;
    LessonText TitleCht;
    LessonList<std::string> Items;
    LessonList<std::string> Answers;
    LessonText AudioUrl;
    std::optional<std::int32_t> MtcBegin;  // ms
    std::optional<std::int32_t> MtcEnd;    // ms
    std::int32_t PracticeType = 0;
};

struct Vocabularies {
    std::int32_t Id = 0;
    LessonText NameEn;
    LessonText NameCht;
    LessonText Pronouncing;
    LessonText ExampleEn;
    LessonText ExampleCht;
    LessonText AudioUrl;
    std::optional<std::int32_t> MtcBegin;         // ms
    std::optional<std::int32_t> MtcEnd;           // ms
    std::optional<std::int32_t> ExampleMtcBegin;  // ms
    std::optional<std::int32_t> ExampleMtcEnd;    // ms
    LessonText ImageUrl;
};

// The element types are named with their namespace: inside the record the field of the same
// name would hide them.
struct LessonInfo {
    LessonText Id;
    LessonText Name;
    LessonText NameEn;
    LessonText Level;
    std::int32_t LessonModuleType = 0;
    LessonList<brisklet::Mission> Missions;
    LessonList<brisklet::Vocabularies> Vocabularies;
    LessonList<brisklet::Phrases> Phrases;
    LessonList<brisklet::QuestionDO> Questions;
    LessonText CoverUrl;
    LessonText VideoUrl;
    LessonList<brisklet::SentenceDO> Sentences;
    LessonList<brisklet::DicDO> Dics;
};

struct AllLessonInfo {
    LessonText Id;
    LessonText Name;
    LessonText NameEn;
    LessonText CoverUrl;
    LessonList<LessonInfo> Modules;
};

// Binds a lesson file's text (a JSON object) to the whole record tree, or gives nothing and the
// reason, naming the offending value's path ("Modules[0].Sentences[2].MtcBegin").
Result<AllLessonInfo> bindLessonFile(std::string_view text);

// The record tree as JSON, in the shape of the file (absent values are null), for state dumps.
nlohmann::json lessonToJson(AllLessonInfo& lesson);

template <class Visit>
void visitJsonFields(DicInfoDO& r, Visit&& field) {
    field("Index", r.Index);
    field("Length", r.Length);
    field("Word", r.Word);
    field("IsTerm", r.IsTerm);
}

template <class Visit>
void visitJsonFields(DicDO& r, Visit&& field) {
    field("Word", r.Word);
    field("Phon", r.Phon);
    field("Expl", r.Expl);
}

template <class Visit>
void visitJsonFields(SentenceDO& r, Visit&& field) {
    field("Id", r.Id);
    field("TitleEn", r.TitleEn);
    field("TitleCht", r.TitleCht);
    field("TextEn", r.TextEn);
    field("TextCht", r.TextCht);
    field("MtcBegin", r.MtcBegin);
    field("MtcEnd", r.MtcEnd);
    field("IsFirst", r.IsFirst);
    field("DicInfos", r.DicInfos);
}

template <class Visit>
void visitJsonFields(MissionQues& r, Visit&& field) {
    field("Id", r.Id);
    field("TitleEn", r.TitleEn);
    field("TitleCht", r.TitleCht);
    field("ItemEns", r.ItemEns);
    field("ItemChts", r.ItemChts);
    field("Answer", r.Answer);
}

template <class Visit>
void visitJsonFields(Mission& r, Visit&& field) {
    field("Id", r.Id);
    field("Name", r.Name);
    field("NameEn", r.NameEn);
    field("Description", r.Description);
    field("CoverUrl", r.CoverUrl);
    field("ArTitle", r.ArTitle);
    field("ArTargetUrl", r.ArTargetUrl);
    field("ArOverlayUrl", r.ArOverlayUrl);
    field("DelaySecond", r.DelaySecond);
    field("FinishedMessage", r.FinishedMessage);
    field("LockById", r.LockById);
    field("UnlockLessonId", r.UnlockLessonId);
    field("FriendlyId", r.FriendlyId);
    field("SeqOrder", r.SeqOrder);
    field("Questions", r.Questions);
}

template <class Visit>
void visitJsonFields(Phrases& r, Visit&& field) {
    field("Id", r.Id);
    field("Name", r.Name);
    field("Content", r.Content);
    field("Example", r.Example);
    field("Location", r.Location);
    field("AudioUrl", r.AudioUrl);
    field("MtcBegin", r.MtcBegin);
    field("MtcEnd", r.MtcEnd);
}

template <class Visit>
void visitJsonFields(QuestionDO& r, Visit&& field) {
    field("Id", r.Id);
    field("TitleEn", r.TitleEn);
    field("TitleCht", r.TitleCht);
    field("Items", r.Items);
    field("Answers", r.Answers);
    field("AudioUrl", r.AudioUrl);
    field("MtcBegin", r.MtcBegin);
    field("MtcEnd", r.MtcEnd);
    field("PracticeType", r.PracticeType);
}

template <class Visit>
void visitJsonFields(Vocabularies& r, Visit&& field) {
    field("Id", r.Id);
    field("NameEn", r.NameEn);
    field("NameCht", r.NameCht);
    field("Pronouncing", r.Pronouncing);
    field("ExampleEn", r.ExampleEn);
    field("ExampleCht", r.ExampleCht);
    field("AudioUrl", r.AudioUrl);
    field("MtcBegin", r.MtcBegin);
    field("MtcEnd", r.MtcEnd);
    field("ExampleMtcBegin", r.ExampleMtcBegin);
    field("ExampleMtcEnd", r.ExampleMtcEnd);
    field("ImageUrl", r.ImageUrl);
}

template <class Visit>
void visitJsonFields(LessonInfo& r, Visit&& field) {
    field("Id", r.Id);
    field("Name", r.Name);
    field("NameEn", r.NameEn);
    field("Level", r.Level);
    field("LessonModuleType", r.LessonModuleType);
    field("Missions", r.Missions);
    field("Vocabularies", r.Vocabularies);
    field("Phrases", r.Phrases);
    field("Questions", r.Questions);
    field("CoverUrl", r.CoverUrl);
    field("VideoUrl", r.VideoUrl);
    field("Sentences", r.Sentences);
    field("Dics", r.Dics);
}

template <class Visit>
void visitJsonFields(AllLessonInfo& r, Visit&& field) {
    field("Id", r.Id);
    field("Name", r.Name);
    field("NameEn", r.NameEn);
    field("CoverUrl", r.CoverUrl);
    field("Modules", r.Modules);
}

}  // namespace brisklet
