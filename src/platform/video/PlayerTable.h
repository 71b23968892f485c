#pragma once
// What every video server shares: its players by handle, each with the state machine of the
// table in VideoServer.h, and the operations and reports that are the machine's. A server
// derives from it with its own player (which holds a `machine` and a `texture`), opens and
// decodes as its platform does, and is told when a player lets go of its file (a new load, an
// unload, an error) or goes away.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/video/PlayerStateMachine.h"
#include "platform/video/VideoServer.h"

namespace brisklet {

template <class Player>
class PlayerTable : public VideoServer {
public:
    PlayerId createPlayer() override {
        const PlayerId id{++m_lastId};
        m_players[id.value];
        return id;
    }
    void releasePlayer(PlayerId id) override {
        if (Player* p = find(id)) {
            released(id.value, *p);
            m_players.erase(id.value);
        }
    }

    void load(PlayerId id, std::string locator) override {
        apply(id, [&](PlayerStateMachine& m) { m.load(std::move(locator)); });
    }
    void unload(PlayerId id) override {
        apply(id, [](PlayerStateMachine& m) { m.unload(); });
    }
    void play(PlayerId id) override {
        apply(id, [](PlayerStateMachine& m) { m.play(); });
    }
    void pause(PlayerId id) override {
        apply(id, [](PlayerStateMachine& m) { m.pause(); });
    }
    void stop(PlayerId id) override {
        apply(id, [](PlayerStateMachine& m) { m.stop(); });
    }
    void seek(PlayerId id, int ms) override {
        apply(id, [ms](PlayerStateMachine& m) { m.seek(ms); });
    }

    VideoState state(PlayerId id) const override {
        const Player* p = find(id);
        return p ? p->machine.state() : VideoState::NotReady;
    }
    int durationMs(PlayerId id) const override {
        const Player* p = find(id);
        return p ? p->machine.durationMs() : 0;
    }
    int positionMs(PlayerId id) const override {
        const Player* p = find(id);
        return p ? p->machine.positionMs() : 0;
    }
    const std::string& loadedLocator(PlayerId id) const override {
        static const std::string none;
        const Player* p = find(id);
        return p ? p->machine.locator() : none;
    }
    TexturePtr picture(PlayerId id) const override {
        const Player* p = find(id);
        return p ? p->texture : nullptr;
    }
    const std::vector<PlayerId>& endedPlayers() const override { return m_ended; }

protected:
    // A file is open only in these states: a load (also the one that playing a stopped player
    // makes), an unload and an error drop it.
    static bool holdsFile(const PlayerStateMachine& m) {
        return m.state() != VideoState::NotReady && m.state() != VideoState::Error;
    }
    virtual void letGo(std::uint64_t id, Player& player) = 0;  // its file, whatever holds it
    virtual void released(std::uint64_t id, Player& player) { letGo(id, player); }

    Player* find(PlayerId id) { return findHandle(m_players, id); }
    const Player* find(PlayerId id) const { return findHandle(m_players, id); }

    std::map<std::uint64_t, Player> m_players;  // pumped in creation order
    std::vector<PlayerId> m_ended;              // during the last pump

private:
    template <class Operation>
    void apply(PlayerId id, Operation operation) {
        Player* p = find(id);
        if (!p) return;
        operation(p->machine);
        if (!holdsFile(p->machine)) letGo(id.value, *p);
    }

    std::uint64_t m_lastId = 0;
};

}  // namespace brisklet
