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

#include "platform/video/PlayerTable.h"
#include "platform/video/VideoDecoder.h"

namespace brisklet {

class Log;

struct DesktopVideoPlayer {
    PlayerStateMachine machine;
    std::unique_ptr<VideoDecoder> decoder;  // while a file is open
    TexturePtr texture;
};

class DesktopVideoServer final : public PlayerTable<DesktopVideoPlayer> {
public:
    DesktopVideoServer(Log& log, std::string assetRoot);
    ~DesktopVideoServer() override;

    void setPictureWanted(PlayerId id, PictureWanted wanted) override;
    void pump(double deltaSeconds) override;

private:
    using Player = DesktopVideoPlayer;

    void letGo(std::uint64_t, Player& player) override { player.decoder.reset(); }
    void open(Player& player);
    void decode(Player& player);

    Log& m_log;
    std::string m_assetRoot;
};

}  // namespace brisklet
