// Drawing one whole portrait screen of a typical scene per frame, as the window and screenshots
// do: a background, a title, a column of buttons with captions and icons, an input field, a
// progress bar, a video picture whose pixels change every frame, a time read-out whose text
// changes every frame, and a list of sentence rows in English and Chinese. The goal is well
// under a 33 ms frame. A second case makes every text new each frame (nothing cached), the
// worst a frame can meet.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/render/ScreenSurface.h"

namespace {

using namespace brisklet;

struct Scene {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    ScreenSurface screen{log, {.assetRoot = BRISKLET_SOURCE_DIR "/assets"}};  // packaged icons
    TexturePtr video = std::make_shared<Texture>(640, 360, "video");
    Text* clock = nullptr;
    std::vector<Text*> texts;

    ScreenObject* node(ScreenObject& parent, Vec2 position, Vec2 size) {
        auto o = parent.addChild(ScreenObject::createUI("Node", size));
        o->setAnchoredPosition(position);
        return o.get();
    }
    Image* panel(ScreenObject& parent, Vec2 position, Vec2 size, Color color,
                 std::string icon = {}) {
        auto* image = node(parent, position, size)->addComponent<Image>();
        image->color = color;
        image->icon = std::move(icon);
        return image;
    }
    Text* label(ScreenObject& parent, Vec2 position, Vec2 size, std::string text,
                int fontSize = 40) {
        auto* t = node(parent, position, size)->addComponent<Text>();
        t->text = std::move(text);
        t->fontSize = fontSize;
        texts.push_back(t);
        return t;
    }

    Scene() {
        auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
        canvas->addComponent<Canvas>();
        ScreenObject& c = *engine.addRoot(canvas);
        panel(c, {0, 0}, {1080, 1920}, Color::fromBytes(246, 243, 236));
        label(c, {0, 850}, {1000, 100}, "Unit 3: At the Market", 64);
        const char* icons[] = {"back", "cloud", "map", "help", "camera", "close"};
        for (int i = 0; i < 6; ++i) {
            Image* button =
                panel(c, {-300, 700.0f - i * 110}, {400, 90}, Color::fromBytes(32, 118, 196));
            button->object().addComponent<Button>();
            panel(button->object(), {-160, 0}, {60, 60}, Color::white(), icons[i]);
            label(button->object(), {30, 0}, {300, 90}, "Button " + std::to_string(i))->color =
                Color::white();
        }
        panel(c, {250, 500}, {480, 80}, Color::white())->object().addComponent<InputField>()->text =
            "learner01";
        panel(c, {0, 0}, {900, 30}, Color::fromBytes(220, 220, 220));
        Image* fill = panel(c, {0, 0}, {900, 30}, Color::fromBytes(32, 118, 196));
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillAmount = 0.4f;
        node(c, {0, -280}, {960, 540})->addComponent<RawImage>()->texture = video;
        panel(c, {0, -590}, {960, 60}, Color::fromBytes(0, 0, 0, 150), "play");
        clock = label(c, {380, -590}, {200, 60}, "00:00", 36);
        for (int i = 0; i < 6; ++i) {
            float y = -680.0f - i * 45;
            label(c, {-260, y}, {500, 45}, "Where is the apple, please?", 30);
            label(c, {260, y}, {500, 45}, "请问苹果在哪里？", 30);
        }
    }

    void nextVideoFrame(int frame) {
        for (std::size_t i = 0; i < video->rgba.size(); i += 4)
            video->rgba[i] = std::uint8_t(frame + i);
        video->touch();
        clock->text = "00:" + std::to_string(10 + frame % 50);
    }
};

void BM_TypicalScreen(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.nextVideoFrame(++frame);
        scene.screen.draw(scene.engine);
    }
    state.SetLabel("1080x1920, changing video picture and read-out");
}
BENCHMARK(BM_TypicalScreen)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_TypicalScreenAllTextNew(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.nextVideoFrame(++frame);
        for (Text* t : scene.texts)
            t->text = t->text.substr(0, t->text.find('#')) + "#" + std::to_string(frame);
        scene.screen.draw(scene.engine);
    }
    state.SetLabel("every label rendered anew each frame");
}
BENCHMARK(BM_TypicalScreenAllTextNew)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
