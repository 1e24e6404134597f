// `screenshot FILE.png`: the current frame drawn as the desktop app would, at the
// scenario's window size, through SDL's software renderer. A file that cannot be
// written is reported on stderr and the run goes on: the picture is for people, the
// scenario's outcome does not hang on it.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/desktop/Screenshot.h"
#include "platform/input/Input.h"

namespace app {
namespace {

void SaveScreenshot(const ScenarioCommand& cmd) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Vec2 size = engine::Input::current().screenSize;
  std::string error;
  // Relative names are taken from the scenario's folder, like every file it names.
  const std::string path = ResolveScenarioPath(cmd.args[0]);
  if (!desktop::SaveSceneScreenshot(eng.activeScene(), static_cast<int>(std::lround(size.x)),
                                    static_cast<int>(std::lround(size.y)), path, error))
    engine::AppLog::Say("scenario line " + std::to_string(cmd.line) + ": cannot save the screenshot " +
                        QuoteScenarioToken(path) + ": " + error);
}

}  // namespace

void AddScreenshotCommand(ScenarioCommandTable& commands) {
  commands.Add({"screenshot", ScenarioStage::Running,
                [](const ScenarioArgs& c) -> ScenarioError {
                  if (auto e = c.Count(1, 1, "FILE.png")) return e;
                  return c.FileName(0, ".png", "FILE.png");
                },
                SaveScreenshot});
}

}  // namespace app
