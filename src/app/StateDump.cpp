/*
 * Gathers a snapshot of the running app into one ordered JSON object. BuildState reads the
 * engine's clock, scene and preferences, the app switches and the simulated device, turns each
 * scene object into an entry through ObjectState, and finally hands the result to the registered
 * extensions. StateLine prints that object as a single line. The extension list belongs to the
 * engine, so what was added with AddDumpExtension is found through the current Engine.
 */
#include "app/StateDump.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Widgets.h"

namespace app {
using json = nlohmann::ordered_json;

namespace {
// With the engine, like everything the features hook into a run.
struct DumpExtensions {
  std::vector<DumpExtension> list;
};
std::vector<DumpExtension>& Extensions() { return engine::Engine::Get().Service<DumpExtensions>().list; }

// One pass over the components fills fields that start as null, so an object without a label still
// has a "text" key. When several components compete, the first picture and the first label win,
// whereas a scrollbar, button or audio source overwrites the one before it.
json ObjectState(const engine::GameObject& obj) {
  json o;
  o["path"] = obj.Path();
  o["name"] = obj.name;
  o["active"] = obj.activeInHierarchy();
  json sprite = nullptr, text = nullptr, animation = nullptr, value = nullptr, voice = nullptr;
  bool button = false;
  json dimmed = nullptr;
  for (auto& c : obj.components()) {
    if (auto* widget = dynamic_cast<const engine::Widget*>(c.get())) {
      using Kind = engine::WidgetLook::Kind;
      engine::WidgetLook look = widget->Describe();
      switch (look.kind) {
        case Kind::Picture:
        case Kind::WorldPicture:
          if (sprite.is_null()) sprite = std::string(look.picture);
          break;
        case Kind::Label:
        case Kind::WorldLabel:
          if (text.is_null()) text = std::string(look.text);
          break;
        case Kind::Animation:
          // An empty state is skipped, so it can't erase one reported by an earlier animation.
          if (!look.state.empty()) animation = std::string(look.state);
          break;
        case Kind::Scrollbar:
          value = FloatForJson(look.value);
          break;
        case Kind::Button:
          button = true;
          dimmed = look.dimmed;
          break;
      }
    } else if (auto* source = dynamic_cast<engine::AudioSource*>(c.get())) {
      voice = json{{"playing", source->IsPlaying()},
                   {"pitch", FloatForJson(source->pitch())},
                   {"volume", FloatForJson(source->volume())},
                   {"loop", source->loop()},
                   {"clip", source->clip() ? json(source->clip()->name()) : json(nullptr)}};
    }
  }
  // Written after the loop because ordered_json keeps insertion order: the keys come out in the
  // same sequence whatever order the components have.
  o["sprite"] = sprite;
  o["text"] = text;
  o["animation"] = animation;
  o["scale"] = json::array({FloatForJson(obj.localScale.x), FloatForJson(obj.localScale.y),
                            FloatForJson(obj.localScale.z)});
  o["value"] = value;
  o["button"] = button;
  o["dimmed"] = dimmed;
  o["voice"] = voice;
  return o;
}
}  // namespace

// to_chars writes the shortest digits that read back as the same float, and strtod reads those as
// a double. Widening 1.05f directly would put 1.0499999523... into the JSON; by way of the text
// "1.05" it stays 1.05.
double FloatForJson(float value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// The process's resident memory as the kernel counts it (Linux); null elsewhere. The
// soak run reads it to see that memory stays flat over an hour of play.
namespace {
json ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return nullptr;
  unsigned long long size = 0, resident = 0;
  // The first two fields of statm are total and resident size in pages, hence the page size below:
  // 5000 pages of 4096 bytes give 20480000. The file is closed before the result is tested, so a
  // failed read doesn't leak it.
  const bool read = std::fscanf(f, "%llu %llu", &size, &resident) == 2;
  std::fclose(f);
  if (!read) return nullptr;
  return resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}
}  // namespace

// Extensions run in the order they were added, so a later one sees what the earlier ones wrote.
void AddDumpExtension(DumpExtension extension) { Extensions().push_back(std::move(extension)); }

json BuildState() {
  engine::Engine& eng = engine::Engine::Get();
  json state;
  state["frame"] = eng.clock().frameCount;
  state["time"] = eng.clock().time;
  engine::Scene* scene = eng.activeScene();
  // Without an active scene this is null and "objects" further down is an empty array; the rest of
  // the dump is still built.
  state["scene"] = scene ? json(scene->name()) : json(nullptr);

  using OV::AppData;
  state["switches"] = {{"BUILD_RELEASE", AppData::BUILD_RELEASE},
                       {"SHOW_BANNER_ADS", AppData::SHOW_BANNER_ADS},
                       {"SHOW_INTERSTITIAL_ADS", AppData::SHOW_INTERSTITIAL_ADS},
                       {"SHOW_APP_OPEN_ADS", AppData::SHOW_APP_OPEN_ADS},
                       {"CURRENT_PITCH", AppData::CURRENT_PITCH.ToString()},
                       {"CURRENT_MUSIC_NOTE", AppData::CURRENT_MUSIC_NOTE},
                       {"IS_COUPLER_ENABLED", AppData::IS_COUPLER_ENABLED}};

  json prefs = json::object();
  // Each value is wrapped in an object keyed by its type, so an Int 1 and a Float 1 remain
  // distinguishable in the dump.
  for (const auto& e : eng.prefs().All()) {
    switch (e.type) {
      case engine::PrefStore::Type::Int: prefs[e.key] = {{"int", e.intValue}}; break;
      case engine::PrefStore::Type::Float: prefs[e.key] = {{"float", FloatForJson(e.floatValue)}}; break;
      case engine::PrefStore::Type::String: prefs[e.key] = {{"string", e.stringValue}}; break;
    }
  }
  state["prefs"] = prefs;

  json objects = json::array();
  if (scene) scene->ForEach([&](engine::GameObject& o) { objects.push_back(ObjectState(o)); });
  state["objects"] = objects;

  engine::Device& device = engine::Device::current();
  json shares = json::array();
  for (const auto& s : device.shares)
    shares.push_back({{"title", s.title}, {"subject", s.subject}, {"text", s.text}, {"link", s.link}, {"file", s.file}});
  // The empty arrays and the null adShowing are starting values that an extension can fill in;
  // they also keep those keys present when none does.
  state["world"] = {{"openedUrls", device.openedUrls},
                    {"shares", shares},
                    {"analytics", json::array()},
                    {"pushTopics", json::array()},
                    {"adRequests", json::array()},
                    {"adShowing", nullptr},
                    {"movedToBack", device.movedToBack},
                    {"clipboard", device.clipboard},
                    {"shownFolders", device.shownFolders},
                    {"permissionRequests", engine::Microphone::current().permissionRequests},
                    {"microphoneRecording", engine::Microphone::current().AnyRecording()}};
  state["process"] = {{"residentBytes", ResidentBytes()}};
  // Has to come last: extensions receive the state by reference and may change fields set above,
  // which a later assignment here would overwrite.
  for (auto& ext : Extensions()) ext(state);
  return state;
}

// An indent of -1 gives the compact form, and line breaks inside strings are escaped, so the
// output stays on one line. The replace handler substitutes invalid UTF-8, where the default one
// would throw.
std::string StateLine() { return "STATE " + BuildState().dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace app
