/*
 * Start creates the consent flow and listens for its result, which then starts the routine that
 * loads the main scene.
 */
#include "shell/ContextScreenManager.h"

#include "platform/core/Engine.h"

namespace OV {
void ContextScreenManager::Start() {
  gdpr_ = std::make_unique<GDPR>();
  // The listener goes in before the flow starts, so that even an immediate answer reaches it.
  gdpr_->OnGDPRStatusUpdateCB.AddListener([this] { OnGDPRStatusUpdate(); });
  gdpr_->TriggerGDPR();
}

void ContextScreenManager::OnGDPRStatusUpdate() {
  TriggerATT();
  StartRoutine(LoadNextScene());
}

void ContextScreenManager::TriggerATT() { logger.Log("Not IOS platform"); }

engine::Routine ContextScreenManager::LoadNextScene() {
  engine::Engine::Get().LoadScene("main");
  co_await engine::NextFrame{};
}

}  // namespace OV
