// The notice in the window that tells the user what just happened where a phone would
// show a toast: a link opened (or why not), sound or MIDI state, a push message. It
// slides down over the keyboard's top like the microphone notice, shows a message and a
// hint, and goes away by itself after a few seconds or when pressed. The latest notice
// replaces the one showing. It may carry one action button (a push message's "Open"),
// whose press runs the action and sends the notice away.
//
// Components reach the scene's one notice through `instance` (null without one):
//   if (auto* notice = Notice::instance) notice->Show("Sound is off", "No sound card");
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace engine {
class GameObject;
class Text;
struct LinkAnswer;
}  // namespace engine

namespace OV {

class Notice : public engine::Component {
  SONARIS_COMPONENT(Notice)
 public:
  static constexpr double kShowSeconds = 5;
  // A notice with an action waits longer for its press.
  static constexpr double kActionSeconds = 15;
  // Outside input (an address, a pushed text) is cut to this many bytes in the window.
  static constexpr size_t kShownChars = 90;

  static Notice* instance;

  engine::Text* message = nullptr;
  engine::Text* hint = nullptr;
  engine::GameObject* actionButton = nullptr;  // hidden unless the notice has an action
  engine::Text* actionCaption = nullptr;

  void Show(const std::string& message, const std::string& hint);
  void ShowWithAction(const std::string& message, const std::string& hint, const std::string& caption,
                      std::function<void()> action);
  void Hide();
  // The action button's press.
  void RunAction();
  bool shown() const { return shown_; }

  // What a link's answer says: the address opened, or why not, with the address
  // (copied to the clipboard, so it can be opened by hand).
  void ShowLinkAnswer(const engine::LinkAnswer& answer);
  // A text from outside, cut for the window.
  static std::string Cut(const std::string& text);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Open(double seconds);
  bool shown_ = false;
  double hideAt_ = 0;
  std::function<void()> action_;
  size_t linkListener_ = 0;
};

}  // namespace OV
