#pragma once
// The browser's video server: each player's file is played by a video element of the page
// (platform/web/WebVideo.js), the browser's own decoder, muted as the desktop's pictures are;
// the players' states and positions are the frame clock's (PlayerStateMachine), and the element
// follows them: it plays while the player plays and is moved to the player's position when it
// strays from it. A picture wanted is the element's newest frame, copied into the player's
// texture when it changed. A file opens asynchronously: the player stays not-ready until the
// element knows its duration (or error, with a log line, when the browser cannot play it).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/video/PlayerStateMachine.h"
#include "platform/video/VideoServer.h"

namespace brisklet {

class Log;

class WebVideoServer final : public VideoServer {
public:
    WebVideoServer(Log& log, std::string assetRoot);
    ~WebVideoServer() override;
    WebVideoServer(const WebVideoServer&) = delete;
    WebVideoServer& operator=(const WebVideoServer&) = delete;

    PlayerId createPlayer() override;
    void releasePlayer(PlayerId id) override;

    void load(PlayerId id, std::string locator) override;
    void unload(PlayerId id) override;
    void play(PlayerId id) override;
    void pause(PlayerId id) override;
    void stop(PlayerId id) override;
    void seek(PlayerId id, int ms) override;

    VideoState state(PlayerId id) const override;
    int durationMs(PlayerId id) const override;
    int positionMs(PlayerId id) const override;
    const std::string& loadedLocator(PlayerId id) const override;

    void setPictureWanted(PlayerId id, PictureWanted wanted) override;
    TexturePtr picture(PlayerId id) const override;
    const std::vector<PlayerId>& endedPlayers() const override { return m_ended; }

    void pump(double deltaSeconds) override;
    bool busy() const override;  // an element is still opening its file

private:
    struct Player {
        PlayerStateMachine machine;
        bool opening = false;  // the element is opening the machine's file
        bool open = false;     // the element holds it
        TexturePtr texture;
    };

    Player* find(PlayerId id);
    const Player* find(PlayerId id) const;
    template <class Operation>
    void apply(PlayerId id, Operation operation);
    void open(std::uint64_t id, Player& player);
    void opened(std::uint64_t id, Player& player);  // how the opening went, once it is known
    void follow(std::uint64_t id, const Player& player);
    void copyPicture(std::uint64_t id, Player& player);

    Log& m_log;
    std::string m_assetRoot;
    std::uint64_t m_lastId = 0;
    std::map<std::uint64_t, Player> m_players;  // pumped in creation order
    std::vector<PlayerId> m_ended;
};

}  // namespace brisklet
