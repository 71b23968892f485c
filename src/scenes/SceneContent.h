#pragma once
// Where the scene builders read their content files: the engine's storage, the asset root.

#include "app/Config.h"
#include "content/ContentFile.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Storage.h"

namespace brisklet {

inline ContentSource sceneContent(Engine& engine) {
    return {engine.require<Storage>(), engine.log(), engine.require<Config>().roots.assetRoot};
}

}  // namespace brisklet
