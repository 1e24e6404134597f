#include "scenes/Scenes.h"

#include "platform/core/Engine.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene("first", BuildFirstScene);
  engine.RegisterScene("main", BuildMainScene);
}

}  // namespace scenes
