#include "app/ComputerKeys.h"

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "scenes/KeyHints.h"

namespace app {

ComputerKeys::ComputerKeys(int startOctave) : map_(KeyboardMap::ForKeys(OV::AppData::ALL_KEY_NAMES, startOctave)) {}

int ComputerKeys::Press(SDL_Scancode key) {
  const int index = map_.Press(key);
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  if (index >= 0 && index < static_cast<int>(names.size())) scenes::RevealKey(names[static_cast<size_t>(index)]);
  return index;
}

void ComputerKeys::BeforeFrame() {
  // Asked again until a scene with keys takes the marks (the first scene has none, and
  // the main scene may come to lie where it lay).
  const engine::Scene* scene = engine::Engine::Get().activeScene();
  if (map_.octave() != lettersOctave_) {
    letters_ = map_.Letters();
    lettersOctave_ = map_.octave();
  }
  scenes::ShowComputerKeysRange(letters_);
  if (scene && scene == markedScene_ && map_.octave() == markedOctave_) return;
  if (scenes::MarkComputerKeys(map_.Letters()) == 0) return;
  markedScene_ = scene;
  markedOctave_ = map_.octave();
}

}  // namespace app
