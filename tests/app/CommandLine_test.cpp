// What `sonaris` says about its own command line before anything starts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/DesktopShortcuts.h"
#include "scenes/Shortcuts.h"
#include "support/Subprocess.h"

namespace {
using test_support::RunProcess;

// Each case runs the built program as its own process and checks three things: the exit status,
// fragments that stdout must contain, and stderr in full. Bad usage must exit with 2.
TEST(CommandLineTest, HelpVersionAndBadOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // each must appear on stdout
    std::string err;               // the whole of stderr
  };
  // A std::string rather than a literal, so that the messages below can be joined to it with +.
  const std::string see = " (see sonaris --help)\n";
  const Case cases[] = {
      {{"--help"}, 0, {"--headless SCENARIO", "--data-dir DIR", "--audio-out FILE.wav", "--version",
                       "SONARIS_VOICES_DIR", "SONARIS_FONT", "MIDI keyboard"}, ""},
      {{"-h"}, 0, {"usage: sonaris"}, ""},
      {{"--version"}, 0, {"sonaris " SONARIS_VERSION "\n"}, ""},
      {{"--bogus"}, 2, {}, "sonaris: unknown option '--bogus'" + see},
      {{"--headless", "x.scenario", "-q"}, 2, {}, "sonaris: unknown option '-q'" + see},
      {{"stray"}, 2, {}, "sonaris: unexpected argument 'stray'" + see},
      {{"--data-dir"}, 2, {}, "sonaris: --data-dir needs a value" + see},
      {{"--headless"}, 2, {}, "sonaris: --headless needs a value" + see},
      // The window has no file to write its sound to: the option is refused, not ignored.
      {{"--audio-out", "x.wav"}, 2, {}, "sonaris: --audio-out is for --headless runs" + see},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {std::string(SONARIS_BINARY_DIR) + "/sonaris"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = RunProcess(argv, {}, 30);
    // Labels a failure with the first and last arguments: the "-q" case reads "--headless ...-q".
    const std::string what = c.args.front() + (c.args.size() > 1 ? " ..." + c.args.back() : "");
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    for (const auto& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << what << ": no '" << text << "'";
    // Compared whole, so the cases that succeed must also leave stderr empty.
    EXPECT_EQ(r.err, c.err) << what;
    // A refused command line must print nothing on stdout; the empty list of fragments alone would
    // not check that.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << what;
    }
  }
}

// Every shortcut names a real key, and --help and the README list each one.
TEST(CommandLineTest, EveryShortcutIsAKeyAndIsListedInHelpAndTheReadme) {
  auto help = RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--help"}, {}, 30);
  std::ifstream in(std::string(SONARIS_SOURCE_DIR) + "/README.md");
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration. An unreadable README gives an empty string, and the search below then fails.
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const scenes::Shortcut& s : scenes::kShortcuts) {
    SCOPED_TRACE(s.keys);
    EXPECT_NE(app::DesktopShortcuts::Parse(s.keys).code, SDL_SCANCODE_UNKNOWN);
    // The trailing space stops "C" from being found in the "Ctrl" of another shortcut.
    EXPECT_NE(help.out.find(std::string(s.keys) + " "), std::string::npos);
    EXPECT_NE(help.out.find(s.what), std::string::npos);
    // The backticks on both sides require the whole key name as one entry.
    EXPECT_NE(readme.find("`" + std::string(s.keys) + "`"), std::string::npos);
    // An empty name marks a shortcut without a button, which has no tooltip to check; the pointer
    // itself must not be null.
    if (*s.button) {
      EXPECT_NE(scenes::ShortcutTooltip(s.button).find(std::string("(") + s.keys + ")"), std::string::npos);
    }
  }
}

}  // namespace
