// What both drivers do to bring the app up and down: the data directory, the
// preference store, the device's identity, the scenes, and the first scene.
#pragma once

#include <string>

namespace app {

// Opens the data directory (created if missing; empty: the per-user one) and the
// preference store. False, with a message on stderr, when the directory cannot be written.
bool PrepareApp(const std::string& dataDir);
// Starts reading the key voices, registers the scenes and loads the first one.
void LaunchApp();
// Ends the scene (every component's OnDestroy) and closes the store.
void StopApp();

}  // namespace app
