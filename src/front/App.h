#pragma once
// The running app: the engine with every platform service the components reach, made from one
// configuration. Both front ends (window and headless) and the end-to-end tests start here.

#include <memory>

#include "app/Config.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace brisklet {

class PreferenceStore;

class App {
public:
    enum class Front { Window, Headless };

    App(Config config, Front front, Log& log);
    ~App();

    Engine& engine() { return *m_engine; }
    Log& log() { return m_log; }
    Front front() const { return m_front; }
    const Config& config() const;

private:
    Log& m_log;
    Front m_front;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace brisklet
