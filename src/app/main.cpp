// Sonaris: the desktop app, or with --headless a scenario played without a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BuildSettings.h"
#include "app/DesktopDriver.h"
#include "app/HeadlessRunner.h"
#include "app/QuitSignals.h"
#include "scenes/Shortcuts.h"
#include "platform/core/AppLog.h"

namespace {
// The shortcut rows are collected first and passed as an argument for the final %s, so a percent
// sign in a row is printed as it is and not taken as a format.
void Usage() {
  std::string keys;
  for (const scenes::Shortcut& s : scenes::kShortcuts) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-20s  %s\n", s.keys, s.what);
    keys += line;
  }
  std::printf(
      "usage: sonaris [--data-dir DIR] [--verbose]\n"
      "       sonaris --headless SCENARIO [--data-dir DIR] [--audio-out FILE.wav]\n"
      "       sonaris --help | --version\n"
      "\n"
      "Without --headless Sonaris opens its window: play with the mouse, a touch screen,\n"
      "the computer keyboard (A S D F ... for the white keys, W E T Y U ... for the black\n"
      "ones, Z and X for an octave down and up) or a MIDI keyboard.\n"
      "\n"
      "  --headless SCENARIO   play the scenario file SCENARIO without a window or sound card\n"
      "  --data-dir DIR        keep recordings and settings in DIR (created if missing)\n"
      "                        instead of the per-user data directory\n"
      "  --audio-out FILE.wav  headless: write what the speakers would play to FILE.wav\n"
      "  --verbose             the window: print the app's log on stdout as well\n"
      "  --help                show this text\n"
      "  --version             show the version\n"
      "\n"
      "The window keeps its log in sonaris.log in the data directory (with the one\n"
      "before it, sonaris.log.1); the terminal hears only what is meant for you.\n"
      "A headless run prints its log on stdout.\n"
      "\n"
      "Environment:\n"
      "  SONARIS_VOICES_DIR    folder of the 39 key recordings (C3.wav ... D6.wav)\n"
      "  SONARIS_FONT          TrueType font for the labels\n"
      "  SONARIS_SMOKE_TEST    FILE.png: play one key by itself, save the frame, quit\n"
      "  SONARIS_SMOKE_KEY     the key that self-check plays (default C4)\n"
      "  SDL_VIDEODRIVER, SDL_AUDIODRIVER and the other SDL variables choose the display\n"
      "  and the sound system\n"
      "\n"
      "Shortcuts in the window:\n"
      "%s",
      keys.c_str());
}

// Returns the exit status for a bad command line, so that main can report and leave in one
// statement.
int Fail(const std::string& line) {
  engine::AppLog::Say(line + " (see sonaris --help)");
  return 2;
}
}  // namespace

// Arguments are handled in one pass from left to right, and the first that ends the program
// decides: "--help --bogus" prints the help and returns 0, "--bogus --help" fails with 2. What
// depends on a combination of options is checked after the loop.
int main(int argc, char** argv) {
  engine::AppLog::SetProgramName("sonaris");  // console lines read "sonaris: ..."
  app::HeadlessOptions headless;
  bool isHeadless = false;
  bool verbose = false;
  std::string dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    if (arg == "--version") {
      std::printf("sonaris %s\n", settings::kAppVersion);
      return 0;
    }
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    // Picks the string that receives the option's value; null means the argument is not an option
    // that takes one.
    std::string* target = arg == "--headless"    ? &headless.scenarioPath
                          : arg == "--data-dir"  ? &dataDir
                          : arg == "--audio-out" ? &headless.audioOut
                                                 : nullptr;
    if (!target) {
      // rfind with position 0 can match only at the start, so this is a prefix test that doesn't
      // search the whole string.
      if (arg.rfind("-", 0) == 0) return Fail("unknown option '" + arg + "'");
      return Fail("unexpected argument '" + arg + "'");
    }
    // The next argument is taken as the value whatever it looks like: "--data-dir --verbose" names
    // a directory "--verbose". A repeated option keeps its last value.
    if (i + 1 >= argc) return Fail(arg + " needs a value");
    *target = argv[++i];
    // Kept apart from the path so that an empty scenario path still selects the headless run and
    // doesn't open the window.
    if (arg == "--headless") isHeadless = true;
  }
  // Only a headless run writes its sound to a file; a window run would drop the option.
  if (!isHeadless && !headless.audioOut.empty()) return Fail("--audio-out is for --headless runs");
  headless.dataDir = dataDir;
  // Done before either mode starts, so that it is in place for both.
  app::CatchQuitSignals();
  if (isHeadless) return app::RunHeadless(headless);
  const int status = app::RunDesktop(dataDir, {}, verbose);
  // Everything the app keeps is saved and closed by now (the take, the store, the
  // window): the process ends without the static teardown, which only gives memory back
  // and would make a quitting user wait for it.
  std::fflush(nullptr);
  // _Exit runs no static destructors or atexit handlers and need not flush stdio, which is why
  // fflush(nullptr) has to write out the open streams first. The headless path returns from main
  // and goes through the normal teardown.
  std::_Exit(status);
}

