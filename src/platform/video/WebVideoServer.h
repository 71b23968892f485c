#pragma once
// The browser's video server: each player's file is played by a video element of the page
// (platform/web/WebVideo.js), the browser's own decoder, muted as the desktop's pictures are;
// the players' states and positions are the frame clock's (PlayerStateMachine), and the element
// follows them: it plays while the player plays and is moved to the player's position when it
// strays from it. A picture wanted is the element's newest frame, copied into the player's
// texture when it changed. A file opens asynchronously: the player stays not-ready until the
// element knows its duration (or error, with a log line, when the browser cannot play it).

#include <cstdint>
#include <string>

#include "platform/video/PlayerTable.h"

namespace brisklet {

class Log;

struct WebVideoPlayer {
    PlayerStateMachine machine;
    bool opening = false;  // the element is opening the machine's file
    bool open = false;     // the element holds it
    TexturePtr texture;
};

class WebVideoServer final : public PlayerTable<WebVideoPlayer> {
public:
    WebVideoServer(Log& log, std::string assetRoot);
    ~WebVideoServer() override;
    WebVideoServer(const WebVideoServer&) = delete;
    WebVideoServer& operator=(const WebVideoServer&) = delete;

    void setPictureWanted(PlayerId id, PictureWanted wanted) override;
    void pump(double deltaSeconds) override;
    bool busy() const override;  // an element is still opening its file

private:
    using Player = WebVideoPlayer;

    void letGo(std::uint64_t id, Player& player) override;  // closes the element
    void open(std::uint64_t id, Player& player);
    void opened(std::uint64_t id, Player& player);  // how the opening went, once it is known
    void follow(std::uint64_t id, const Player& player);
    void copyPicture(std::uint64_t id, Player& player);

    Log& m_log;
    std::string m_assetRoot;
};

}  // namespace brisklet
