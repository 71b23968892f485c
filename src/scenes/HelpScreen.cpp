// The help screen of the top menu: how the app is used, the help video and the home page.

#include "scenes/ShellScreens.h"
#include "scenes/UiKit.h"
#include "shell/HelpCtrl.h"

namespace brisklet {

namespace {

using namespace ui;

constexpr const char* kHelpVideo = "help.mp4";  // packaged with the app
constexpr const char* kHowTo =
    "1. Log in with your Quillmere account.\n"
    "2. Choose your book and download its lessons.\n"
    "3. Point the camera at a page of your book: its video plays over the page.\n"
    "4. Tap the lock to keep the player on screen while you look away.";

void addVideoScreen(ScreenObject& helpRoot, HelpCtrl& help) {
    ScreenObject* videoRoot = panel(helpRoot, "VideoRoot", {0, 0}, {0, 0}, Color::black());
    videoRoot->stretchToParent();
    ScreenObject* screen = node(*videoRoot, "Screen", {0, 200}, {1000, 562});
    screen->addComponent<RawImage>();
    auto* player = screen->addComponent<VideoPlayer>();
    player->outputSurfaces.emplace_back(screen);
    button(*videoRoot, "Play", "Play", {-330, -300}, {300, 110},
           bindOp(&help, "HelpCtrl.PlayVideo", &HelpCtrl::PlayVideo));
    button(*videoRoot, "Pause", "Pause", {0, -300}, {300, 110},
           bindOp(&help, "HelpCtrl.PauseVideo", &HelpCtrl::PauseVideo));
    button(*videoRoot, "Close", "Close", {330, -300}, {300, 110},
           bindOp(&help, "HelpCtrl.CloseVideo", &HelpCtrl::CloseVideo));
    videoRoot->hide();
    help.VideoRoot = videoRoot;
    help.scrMedia = player;
    help.VideoName = kHelpVideo;
}

}  // namespace

HelpCtrl& addHelpScreen(ScreenObject& canvas) {
    ScreenObject* holder = fill(canvas, "Help");
    auto* help = holder->addComponent<HelpCtrl>();
    ScreenObject* helpRoot = panel(*holder, "HelpRoot", {0, 0}, {0, 0}, style::kBackground);
    helpRoot->stretchToParent();
    label(*helpRoot, "Title", "How Brisklet AR works", {0, 780}, {960, 110}, style::kTitleSize,
          style::kAccent);
    label(*helpRoot, "Steps", kHowTo, {0, 300}, {940, 700}, style::kBodySize, style::kText,
          TextAlign::UpperLeft);
    button(*helpRoot, "Video", "Watch the help video", {0, -320}, {800, 110},
           bindOp(help, "HelpCtrl.OpenVideo", &HelpCtrl::OpenVideo));
    button(*helpRoot, "Web", "Visit our home page", {0, -470}, {800, 110},
           bindOp(help, "HelpCtrl.GoWeb", &HelpCtrl::GoWeb));
    button(*helpRoot, "Close", "Close", {0, -700}, {420, 100},
           bindOp(help, "HelpCtrl.CloseUI", &HelpCtrl::CloseUI), style::kBackground,
           style::kAccent);
    addVideoScreen(*helpRoot, *help);
    helpRoot->hide();
    help->HelpRoot = helpRoot;
    return *help;
}

}  // namespace brisklet
