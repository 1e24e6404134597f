// The record button, the recordings panel and the mute notice.
#include "scenes/Scenes.h"

namespace scenes {

void BuildRecording(engine::Scene& scene, engine::GameObject* canvas) {
  (void)scene;
  (void)canvas;
}

}  // namespace scenes
