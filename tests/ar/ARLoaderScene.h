#pragma once
// The parts of the AR scene that tracking reaches, for tests of the dataset loader: the AR camera
// object, the video and audio target roots, the media surface template (Templates/ARMovie, with
// its Renderer, AudioSource and AR_Camera_temp) and the loader on DataSetLoader, added to the
// engine in that order.

#include "ar/AR_Camera_temp.h"
#include "ar/DynamicDataSetLoader.h"
#include "platform/engine/Engine.h"
#include "platform/nodes/AudioSource.h"

namespace brisklet::test {

struct ARLoaderScene {
    ScreenObject* arCamera = nullptr;
    ScreenObject* videoTargets = nullptr;
    ScreenObject* audioTargets = nullptr;
    ScreenObject* movie = nullptr;
    DynamicDataSetLoader* loader = nullptr;
};

inline ARLoaderScene buildARLoaderScene(Engine& e) {
    ARLoaderScene s;
    s.arCamera = e.addRoot(ScreenObject::create("ARCamera"));
    s.videoTargets = e.addRoot(ScreenObject::create("VideoTargets"));
    s.audioTargets = e.addRoot(ScreenObject::create("AudioTargets"));
    auto templates = ScreenObject::create("Templates");
    templates->hide();  // the template never runs; the loader's copies do
    auto movie = templates->addChild(ScreenObject::create("ARMovie"));
    movie->addComponent<Renderer>();
    movie->addComponent<AudioSource>();
    movie->addComponent<AR_Camera_temp>()->ARCamera = s.arCamera;
    s.movie = movie.get();
    e.addRoot(templates);
    auto loaderObject = ScreenObject::create("DataSetLoader");
    s.loader = loaderObject->addComponent<DynamicDataSetLoader>();
    s.loader->ARCamera = s.arCamera;
    s.loader->VideoTargetRoot = s.videoTargets;
    s.loader->AudioTargetRoot = s.audioTargets;
    s.loader->ARMovie = s.movie;
    e.addRoot(loaderObject);
    return s;
}

}  // namespace brisklet::test
