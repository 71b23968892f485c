#pragma once
// The video player component, as a scene sees it: one player of the video server
// (platform/video/VideoServer.h, whose table gives the states and rules), plus the scene's side
// of it. Each frame, right after the server's pump, the video nodes (MediaNodes.h) tell its
// end listeners when the video reached its end and hand the picture to the renderer or raw
// image of its first output surface; the picture is decoded only while that surface is shown.
//
// The player is taken from the server on the first load or play in a live scene. Before that
// (and outside a live scene) pause, unload, seek and stop do nothing, and play fails. A copy
// has the locator, not the open file.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Component.h"
#include "platform/video/VideoServer.h"

namespace brisklet {

class VideoNodes;

class VideoPlayer : public ComponentOf<VideoPlayer> {
public:
    static constexpr std::string_view kTypeName = "VideoPlayer";

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;  // gives its player back

    // Operations
    VideoState state() const;
    int durationMs() const;                    // 0 unless ready, end, playing, paused, stopped
    int positionMs() const;                    // 0 unless end, playing or paused
    void load(std::string locator);            // "file://" + path, or a packaged video's name
    const std::string& loadedLocator() const;  // as given to the last load
    void unload();                             // drops the file: not-ready
    [[nodiscard]] Result<> play();             // fails outside a live scene
    void pause();                              // only while playing
    void stop();                               // pauses, rewinds: stopped
    void seek(int ms);                         // only when ready, playing or paused
    bool initialised() const;                  // in a live scene

    std::vector<Ref<ScreenObject>> outputSurfaces;  // the first one shows the picture
    std::vector<Binding> endListeners;              // told when the video reaches its end
    TexturePtr texture() const;                     // the decoded picture

    // The video nodes' work, once per frame after the server's pump.
    PlayerId player() const { return m_player; }
    void tellEnd();      // fires the end listeners
    void showPicture();  // decodes the picture if it is drawn and hands it to the surface

    void fields(Fields& f) override;

private:
    VideoServer* server() const;  // once it has its player
    bool takePlayer();            // in a live scene: its player, taken on first use

    std::weak_ptr<VideoNodes> m_nodes;  // the engine's, while it lasts
    VideoServer* m_server = nullptr;
    PlayerId m_player;
    std::string m_locator;  // the last one given before it had its player
};

}  // namespace brisklet
