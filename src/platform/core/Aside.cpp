/*
 * Answers std::launch::async, so the work starts without waiting for get().
 */
#include "platform/core/Aside.h"

namespace engine {

std::launch AsideLaunch() { return std::launch::async; }

}  // namespace engine
