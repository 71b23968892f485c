#pragma once
// The video player component: plays one file into a texture, driven by the frame clock.
//
// States: not-ready (nothing loaded, or a file loading), ready, end, playing, paused, stopped,
// error. Loading is never instant: `load` leaves the player not-ready, and the video service
// opens the file at the start of a later frame (ready, or error with a log line). While
// playing, the position advances by each frame's delta; at the duration the player ends and
// tells its end listeners. What each state reports:
//
//   state      duration  position   play                         pause  seek
//   not-ready  0         0          load the last file, then play  -      -
//   ready      d         0          start from 0                  -      yes
//   end        d         d          start from 0                  -      -
//   playing    d         p          -                             yes    yes
//   paused     d         p          resume                        -      yes
//   stopped    d         0          load the same file again      -      -
//   error      0         0          -                             -      -
//
// Pause, unload and seek do nothing before the player is initialised (in a live scene); play
// then raises VideoPlayError. The picture of the current position is decoded, only while the
// first output surface is shown, into the texture that surface's renderer or raw image shows.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Service.h"
#include "platform/base/Texture.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Component.h"

namespace brisklet {

class Log;
class VideoDecoder;

enum class VideoState { NotReady, Ready, End, Playing, Paused, Stopped, Error };
std::string_view videoStateName(VideoState s);  // "notReady", "ready", "end", ...

struct VideoPlayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class VideoPlayer : public ComponentOf<VideoPlayer> {
public:
    static constexpr std::string_view kTypeName = "VideoPlayer";

    VideoPlayer();
    VideoPlayer(const VideoPlayer& other);  // a copy has the locator, not the open file
    ~VideoPlayer() override;

    // Operations
    VideoState state() const { return m_state; }
    int durationMs() const;          // 0 unless ready, end, playing, paused, stopped
    int positionMs() const;          // 0 unless end, playing or paused
    void load(std::string locator);  // "file://" + path, or a packaged video's name
    const std::string& loadedLocator() const { return m_locator; }  // as given to the last load
    void unload();                                                  // drops the file: not-ready
    void play();                                                    // may raise VideoPlayError
    void pause();                                                   // only while playing
    void stop();                                                    // pauses, rewinds: stopped
    void seek(int ms);         // only when ready, playing or paused
    bool initialised() const;  // in a live scene

    std::vector<Ref<ScreenObject>> outputSurfaces;    // the first one shows the picture
    std::vector<Binding> endListeners;                // told when the video reaches its end
    TexturePtr texture() const { return m_texture; }  // the decoded picture

    // Called by the video service once per frame.
    void advance(double deltaSeconds, Log& log, const std::string& assetRoot);

    void fields(Fields& f) override;

private:
    void reload(bool playWhenReady);
    void open(Log& log, const std::string& assetRoot);
    void showPicture(Log& log);
    void ensureRegistered();

    VideoState m_state = VideoState::NotReady;
    std::string m_locator;
    bool m_openPending = false;
    bool m_playWhenReady = false;
    double m_positionMs = 0;
    int m_durationMs = 0;
    std::unique_ptr<VideoDecoder> m_decoder;
    TexturePtr m_texture;
    bool m_registered = false;
};

// Pumps every live video player once per frame (phase 1), and resolves names of the videos
// packaged with the app against the asset root.
class VideoService : public FrameService {
public:
    VideoService(Log& log, std::string assetRoot) : m_log(log), m_assetRoot(std::move(assetRoot)) {}
    void add(VideoPlayer& player);  // players add themselves on their first use
    void pump(double deltaSeconds) override;
    const std::string& assetRoot() const { return m_assetRoot; }

private:
    Log& m_log;
    std::string m_assetRoot;
    std::vector<Ref<VideoPlayer>> m_players;
};

}  // namespace brisklet
