#include "keyboard/PitchController.h"

#include <exception>

#include "base/AppData.h"
#include "keyboard/KeyController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {

const Decimal PitchController::MAX{20, 1};
const Decimal PitchController::MIN{3, 1};
const Decimal PitchController::STEP{5, 2};

void PitchController::Start() {
  UserPrefs& prefs = Utils::userPref();
  if (!prefs.HasKey(AppData::KEY_PITCH_INDEX)) {
    AppData::CURRENT_PITCH = Decimal(1, 0);
    prefs.SetDecimal(AppData::KEY_PITCH_INDEX, AppData::CURRENT_PITCH);
  } else if (const float stored = prefs.GetFloat(AppData::KEY_PITCH_INDEX, 1.0f);
             stored < MIN.ToFloat() || stored > MAX.ToFloat()) {
    // Never written by us (the steps stop at the bounds), but such a value makes every
    // key nearly silent or shrill and the buttons could not bring it back. As with a zoom
    // level past the last one: the nearest bound, and the entry is left for the next
    // step to replace.
    AppData::CURRENT_PITCH = stored < MIN.ToFloat() ? MIN : MAX;
    logger.Error("The stored pitch is outside " + MIN.ToString() + " to " + MAX.ToString() + "; playing at " +
                 AppData::CURRENT_PITCH.ToString());
  } else {
    try {
      AppData::CURRENT_PITCH = prefs.GetDecimal(AppData::KEY_PITCH_INDEX, Decimal(10, 1));
    } catch (const std::exception&) {
      // Only a damaged store holds a NaN here. Play at 1 and leave the entry alone: the
      // first step overwrites it with a good value.
      logger.Error("The stored pitch is not a number; playing at 1");
      AppData::CURRENT_PITCH = Decimal(1, 0);
    }
  }
  ShowPitch();
  // The keyboard starts before the bar, so its voices are bound by now.
  UpdateAudioSources();
}

void PitchController::OnPitchIncrease() {
  if (AppData::CURRENT_PITCH >= MAX) return;
  // A pitch off the grid (from a foreign store) would step past the bound.
  const Decimal next = AppData::CURRENT_PITCH + STEP;
  AppData::CURRENT_PITCH = next > MAX ? MAX : next;
  SavePitch();
  UpdateAudioSources();
}

void PitchController::OnPitchDecrease() {
  if (AppData::CURRENT_PITCH <= MIN) return;
  const Decimal next = AppData::CURRENT_PITCH - STEP;
  AppData::CURRENT_PITCH = next < MIN ? MIN : next;
  SavePitch();
  UpdateAudioSources();
}

void PitchController::ShowPitch() {
  if (pitchText) pitchText->text = "Pitch: " + AppData::CURRENT_PITCH.ToString();
}

void PitchController::SavePitch() {
  ShowPitch();
  logger.Log("Pitch: " + AppData::CURRENT_PITCH.ToString());
  Utils::userPref().SetDecimal(AppData::KEY_PITCH_INDEX, AppData::CURRENT_PITCH);
}

void PitchController::UpdateAudioSources() {
  KeyController* keys = keyControllerObject ? keyControllerObject->GetComponent<KeyController>() : nullptr;
  if (!keys) {
    logger.Error("No KeyController to take the pitch");
    return;
  }
  logger.Log("Script: " + keys->ToString());
  keys->UpdatePitch(AppData::CURRENT_PITCH);
}

}  // namespace OV
