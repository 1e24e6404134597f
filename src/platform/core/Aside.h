// Work set aside from the main thread (reading files ahead, decoding a take): where the
// build has threads it runs on a thread of its own (std::launch::async); in the browser,
// which has none on a plain static host, it is deferred and runs on the main thread when
// its result is first asked for. Callers treat a deferred future as ready.
#pragma once

#include <future>

namespace engine {

std::launch AsideLaunch();

}  // namespace engine
