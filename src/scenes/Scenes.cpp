#include "scenes/Scenes.h"

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "scenes/ScreenFit.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene("first", BuildFirstScene);
  engine.RegisterScene("main", BuildMainScene);
}

engine::GameObject* BuildCanvas(engine::Scene& scene) {
  engine::GameObject* camera = scene.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();

  // Every piece places itself on the canvas for the view the screen shows, and again
  // whenever the view changes.
  engine::GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<ScreenFit>();
  engine::GameObject* frame = engine::AddPicture(scene, canvas, "Frame", "woodFrame", {})->gameObject();
  AddPlacing(canvas, [canvas, frame](const ScreenPlan& plan) {
    canvas->size = plan.view;
    frame->size = plan.view;
  });
  return canvas;
}

}  // namespace scenes
