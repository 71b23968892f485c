#include "platform/video/DesktopVideoServer.h"

#include "platform/log/Log.h"
#include "platform/video/VideoLocator.h"

namespace brisklet {

namespace {

// A file is open only in these states: a load (also the one that playing a stopped player
// makes), an unload and an error drop it.
bool holdsFile(VideoState s) { return s != VideoState::NotReady && s != VideoState::Error; }

}  // namespace

DesktopVideoServer::DesktopVideoServer(Log& log, std::string assetRoot)
    : m_log(log), m_assetRoot(std::move(assetRoot)) {}

DesktopVideoServer::~DesktopVideoServer() = default;

PlayerId DesktopVideoServer::createPlayer() {
    const PlayerId id{++m_lastId};
    m_players[id.value];
    return id;
}

void DesktopVideoServer::releasePlayer(PlayerId id) { m_players.erase(id.value); }

DesktopVideoServer::Player* DesktopVideoServer::find(PlayerId id) {
    return findHandle(m_players, id);
}

const DesktopVideoServer::Player* DesktopVideoServer::find(PlayerId id) const {
    return findHandle(m_players, id);
}

template <class Operation>
void DesktopVideoServer::apply(PlayerId id, Operation operation) {
    Player* p = find(id);
    if (!p) return;
    operation(p->machine);
    if (!holdsFile(p->machine.state())) p->decoder.reset();
}

void DesktopVideoServer::load(PlayerId id, std::string locator) {
    apply(id, [&](PlayerStateMachine& m) { m.load(std::move(locator)); });
}
void DesktopVideoServer::unload(PlayerId id) {
    apply(id, [](PlayerStateMachine& m) { m.unload(); });
}
void DesktopVideoServer::play(PlayerId id) {
    apply(id, [](PlayerStateMachine& m) { m.play(); });
}
void DesktopVideoServer::pause(PlayerId id) {
    apply(id, [](PlayerStateMachine& m) { m.pause(); });
}
void DesktopVideoServer::stop(PlayerId id) {
    apply(id, [](PlayerStateMachine& m) { m.stop(); });
}
void DesktopVideoServer::seek(PlayerId id, int ms) {
    apply(id, [ms](PlayerStateMachine& m) { m.seek(ms); });
}

VideoState DesktopVideoServer::state(PlayerId id) const {
    const Player* p = find(id);
    return p ? p->machine.state() : VideoState::NotReady;
}

int DesktopVideoServer::durationMs(PlayerId id) const {
    const Player* p = find(id);
    return p ? p->machine.durationMs() : 0;
}

int DesktopVideoServer::positionMs(PlayerId id) const {
    const Player* p = find(id);
    return p ? p->machine.positionMs() : 0;
}

const std::string& DesktopVideoServer::loadedLocator(PlayerId id) const {
    static const std::string none;
    const Player* p = find(id);
    return p ? p->machine.locator() : none;
}

TexturePtr DesktopVideoServer::picture(PlayerId id) const {
    const Player* p = find(id);
    return p ? p->texture : nullptr;
}

void DesktopVideoServer::setPictureWanted(PlayerId id, PictureWanted wanted) {
    Player* p = find(id);
    if (p && wanted == PictureWanted::Yes && p->decoder) decode(*p);
}

void DesktopVideoServer::pump(double deltaSeconds) {
    m_ended.clear();
    for (auto& [id, player] : m_players) {
        if (player.machine.openPending())
            open(player);
        else if (player.machine.advance(deltaSeconds))
            m_ended.push_back(PlayerId{id});
    }
}

void DesktopVideoServer::open(Player& player) {
    const std::string& locator = player.machine.locator();
    auto decoder = std::make_unique<VideoDecoder>();
    // Bare names are videos packaged with the app.
    Result<> opened = [&]() -> Result<> {
        TRY(const auto path, resolveVideoLocator(locator, m_assetRoot));
        return decoder->open(path.string());
    }();
    if (!opened) {
        m_log.error("VideoPlayer: cannot open '" + locator + "': " + opened.error());
        player.machine.failed();
        return;
    }
    player.machine.opened(decoder->durationMs());
    player.decoder = std::move(decoder);
    if (!player.texture) player.texture = std::make_shared<Texture>();
    player.texture->name = locator;
}

void DesktopVideoServer::decode(Player& player) {
    Result<Decoded> decoded = player.decoder->decodeAt(player.machine.pictureMs(), *player.texture);
    if (decoded) return;
    m_log.error("VideoPlayer: '" + player.machine.locator() +
                "' broke while playing: " + decoded.error());
    player.decoder.reset();
    player.machine.failed();
}

}  // namespace brisklet
