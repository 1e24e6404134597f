#include "platform/input/CloseOnBack.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

namespace engine {

namespace {
bool Open(const CloseOnBack& c) { return !c.isOpen || c.isOpen(); }
}  // namespace

void CloseOnBack::Update() {
  if (!engine::Input::BackWaiting() || !Open(*this)) return;
  // Only the topmost open one takes the press (rare: the walk happens only then).
  const CloseOnBack* top = nullptr;
  gameObject()->scene()->ForEach([&top](engine::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<CloseOnBack>(); c && c->enabled && Open(*c)) top = c;
  });
  if (top == this && engine::Input::TakeBack() && close) close();
}

}  // namespace engine
