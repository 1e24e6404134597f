// The browser's microphone permission: the page keeps the site's standing answer
// (the Permissions API, looked at as the page loads: web/page.js), and a press of the
// record button without it asks the user through getUserMedia. The stream that asking
// opens is closed at once; SDL opens its own when the take starts. A refusal (or no
// microphone at all) is a "no", said on the console with the browser's reason.
#include <emscripten.h>

#include "platform/desktop/MicrophoneAccess.h"

namespace desktop {
namespace {

// clang-format off
EM_JS(int, PageMicrophoneAllowed, (), {
  var m = Module.sonarisMicrophone;
  return m && m.state === "granted" ? 1 : 0;
});

EM_JS(void, PageAskForMicrophone, (), {
  var m = Module.sonarisMicrophone || (Module.sonarisMicrophone = { state: "prompt" });
  m.answer = -1;
  var no = function(e) {
    if (e && (e.name === "NotAllowedError" || e.name === "SecurityError")) m.state = "denied";
    console.warn("sonaris: the microphone is not allowed (" + (e && e.name ? e.name + ": " + e.message : e) + ")");
    m.answer = 0;
  };
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return no("this browser has no microphone access");
  navigator.mediaDevices.getUserMedia({ audio: true, video: false }).then(function(stream) {
    stream.getTracks().forEach(function(t) { t.stop(); });
    m.state = "granted";
    m.answer = 1;
  }, no);
});

// -1 while the user has not answered.
EM_JS(int, PageMicrophoneAnswer, (), {
  var m = Module.sonarisMicrophone;
  return m && typeof m.answer === "number" ? m.answer : -1;
});
// clang-format on

}  // namespace

bool MicrophoneAsksUser() { return true; }
bool MicrophoneAllowed() { return PageMicrophoneAllowed() != 0; }
void AskForMicrophone() { PageAskForMicrophone(); }

std::optional<bool> MicrophoneAnswer() {
  const int answer = PageMicrophoneAnswer();
  if (answer < 0) return std::nullopt;
  return answer == 1;
}

}  // namespace desktop
