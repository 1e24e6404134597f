// The button that opens the maker's video channel.
#pragma once

#include "platform/core/Component.h"

namespace OV {

class YoutubeController : public engine::Component {
  SONARIS_COMPONENT(YoutubeController)
 public:
  void OpenYouTube();
};

}  // namespace OV
