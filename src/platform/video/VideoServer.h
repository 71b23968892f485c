#pragma once
// The video server: plays files into pictures, one player per handle, driven by the frame
// clock. It knows no scene: the video player node (platform/nodes/VideoPlayer.h) holds a
// handle, says whether its picture is drawn and shows the picture on its surface.
//
// States: not-ready (nothing loaded, or a file loading), ready, end, playing, paused, stopped,
// error. Loading is never instant: `load` leaves the player not-ready, and the server opens the
// file in a later pump (ready, or error with a log line). While playing, the position advances
// by each pump's delta; at the duration the player ends. What each state reports:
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
// Stop works in ready, playing, paused and end. An operation on a handle the server does not
// know (never given, or released) does nothing and reads as a player that holds nothing.
// Nothing here blocks: an implementation opens and decodes as its platform allows (the desktop
// one with FFmpeg, in the pump), and the player stays not-ready until the file is ready.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Service.h"
#include "platform/base/Texture.h"

namespace brisklet {

using PlayerId = Handle<struct PlayerTag>;

enum class VideoState { NotReady, Ready, End, Playing, Paused, Stopped, Error };
enum class PictureWanted { No, Yes };
std::string_view videoStateName(VideoState s);  // "notReady", "ready", "end", ...

class VideoServer : public FrameService {
public:
    // Players
    virtual PlayerId createPlayer() = 0;          // a new player, not-ready, holding nothing
    virtual void releasePlayer(PlayerId id) = 0;  // drops it and its file

    // Operations (the table above)
    virtual void load(PlayerId id,
                      std::string locator) = 0;  // "file://" + path, or a packaged name
    virtual void unload(PlayerId id) = 0;        // drops the file: not-ready
    virtual void play(PlayerId id) = 0;
    virtual void pause(PlayerId id) = 0;         // only while playing
    virtual void stop(PlayerId id) = 0;          // rewinds: stopped
    virtual void seek(PlayerId id, int ms) = 0;  // only when ready, playing or paused

    // What a player reports
    virtual VideoState state(PlayerId id) const = 0;
    virtual int durationMs(PlayerId id) const = 0;  // 0 unless ready, end, playing, paused, stopped
    virtual int positionMs(PlayerId id) const = 0;  // 0 unless end, playing or paused
    virtual const std::string& loadedLocator(PlayerId id) const = 0;  // as given to the last load

    // Pictures: decoded only for the players whose picture is drawn. Wanting it brings the
    // picture to the player's position at once (a picture that cannot be decoded puts the player
    // in error, with a log line); a player not wanted is left as it was.
    virtual void setPictureWanted(PlayerId id, PictureWanted wanted) = 0;
    // The player's picture: one texture from its first opened file on, its pixels following the
    // position while wanted; nullptr before any file opened.
    virtual TexturePtr picture(PlayerId id) const = 0;

    // The players that reached their end during the last pump.
    virtual const std::vector<PlayerId>& endedPlayers() const = 0;
};

}  // namespace brisklet
