// The mute-switch detector over any message text the platform side could send: only
// "true" or "false" (any case, blanks around) raise the event; anything else is refused
// with std::invalid_argument, which the engine's guard logs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "recording/MuteSwitchDetector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OV::MuteSwitchDetector detector;
  detector.Start();
  int calls = 0;
  bool got = false;
  detector.onMuteSwitchChanged->AddListener([&](bool muted) {
    ++calls;
    got = muted;
  });
  bool refused = false;
  try {
    detector.OnMuteStateChanged(text);
  } catch (const std::invalid_argument&) {
    refused = true;
  }
  if (refused == (calls == 1)) std::abort();
  if (!refused) {
    // The word must really be one of the two.
    std::string word;
    for (char c : text)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word != (got ? "true" : "false")) std::abort();
  }
  return 0;
}
