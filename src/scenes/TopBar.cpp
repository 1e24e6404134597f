// The bar above the keyboard.
#include "scenes/Scenes.h"

namespace scenes {

engine::GameObject* BuildTopBar(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard) {
  (void)scene;
  (void)canvas;
  (void)keyboard;
  return nullptr;
}

}  // namespace scenes
