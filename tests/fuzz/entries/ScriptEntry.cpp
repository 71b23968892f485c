// The headless script language, run against the self-test scene.

#include <charconv>
#include <sstream>

#include "TestServices.h"
#include "entries/FuzzEntries.h"
#include "entries/Scratch.h"
#include "front/Dump.h"
#include "front/Script.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "scenes/SelfTestScene.h"

namespace brisklet::fuzz {

namespace {

// Frame runs the runner accepts but that would take the fuzzer long: an input that asks for
// more than a few seconds in all is passed over. Numbers the runner refuses still reach it.
bool runsLong(const std::string& text) {
    double frames = 0, seconds = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto words = ScriptRunner::split(line);
        if (!words || words->size() != 2) continue;
        const std::string& word = (*words)[1];
        double value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc{} || end != word.data() + word.size()) continue;
        if ((*words)[0] == "frames" && value > 0 && value <= 1'000'000) frames += value;
        if ((*words)[0] == "wait" && value > 0 && value <= 86'400) seconds += value;
    }
    return frames > 300 || seconds > 10;
}

}  // namespace

void script(Input input) {
    const std::string text(reinterpret_cast<const char*>(input.data()), input.size());
    if (runsLong(text)) return;
    Log log(Log::Echo::Silent);
    Engine engine(log);
    Config config = Config::defaults();
    config.roots.dataRoot = (scratchFolder() / "script").string();
    test::addAppServices(engine, log, std::move(config));
    registerSelfTestScene(engine);
    engine.startWithScene("brisklet_selftest");
    ScriptRunner runner(engine);
    // The state is made as a dump would make it, but no file is written.
    runner.setStep("dump", [&engine](const ScriptRunner::Words&) -> Result<> {
        (void)dumpState(engine).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return {};
    });
    std::istringstream in(text);
    (void)runner.run(in, "fuzz.txt");
}

}  // namespace brisklet::fuzz
