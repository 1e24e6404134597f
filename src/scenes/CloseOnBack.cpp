#include "scenes/CloseOnBack.h"

#include "platform/input/Input.h"

namespace scenes {

void CloseOnBack::Update() {
  // Only an open one takes the press, so it is left for whatever else is open.
  if (isOpen && close && isOpen() && engine::Input::TakeBack()) close();
}

}  // namespace scenes
