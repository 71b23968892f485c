// Services reached by type: the one added is the one found, and a missing one stops the program
// with its name instead of letting a component run half-wired.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace brisklet {
namespace {

struct Counter {
    int value = 0;
};

struct Pumped : FrameService {
    int pumps = 0;
    void pump(double) override { ++pumps; }
};

TEST(EngineServices, RequireFindsTheServiceAddedForItsType) {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    Counter* counter = engine.addService(std::make_shared<Counter>());
    Pumped* pumped = engine.addService(std::make_shared<Pumped>());
    EXPECT_EQ(&engine.require<Counter>(), counter);
    EXPECT_EQ(&engine.require<Pumped>(), pumped);
    engine.require<Counter>().value = 7;
    EXPECT_EQ(counter->value, 7);
    engine.runFrames(2);
    EXPECT_EQ(engine.require<Pumped>().pumps, 2);
}

TEST(EngineServicesDeathTest, RequireOfAMissingServiceStopsNamingIt) {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    engine.addService(std::make_shared<Counter>());
    EXPECT_DEATH(engine.require<Pumped>(),
                 "no brisklet::\\(anonymous namespace\\)::Pumped service");
}

}  // namespace
}  // namespace brisklet
