#include "content/ARSceneContent.h"

#include <algorithm>

#include "content/ContentFile.h"

namespace brisklet {

bool usable(const ARQuestionContent& question) {
    return question.groups.size() == 2 &&
           std::all_of(question.groups.begin(), question.groups.end(), [](const auto& g) {
               return g.right >= 0 && static_cast<std::size_t>(g.right) < g.options.size();
           });
}

ARSceneContent readARSceneContent(Log& log, const std::string& assetRoot,
                                  const std::string& folder) {
    const ContentFile file{"AR scene", assetRoot + "/ar/" + folder + ".json",
                           "the defaults are used", true};
    auto content = readContentFile<ARSceneContent>(log, file);
    if (!content) return {};
    if (!usable(content->question)) {
        reportContentProblem(log, {file.what, file.path, "the default question is used"},
                             "the question needs two groups, each with its right option among "
                             "its options");
        content->question = {};
    }
    return *content;
}

}  // namespace brisklet
