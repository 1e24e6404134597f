// The first scene: for now it only moves on to the instrument.
#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "scenes/Scenes.h"

namespace scenes {
namespace {
class StartupLoader : public engine::Component {
  SONARIS_COMPONENT(StartupLoader)
 public:
  void Start() override { engine::Engine::Get().LoadScene("main"); }
};
}  // namespace

void BuildFirstScene(engine::Scene& scene) {
  engine::GameObject* camera = scene.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();
  engine::GameObject* manager = scene.CreateObject("StartupManager");
  manager->AddComponent<StartupLoader>();
}

}  // namespace scenes
