#pragma once
// The desktop video server: files decoded with FFmpeg through the decoding module, on the
// frame thread. A pump opens the files that wait (a bare name is a video packaged with the
// app, under the asset root) and advances the playing players; a picture is decoded when it is
// wanted.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/PlayerStateMachine.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoServer.h"

namespace brisklet {

class Log;

class DesktopVideoServer final : public VideoServer {
public:
    DesktopVideoServer(Log& log, std::string assetRoot);
    ~DesktopVideoServer() override;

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

private:
    struct Player {
        PlayerStateMachine machine;
        std::unique_ptr<VideoDecoder> decoder;  // while a file is open
        TexturePtr texture;
    };

    Player* find(PlayerId id);
    const Player* find(PlayerId id) const;
    template <class Operation>
    void apply(PlayerId id, Operation operation);
    void open(Player& player);
    void decode(Player& player);

    Log& m_log;
    std::string m_assetRoot;
    std::uint64_t m_lastId = 0;
    std::map<std::uint64_t, Player> m_players;  // pumped in creation order
    std::vector<PlayerId> m_ended;
};

}  // namespace brisklet
