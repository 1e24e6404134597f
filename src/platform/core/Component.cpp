/*
 * Hands a component's routines to the engine, which owns and steps them; with a count of zero,
 * stopping or destroying a component never touches the engine.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

Component::~Component() {
  if (routineCount_ > 0) Engine::Get().StopRoutines(this);
}

std::string Component::ToString() const {
  std::string s = owner_ ? owner_->name : std::string();
  s.append(" (").append(TypeName()).append(")");
  return s;
}

void Component::StartRoutine(Routine routine) {
  RoutineHandle h = routine.Release();
  // An empty routine starts nothing.
  if (!h) return;
  Engine::Get().StartRoutine(this, h);
}

void Component::StopAllRoutines() {
  if (routineCount_ > 0) Engine::Get().StopRoutines(this);
}

}  // namespace engine
