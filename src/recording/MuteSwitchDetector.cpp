/*
 * Turns the platform's text message into a boolean and passes it to the listeners of one shared
 * event.
 */
#include "recording/MuteSwitchDetector.h"

#include <stdexcept>

namespace OV {

// An event that is already set is kept, along with its listeners.
void MuteSwitchDetector::Start() {
  if (!onMuteSwitchChanged) onMuteSwitchChanged = std::make_shared<MuteSwitchChangedEvent>();
}

// Trims, lowers ASCII letters, then compares: " True\n" gives true, while "1" or a blank text
// throws.
bool MuteSwitchDetector::ParseBoolean(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  std::string word = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (word == "true") return true;
  if (word == "false") return false;
  throw std::invalid_argument("String '" + text + "' was not recognized as a valid Boolean.");
}

void MuteSwitchDetector::OnMuteStateChanged(const std::string& message) {
  // Parsed first, so a bad text throws before any listener is called.
  const bool muted = ParseBoolean(message);
  if (!onMuteSwitchChanged) onMuteSwitchChanged = std::make_shared<MuteSwitchChangedEvent>();
  onMuteSwitchChanged->Invoke(muted);
}

}  // namespace OV
