#pragma once
// The media nodes' per-frame work, each pumped right after its server: the video nodes tell
// end listeners and show pictures after the video server has advanced its players; the audio
// nodes say which sources are heard (their objects shown) after the audio server has advanced
// its sources. A node takes its handle through them and gives it back when it is freed; a clip
// decoded for a component is kept while that component lives.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioServer.h"
#include "platform/base/Service.h"
#include "platform/engine/Ref.h"
#include "platform/video/VideoServer.h"

namespace brisklet {

class AudioSource;
class Component;
class Engine;
class VideoPlayer;

class VideoNodes : public FrameService, public std::enable_shared_from_this<VideoNodes> {
public:
    explicit VideoNodes(std::shared_ptr<VideoServer> server) : m_server(std::move(server)) {}
    VideoServer& server() const { return *m_server; }

    PlayerId attach(VideoPlayer& node);  // a new player for the node, pumped from now on
    void release(PlayerId player);       // the node's, when it is freed
    void pump(double deltaSeconds) override;

private:
    std::shared_ptr<VideoServer> m_server;  // outlives the nodes' players
    std::vector<Ref<VideoPlayer>> m_nodes;  // in the order they took their players
};

class AudioNodes : public FrameService, public std::enable_shared_from_this<AudioNodes> {
public:
    explicit AudioNodes(std::shared_ptr<AudioServer> server) : m_server(std::move(server)) {}
    AudioServer& server() const { return *m_server; }

    SourceId attach(AudioSource& node);  // a new source for the node, heard while it is shown
    void release(SourceId source);       // the node's, when it is freed
    // A clip decoded from fetched bytes (AudioServer::decodeClip), kept while `holder` lives.
    ClipId decodeClip(Component& holder, std::span<const std::uint8_t> bytes,
                      std::string_view locator, ClipSpace space, ClipLoading loading);
    void pump(double deltaSeconds) override;

private:
    std::shared_ptr<AudioServer> m_server;
    std::vector<Ref<AudioSource>> m_nodes;
    std::vector<std::pair<Ref<Component>, ClipId>> m_held;
};

// Adds a server under its interface type and its nodes right after it, so they are pumped in
// that order; App chooses the implementations.
VideoNodes& addVideoServer(Engine& engine, std::shared_ptr<VideoServer> server);
AudioNodes& addAudioServer(Engine& engine, std::shared_ptr<AudioServer> server);

}  // namespace brisklet
