// The headless `dump`: the app's state as one line of JSON.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

// The number a 32-bit float reads as (1.05f as 1.05), for JSON.
double FloatForJson(float value);

// Features add their own fields (the world's adverts, analytics, ...) through these.
using DumpExtension = std::function<void(nlohmann::ordered_json& state)>;
void AddDumpExtension(DumpExtension extension);

nlohmann::ordered_json BuildState();
// "STATE " followed by the JSON on one line.
std::string StateLine();

}  // namespace app
