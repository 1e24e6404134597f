/*
 * Checks the platform once, in Start, and deactivates the whole game object on a match.
 */
#include "shell/HideOnPlatform.h"

#include "platform/core/GameObject.h"
#include "shell/Utils.h"

namespace OV {

void HideOnAndroid::Start() {
  if (Utils::IsAndroid()) gameObject()->SetActive(false);
}

void HideOnIOS::Start() {
  if (Utils::IsIPhone()) gameObject()->SetActive(false);
}

}  // namespace OV
