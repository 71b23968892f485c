#include "scenes/LessonScenes.h"

namespace brisklet {

// FIXME: the camera hint scene is not built yet.
void registerLessonScenes(Engine&) {}

}  // namespace brisklet
