#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

Component::~Component() {
  for (auto h : routines_) h.destroy();
}

std::string Component::ToString() const {
  std::string s = owner_ ? owner_->name : std::string();
  s.append(" (").append(TypeName()).append(")");
  return s;
}

void Component::StartRoutine(Routine routine) {
  RoutineHandle h = routine.Release();
  if (!h) return;
  routines_.push_back(h);
  Engine::Get().RunRoutineStep(this, h);
}

void Component::StopAllRoutines() {
  for (auto h : routines_) h.destroy();
  routines_.clear();
}

}  // namespace engine
