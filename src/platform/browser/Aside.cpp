// No threads in the browser: work set aside runs on the main thread when it is asked for.
#include "platform/core/Aside.h"

namespace engine {

std::launch AsideLaunch() { return std::launch::deferred; }

}  // namespace engine
