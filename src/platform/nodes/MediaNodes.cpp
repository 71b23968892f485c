/*
 * Connects media components with the players and sources that the servers run for them. attach()
 * records a node and creates its handle; pump() forgets dead nodes and passes state between the
 * live ones and the server; the handle itself goes back through release(). Entries are Refs, which
 * turn null when their component is gone, and the clean-up depends on that.
 */
#include "platform/nodes/MediaNodes.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

// --- video ---

PlayerId VideoNodes::attach(VideoPlayer& node) {
    m_nodes.emplace_back(&node);
    return m_server->createPlayer();
}

void VideoNodes::release(PlayerId player) { m_server->releasePlayer(player); }

void VideoNodes::pump(double) {
    std::erase_if(m_nodes, [](const Ref<VideoPlayer>& n) { return !n; });
    const std::vector<PlayerId>& ended = m_server->endedPlayers();
    const auto nodes = m_nodes;  // an end listener may make players
    for (const Ref<VideoPlayer>& ref : nodes) {
        VideoPlayer* node = ref.get();
        // A listener called earlier in this loop may have destroyed the node. Players made by a
        // listener join m_nodes, not the copy, and get their first turn at the next pump.
        if (!node) continue;
        if (std::find(ended.begin(), ended.end(), node->player()) != ended.end()) node->tellEnd();
        node->showPicture();
    }
}

VideoNodes& addVideoServer(Engine& engine, std::shared_ptr<VideoServer> server) {
    // The nodes take their share of the server first, because the next line moves the pointer
    // away. Services are added in pump order.
    auto nodes = std::make_shared<VideoNodes>(server);
    engine.addService<VideoServer>(std::move(server));
    return *engine.addService(std::move(nodes));
}

// --- audio ---

namespace {

Audible audibleNow(const AudioSource& node) {
    // Sound plays only while the source's object is shown, as it is drawn.
    return node.activeAndEnabled() ? Audible::Yes : Audible::No;
}

}  // namespace

SourceId AudioNodes::attach(AudioSource& node) {
    m_nodes.emplace_back(&node);
    const SourceId source = m_server->createSource();
    // Set at once, so that a source on a hidden object does not wait for the next pump to be
    // silenced.
    m_server->setAudible(source, audibleNow(node));
    return source;
}

void AudioNodes::release(SourceId source) { m_server->releaseSource(source); }

ClipId AudioNodes::decodeClip(Component& holder, std::span<const std::uint8_t> bytes,
                              std::string_view locator, ClipSpace space, ClipLoading loading) {
    const ClipId clip = m_server->decodeClip(bytes, locator, space, loading);
    // Each decode adds its own entry: a holder that decodes two clips has two, and both are
    // released once it is gone.
    m_held.emplace_back(&holder, clip);
    return clip;
}

void AudioNodes::pump(double) {
    std::erase_if(m_nodes, [](const Ref<AudioSource>& n) { return !n; });
    // Needs no null test, as the line above has just removed the dead nodes.
    for (const Ref<AudioSource>& node : m_nodes)
        m_server->setAudible(node->source(), audibleNow(*node));
    // The predicate runs once per entry, so releasing the clip inside it happens once for each
    // decode.
    std::erase_if(m_held, [this](const auto& held) {
        if (held.first) return false;
        m_server->releaseClip(held.second);
        return true;
    });
}

AudioNodes& addAudioServer(Engine& engine, std::shared_ptr<AudioServer> server) {
    auto nodes = std::make_shared<AudioNodes>(server);
    engine.addService<AudioServer>(std::move(server));
    return *engine.addService(std::move(nodes));
}

}  // namespace brisklet
