/*
 * Forwards a scene component's video calls to one player on the engine's video server. Until
 * takePlayer succeeds, m_locator keeps the requested file and the queries answer with defaults;
 * from then on the server holds the locator and answers them. load and play may take the player,
 * while unload, pause, stop and seek act on one already held. tellEnd and showPicture report the
 * end and pass the picture on to the scene.
 */
#include "platform/nodes/VideoPlayer.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/MediaNodes.h"

namespace brisklet {

// The player, server and nodes fields stay at their defaults, so the copy takes a player of its
// own and two components never release the same one.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : ComponentOf<VideoPlayer>(other),
      outputSurfaces(other.outputSurfaces),
      endListeners(other.endListeners),
      m_locator(other.loadedLocator()) {}

VideoPlayer::~VideoPlayer() {
    // The lock fails when no player was ever taken and when the video nodes are already gone;
    // release is skipped in both cases.
    if (auto nodes = m_nodes.lock()) nodes->release(m_player);
}

bool VideoPlayer::initialised() const { return hasEngine() && alive(); }

VideoServer* VideoPlayer::server() const { return m_player ? m_server : nullptr; }

bool VideoPlayer::takePlayer() {
    if (m_player) return true;
    if (!initialised()) return false;
    VideoNodes& nodes = engine().require<VideoNodes>();
    m_nodes = nodes.weak_from_this();
    m_server = &nodes.server();
    // The exchange empties m_locator, since loadedLocator asks the server from here on.
    m_player = nodes.attach(*this);
    // What was given before is the player's last file, opened when asked for again.
    if (!m_locator.empty()) m_server->load(m_player, std::exchange(m_locator, {}));
    return true;
}

VideoState VideoPlayer::state() const {
    return server() ? m_server->state(m_player) : VideoState::NotReady;
}

int VideoPlayer::durationMs() const { return server() ? m_server->durationMs(m_player) : 0; }

int VideoPlayer::positionMs() const { return server() ? m_server->positionMs(m_player) : 0; }

const std::string& VideoPlayer::loadedLocator() const {
    return server() ? m_server->loadedLocator(m_player) : m_locator;
}

TexturePtr VideoPlayer::texture() const { return server() ? m_server->picture(m_player) : nullptr; }

void VideoPlayer::load(std::string locator) {
    if (takePlayer())
        m_server->load(m_player, std::move(locator));
    else
        m_locator = std::move(locator);
}

void VideoPlayer::unload() {
    if (server() && initialised()) m_server->unload(m_player);
}

Result<> VideoPlayer::play() {
    if (!takePlayer()) return Error{"the video player is not in a live scene"};
    m_server->play(m_player);
    return {};
}

void VideoPlayer::pause() {
    if (server() && initialised()) m_server->pause(m_player);
}

void VideoPlayer::stop() {
    if (server() && initialised()) m_server->stop(m_player);
}

void VideoPlayer::seek(int ms) {
    if (server() && initialised()) m_server->seek(m_player, ms);
}

void VideoPlayer::tellEnd() {
    auto listeners = endListeners;  // a listener may change the list
    for (auto& l : listeners) l.fire(*this);
}

void VideoPlayer::showPicture() {
    if (!server()) return;
    ScreenObject* surface = outputSurfaces.empty() ? nullptr : outputSurfaces.front().get();
    const bool drawn = surface && surface->shownInHierarchy();  // decode only what is drawn
    // Told before the early return below, so a hidden or missing surface also stops the decoding.
    m_server->setPictureWanted(m_player, drawn ? PictureWanted::Yes : PictureWanted::No);
    const VideoState s = state();
    // Returning here leaves the surface with whatever texture it had.
    if (!drawn || s == VideoState::NotReady || s == VideoState::Error) return;
    if (auto* r = surface->getComponent<Renderer>()) r->mainTexture = texture();
    if (auto* raw = surface->getComponent<RawImage>()) raw->texture = texture();
}

void VideoPlayer::fields(Fields& f) {
    f.value("state", videoStateName(state()));
    f.value("locator", loadedLocator());
    f.value("positionMs", positionMs());
    f.value("durationMs", durationMs());
    f.refs("outputSurfaces", outputSurfaces);
    for (std::size_t i = 0; i < endListeners.size(); ++i)
        f.binding("endListener" + std::to_string(i), endListeners[i]);
}

}  // namespace brisklet
