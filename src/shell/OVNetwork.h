// Fetches a text from a web address and logs it: the body when the request succeeds,
// the request's error text when it fails (no network, an error status). The text goes
// nowhere else.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace OV {

class OVNetwork : public engine::Component {
  SONARIS_COMPONENT(OVNetwork)
 public:
  Logger logger{"OVNetwork"};

  // Starts GetText(url) on this component and returns the empty text at once.
  std::string GetJSON(const std::string& url);
  // The fetch routine.
  engine::Routine GetText(std::string url);
};

}  // namespace OV
