#pragma once
// Shared pieces of the engine tests: an engine on the fixed clock with a quiet log, and a
// component that records what happens to it in one shared journal.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace brisklet::test {

struct EngineFixture {
    Log log{Log::Echo::Silent};
    Engine engine{log};

    // Registers "test" with the given builder and starts in it.
    void start(Engine::SceneBuilder builder) {
        engine.registerScene("test", std::move(builder));
        engine.startWithScene("test");
    }
};

using Journal = std::vector<std::string>;

// Records its hooks as "<tag>:create", "<tag>:start", "<tag>:frame<N>", "<tag>:late<N>".
class Recorder : public ComponentOf<Recorder> {
public:
    static constexpr std::string_view kTypeName = "Recorder";
    Recorder(Journal* journal = nullptr, std::string tag = "r")
        : journal(journal), tag(std::move(tag)) {}

    Journal* journal;
    std::string tag;
    Ref<ScreenObject> target;  // a reference for copy tests
    Ref<Recorder> peer;

    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame" + frame()); }
    void onLateFrame() override { note("late" + frame()); }
    void fields(Fields& f) override {
        f.value("tag", tag);
        f.ref("target", target);
        f.ref("peer", peer);
    }
    void note(const std::string& what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
    std::string frame() const { return std::to_string(engine().frameCount()); }
};

}  // namespace brisklet::test
