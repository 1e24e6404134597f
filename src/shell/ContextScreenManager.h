// The first scene's controller: runs the consent flow and, once it is settled (the
// flow settles at most once), loads the main scene. Nothing else loads a scene.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "shell/GDPR.h"
#include "base/Logger.h"

namespace OV {

class ContextScreenManager : public engine::Component {
  SONARIS_COMPONENT(ContextScreenManager)
 public:
  Logger logger{"ContextScreenManager"};

  void Start() override;
  void OnGDPRStatusUpdate();
  void TriggerATT();
  engine::Routine LoadNextScene();

 private:
  std::unique_ptr<GDPR> gdpr_;
};

}  // namespace OV
