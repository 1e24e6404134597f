/*
 * Keeps one message on screen at a time. Show and ShowWithAction fill in the texts and set a
 * deadline on the engine's clock through Open; Update hides the notice once that deadline passes.
 * Link answers from the device arrive through a listener held from Start to OnDestroy.
 */
#include "shell/Notice.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"

namespace OV {

Notice* Notice::instance = nullptr;

void Notice::Awake() { instance = this; }

void Notice::Start() {
  linkListener_ =
      engine::Device::current().onLinkAnswer.AddListener([this](const engine::LinkAnswer& a) { ShowLinkAnswer(a); });
  if (actionButton) actionButton->SetActive(false);
}

void Notice::OnDestroy() {
  // Cleared only if it still points here, so destroying an old notice does not drop a newer one
  // that has taken its place.
  if (instance == this) instance = nullptr;
  if (linkListener_) engine::Device::current().onLinkAnswer.RemoveListener(linkListener_);
  linkListener_ = 0;
}

std::string Notice::Cut(const std::string& text) {
  std::string line;
  for (char c : text) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  if (line.size() <= kShownChars) return line;
  // Steps back while the first byte left out continues a letter. If a two-byte letter fills bytes
  // 89 and 90, the cut moves from 90 to 89 and drops the letter whole; the dots come on top of the
  // limit.
  size_t end = kShownChars;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;  // whole UTF-8 letters
  return line.substr(0, end) + "...";
}

void Notice::Show(const std::string& text, const std::string& hintText) {
  if (message) message->text = text;
  if (hint) hint->text = hintText;
  // A new message must not inherit the previous one's action or button.
  action_ = nullptr;
  if (actionButton) actionButton->SetActive(false);
  Open(kShowSeconds);
}

void Notice::ShowWithAction(const std::string& text, const std::string& hintText, const std::string& caption,
                            std::function<void()> action) {
  // Has to come first, since Show clears the action and hides the button; the Open below then
  // replaces its 5 seconds with 15.
  Show(text, hintText);
  action_ = std::move(action);
  if (actionCaption) actionCaption->text = caption;
  if (actionButton) actionButton->SetActive(true);
  Open(kActionSeconds);
}

void Notice::Open(double seconds) {
  hideAt_ = engine::Engine::Get().clock().time + seconds;
  // A notice already on screen only gets the new deadline; the slide-in is not played again.
  if (!shown_)
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("NoticeShow");
  shown_ = true;
}

void Notice::Hide() {
  if (!shown_) return;
  shown_ = false;
  action_ = nullptr;
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("NoticeHide");
}

void Notice::RunAction() {
  // Taken out before Hide, which clears it. Hiding comes before the call, so a notice the action
  // itself shows stays up.
  std::function<void()> action = std::move(action_);
  Hide();
  if (action) action();
}

void Notice::Update() {
  if (shown_ && engine::Engine::Get().clock().time >= hideAt_) Hide();
}

void Notice::ShowLinkAnswer(const engine::LinkAnswer& answer) {
  if (answer.opened) {
    Show("Opening " + Cut(answer.url), "");
    return;
  }
  // The clipboard gets the whole address; only the text in the window is cut.
  engine::Device::current().CopyToClipboard(answer.url);
  Show("Cannot open it: " + answer.why, Cut(answer.url) + " (copied to the clipboard)");
}

}  // namespace OV
