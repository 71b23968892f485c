#pragma once
// One video player's states and rules (the table in VideoServer.h), for any implementation of
// the server: it knows no decoding. It asks for its file to be opened (openPending); the server
// opens it when it can and says how that went (opened, failed), then advances it every pump.

#include <string>

#include "platform/video/VideoServer.h"

namespace brisklet {

class PlayerStateMachine {
public:
    // What the player reports
    VideoState state() const { return m_state; }
    int durationMs() const;  // 0 unless ready, end, playing, paused, stopped
    int positionMs() const;  // 0 unless end, playing or paused
    int pictureMs() const;   // where the picture is taken from, in every state
    const std::string& locator() const { return m_locator; }  // as given to the last load

    // Operations
    void load(std::string locator);  // drops the file: not-ready until it is opened
    void unload();                   // not-ready, nothing to open
    void play();
    void pause();
    void stop();
    void seek(int ms);

    // The server's side
    bool openPending() const { return m_openPending; }  // the file waits to be opened
    void opened(int durationMs);                        // ready, or playing if play came first
    void failed();                                      // cannot be opened or decoded: error
    bool advance(double deltaSeconds);                  // true when it reached its end now

private:
    void reload(bool playWhenReady);

    VideoState m_state = VideoState::NotReady;
    std::string m_locator;
    bool m_openPending = false;
    bool m_playWhenReady = false;
    double m_positionMs = 0;
    int m_durationMs = 0;
};

}  // namespace brisklet
