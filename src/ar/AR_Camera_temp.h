#pragma once
// The target lesson controller, one per media surface. Its tracking signal is its surface's
// renderer enabled flag (the found/lost handler switches it), and, with several pages in view
// (an open book's spread), whether its page is the one nearest the middle of the view: only
// that one counts as in view. When the page comes into view it opens a copy of the lesson panel
// and binds the scene's shared video player (a video page) or the audio overlay's source (an
// audio page) to its media, resuming where the page was last left; when the page leaves the view
// it pauses, remembers the position in memory, releases the player and closes the panel copy.
// The player lock freezes it, and a hidden `ARCamera` (a panel covers the view) keeps a leaving
// page playing and keeps a page that comes into view from taking the players: the panel on
// screen goes on with its own page.
//
// The steps run in a fixed order against the engine's frame: routines run inline up to their
// first wait, so opening a video page has already unloaded the player by the time the frame
// hook marks the video overlay loaded again.

#include <string>

#include "media/AudioRoot.h"
#include "media/VideoRoot.h"
#include "platform/base/Texture.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class ARViewCamera;

class AR_Camera_temp : public ComponentOf<AR_Camera_temp> {
public:
    static constexpr std::string_view kTypeName = "AR_Camera_temp";
    static constexpr double kInitialStopSeconds = 2.0;

    Ref<VideoPlayer> scrMedia;
    std::string VideoName;   // relative to DataRoot: folder/target.mp4
    std::string LessonName;  // folder/target.json; empty or "x": the page has no lesson
    Ref<ScreenObject> FakeLessonUIRoot;
    Ref<ScreenObject> LessonUIRoot;
    Ref<ScreenObject> ARCamera;
    bool initialStop = false;
    float initialTime = 0;
    float MyTimeLine = 0;  // ms of video, or seconds of audio; 0 = from the start
    Ref<ARViewCamera> MyARview;
    bool isVideo = false;
    Ref<AudioRoot> MyAudio;
    Ref<VideoRoot> MyVideo;
    Ref<AudioSource> source;
    bool isSet = false;
    std::string DataPackage;
    TexturePtr AudioHint;
    bool isLoadVideo = false;

    void onCreate() override;
    void onFrame() override;
    void fields(Fields& f) override;

    // Called by the dataset loader once per target it takes up.
    void DoSet(std::string nowName, bool videoSet);
    void setLessonVideo();
    void setLessonAudio();

private:
    enum class View { Out, In };

    void videoFrame(View view);
    void audioFrame(View view);
    void rememberVideoPosition(VideoPlayer& player);
    void rememberAudioPosition(AudioSource& shared);
    void openPanel();
    void showAsCurrent();  // the overlay follows this surface from now on
    void closePanel();
    bool pageInView() const;
    bool playerLocked() const;
    bool cameraShown() const;
    bool panelShown() const;
    std::string videoLocator() const;
    void debugLine(std::string_view line);

    Routine setUp();
    Routine loadSound(std::string nowName);
    Routine resumeVideo();
    Routine resumeAudio();
};

}  // namespace brisklet
