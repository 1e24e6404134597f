// The scenario parser: every command form it must take, the errors it must give (with
// their line and offending token), quoting and comments, and the JSON rest of `push`.
#include "app/Scenario.h"

#include "app/HeadlessFeatures.h"
#include "app/ScenarioCommands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the scenario parser by handing it text and comparing the resulting commands, or the exact
// error message, with what is expected. Most cases are rows of tables that go through one
// parameterized test each, for lines that parse, lines this build has no action for, and texts
// that must be rejected. The helpers pass the same key names and either the real headless table or
// a copy of it with two extra entries that have no action. Later tests read scenarios from disk,
// and the last one runs the built program and measures frames from its dumps.
const std::vector<std::string> kKeys = {"C3", "C3#", "D3", "C4", "C4#", "D4", "B5", "C6", "D6"};

// The table a headless run checks its file against.
const app::ScenarioCommandTable& Table() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and the cases in one process share one table.
  static const app::ScenarioCommandTable table = app::HeadlessCommandTable();
  return table;
}

// The key list decides which names `touch` accepts: C4# is in kKeys and parses, C7 is not and
// gives "unknown key 'C7'". A new case that touches another key needs that key added to kKeys
// first.
app::ScenarioParseResult Parse(const std::string& text) { return app::ParseScenario(text, kKeys, Table()); }

// ---- valid lines ----------------------------------------------------------------------

struct ValidCase {
  bool setup;  // the line goes before start (else after it)
  // The bare command without a line end. The test adds the newline and the `start` line around it.
  std::string line;
  std::string name;
  // The arguments after quotes are resolved, in order: `mic-devices "USB Mic" Headset` gives the
  // two strings USB Mic and Headset. An empty list means the command stood alone.
  std::vector<std::string> args;
};
// GoogleTest finds this overload through the namespace of the parameter's type, so it must stay
// beside ValidCase. Without it a failing row would be printed as raw bytes instead of its scenario
// line.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << (c.setup ? "setup: " : "running: ") << c.line; }

class ValidLine : public ::testing::TestWithParam<ValidCase> {};

// Puts one line into the smallest file that allows it and checks that exactly one command comes
// out, in the right half of the scenario, with its name, arguments and line number.
TEST_P(ValidLine, ParsesIntoItsTable) {
  const ValidCase& c = GetParam();
  std::string text = c.setup ? c.line + "\nstart\n" : "start\n" + c.line + "\n";
  auto r = Parse(text);
  ASSERT_TRUE(r.scenario) << r.error;
  EXPECT_TRUE(r.error.empty());
  const auto& list = c.setup ? r.scenario->setup : r.scenario->run;
  // The half that must stay empty, so a command stored on both sides of `start`, or on the wrong
  // one, is noticed.
  const auto& other = c.setup ? r.scenario->run : r.scenario->setup;
  // A fatal check, because the lines below index list[0] and an empty list would be read out of
  // bounds.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(list[0].name, c.name);
  EXPECT_EQ(list[0].args, c.args);
  EXPECT_EQ(list[0].line, c.setup ? 1 : 2);
  EXPECT_TRUE(r.scenario->hasStart);
}

// Rows are independent, since each one builds its own text, so setup and running lines may be
// mixed freely. Several sit on the edge of a range, such as `clock 0`, `clock 253402300799999` and
// `window 1 8192`, and their neighbours outside it are among the rejected lines. `consent-fail
// show ""` shows that an empty quoted string still counts as an argument, and `my take.WAV` that
// the file ending may be in capitals.
INSTANTIATE_TEST_SUITE_P(
    AllForms, ValidLine,
    ::testing::Values(
        ValidCase{true, "platform android", "platform", {"android"}},
        ValidCase{true, "platform ios", "platform", {"ios"}},
        ValidCase{true, "platform desktop", "platform", {"desktop"}},
        ValidCase{true, "build release", "build", {"release"}},
        ValidCase{true, "build debug", "build", {"debug"}},
        ValidCase{true, "version 2.3.1", "version", {"2.3.1"}},
        ValidCase{true, "version \"2.3 beta\"", "version", {"2.3 beta"}},
        ValidCase{true, "package com.example.organ", "package", {"com.example.organ"}},
        ValidCase{true, "clock 1767225600000", "clock", {"1767225600000"}},
        ValidCase{true, "clock 0", "clock", {"0"}},
        ValidCase{true, "clock 253402300799999", "clock", {"253402300799999"}},
        ValidCase{true, "mic-devices", "mic-devices", {}},
        ValidCase{true, "mic-devices \"USB Mic\" Headset", "mic-devices", {"USB Mic", "Headset"}},
        ValidCase{true, "mic-caps 0 0", "mic-caps", {"0", "0"}},
        ValidCase{true, "mic-caps 16000 48000", "mic-caps", {"16000", "48000"}},
        ValidCase{true, "mic-permission granted", "mic-permission", {"granted"}},
        ValidCase{true, "mic-permission denied", "mic-permission", {"denied"}},
        ValidCase{true, "mic-permission grant-on-ask", "mic-permission", {"grant-on-ask"}},
        ValidCase{true, "mic-permission deny-on-ask", "mic-permission", {"deny-on-ask"}},
        ValidCase{true, "mic-source loopback", "mic-source", {"loopback"}},
        ValidCase{true, "mic-source silence", "mic-source", {"silence"}},
        ValidCase{true, "mic-source voice.wav", "mic-source", {"voice.wav"}},
        ValidCase{true, "mic-source \"my take.WAV\"", "mic-source", {"my take.WAV"}},
        ValidCase{true, "window 1280 720", "window", {"1280", "720"}},
        ValidCase{true, "window 1 8192", "window", {"1", "8192"}},
        ValidCase{true, "installed", "installed", {}},
        ValidCase{true, "installed com.a com.b", "installed", {"com.a", "com.b"}},
        ValidCase{true, "http-base http://127.0.0.1:8080", "http-base", {"http://127.0.0.1:8080"}},
        ValidCase{true, "http-base https://localhost/", "http-base", {"https://localhost/"}},
        ValidCase{true, "http-base http://[::1]:9000", "http-base", {"http://[::1]:9000"}},
        ValidCase{true, "ad-load banner ok", "ad-load", {"banner", "ok"}},
        ValidCase{true, "ad-load interstitial fail 5", "ad-load", {"interstitial", "fail", "5"}},
        ValidCase{true, "ad-load appopen ok 0", "ad-load", {"appopen", "ok", "0"}},

        ValidCase{false, "frames 0", "frames", {"0"}},
        ValidCase{false, "frames 120", "frames", {"120"}},
        ValidCase{false, "seconds 0.2", "seconds", {"0.2"}},
        ValidCase{false, "seconds 3", "seconds", {"3"}},
        ValidCase{false, "seconds .5", "seconds", {".5"}},
        ValidCase{false, "seconds 1e1", "seconds", {"1e1"}},
        ValidCase{false, "touch 1 down C4", "touch", {"1", "down", "C4"}},
        ValidCase{false, "touch 1 down C4#", "touch", {"1", "down", "C4#"}},
        ValidCase{false, "touch 0 move D6", "touch", {"0", "move", "D6"}},
        ValidCase{false, "touch 2 down 100 200.5", "touch", {"2", "down", "100", "200.5"}},
        ValidCase{false, "touch 2 move -3 1e2", "touch", {"2", "move", "-3", "1e2"}},
        ValidCase{false, "touch 7 up", "touch", {"7", "up"}},
        ValidCase{false, "press CouplerButton", "press", {"CouplerButton"}},
        ValidCase{false, "row \"take 1.wav\" play", "row", {"take 1.wav", "play"}},
        ValidCase{false, "row a.wav share", "row", {"a.wav", "share"}},
        ValidCase{false, "row a.wav delete", "row", {"a.wav", "delete"}},
        ValidCase{false, "scroll 0.5", "scroll", {"0.5"}},
        ValidCase{false, "scroll -0.25", "scroll", {"-0.25"}},
        ValidCase{false, "scroll 1", "scroll", {"1"}},
        ValidCase{false, "drag KeyboardScrollbar", "drag", {"KeyboardScrollbar"}},
        ValidCase{false, "background", "background", {}},
        ValidCase{false, "foreground", "foreground", {}},
        ValidCase{false, "mute \"ring off\"", "mute", {"ring off"}},
        ValidCase{false, "clock-advance 86400000", "clock-advance", {"86400000"}},
        ValidCase{false, "clock-advance 253402300799999", "clock-advance", {"253402300799999"}},
        ValidCase{true, "consent unknown", "consent", {"unknown"}},
        ValidCase{true, "consent not-required", "consent", {"not-required"}},
        ValidCase{true, "consent required noform", "consent", {"required", "noform"}},
        ValidCase{true, "consent obtained", "consent", {"obtained"}},
        ValidCase{true, "consent-answer required", "consent-answer", {"required"}},
        ValidCase{true, "consent-fail update \"no network\"", "consent-fail", {"update", "no network"}},
        ValidCase{true, "consent-fail load oops", "consent-fail", {"load", "oops"}},
        ValidCase{true, "consent-fail show \"\"", "consent-fail", {"show", ""}},
        ValidCase{false, "push {}", "push", {"{}"}},
        ValidCase{false, "token abc123", "token", {"abc123"}},
        ValidCase{false, "dump", "dump", {}},
        ValidCase{false, "ad-close", "ad-close", {}},
        ValidCase{false, "screenshot shot.png", "screenshot", {"shot.png"}},
        ValidCase{false, "screenshot out/Shot.PNG", "screenshot", {"out/Shot.PNG"}}));

// Commands of the language whose feature is not in this build: a well-formed line is
// refused before anything runs, so that a scenario never passes by checking nothing.
// Every command of today's language is built, so two stand for them here: a setup
// command `chime [loud]` and a running one `ring N`, entries without an action.
const app::ScenarioCommandTable& TableWithUnbuilt() {
  // The lambda runs once, on the first call, because the table has to be filled by calls to Add
  // before it can become const.
  static const app::ScenarioCommandTable table = [] {
    // Starts from the full headless table, so that real commands such as `platform` can stand in
    // the same text as the two made-up ones.
    app::ScenarioCommandTable t = app::HeadlessCommandTable();
    // The last member, the action, is left empty, and that is what makes the parser answer "not
    // available in this build". The check is still a working one, so a malformed `chime` gets its
    // own error instead.
    t.Add({"chime", app::ScenarioStage::Setup,
           [](const app::ScenarioArgs& c) -> app::ScenarioError {
             // The count is checked first and its error returned at once. After it there is either
             // no argument or one, so the test of the size below is enough to know whether
             // argument 0 exists.
             if (auto e = c.Count(0, 1, "[loud]")) return e;
             // The word is optional, so it is compared only when it was given: `chime` passes,
             // `chime loud` passes, `chime soft` gives "expects [loud], got 'soft'".
             if (c.a.size() == 1) return c.Enum(0, {"loud"}, "[loud]");
             return std::nullopt;
           },
           {}});
    t.Add({"ring", app::ScenarioStage::Running,
           [](const app::ScenarioArgs& c) -> app::ScenarioError {
             // Exactly one argument is needed, and the return on error keeps the next line from
             // reading an argument that is not there.
             if (auto e = c.Count(1, 1, "N")) return e;
             // Argument 0 must lie from 1 to 9, both ends included: `ring 3` passes and `ring 10`
             // is refused with this text after "expects".
             return c.Int(0, 1, 9, "N, a whole number from 1 to 9");
           },
           {}});
    return t;
  }();
  return table;
}
app::ScenarioParseResult ParseWithUnbuilt(const std::string& text) {
  // Same keys as Parse, so a result differs from it only through the two added entries.
  return app::ParseScenario(text, kKeys, TableWithUnbuilt());
}

struct UnbuiltCase {
  bool setup;
  std::string line;
  // The command word alone, without its arguments, as the refusal message names it: `chime loud`
  // is reported as `chime`.
  std::string name;
};
void PrintTo(const UnbuiltCase& c, std::ostream* os) { *os << c.line; }

class UnbuiltLine : public ::testing::TestWithParam<UnbuiltCase> {};

TEST_P(UnbuiltLine, IsRefusedAsNotAvailable) {
  const UnbuiltCase& c = GetParam();
  std::string text = c.setup ? "platform android\n" + c.line + "\nstart\n" : "start\n" + c.line + "\n";
  auto r = ParseWithUnbuilt(text);
  // A refused command leaves no scenario at all, not a partial one, so a caller cannot run the
  // lines that came before it.
  EXPECT_FALSE(r.scenario);
  EXPECT_EQ(r.error, "scenario line 2: " + c.name + " is not available in this build");
}

// Each row satisfies its entry's own check. Otherwise the argument error would come first and the
// missing action would not be what is tested.
INSTANTIATE_TEST_SUITE_P(AllForms, UnbuiltLine,
                         ::testing::Values(
        UnbuiltCase{true, "chime", "chime"},
        UnbuiltCase{true, "chime loud", "chime"},
        UnbuiltCase{false, "ring 3", "ring"}));

// ---- invalid files --------------------------------------------------------------------

struct InvalidCase {
  // The whole text to parse, with its own `start` where the command needs one. Many rows have no
  // newline at the end, which must not change the result.
  std::string text;
  // The complete message, compared character by character, so changing the wording of an error in
  // the parser means changing the rows here as well.
  std::string error;
};
// PrintToString quotes the text and escapes its line breaks and control bytes, so a case of
// several lines stays on one line in the test output.
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class InvalidFile : public ::testing::TestWithParam<InvalidCase> {};

// Checks both halves of a failed parse: no scenario is returned, and the error names the line and
// the offending token.
TEST_P(InvalidFile, IsRejectedWithItsLine) {
  auto r = Parse(GetParam().text);
  EXPECT_FALSE(r.scenario);
  EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Structure, InvalidFile,
    ::testing::Values(
        InvalidCase{"start\nframes 1\ntuch 1 down C4\n", "scenario line 3: unknown command 'tuch'"},
        InvalidCase{"Start\n", "scenario line 1: unknown command 'Start'"},
        InvalidCase{"start\nframes 1\nplatform android\n",
                    "scenario line 3: setup command 'platform' after start (line 1)"},
        InvalidCase{"# c\n\nframes 1\nstart\n", "scenario line 3: running command 'frames' before start"},
        InvalidCase{"dump\n", "scenario line 1: running command 'dump' before start"},
        InvalidCase{"start\nframes 2\n\nstart\n", "scenario line 4: second 'start' (the first is on line 1)"},
        InvalidCase{"start now\n", "scenario line 1: 'start' expects no arguments, got extra argument 'now'"},
        InvalidCase{"start\ntoken \"abc\n", "scenario line 2: unterminated quote in '\"abc'"},
        InvalidCase{"start\ntoken \"a\\\"\n", "scenario line 2: unterminated quote in '\"a\\\"'"},
        // Only the first error counts, and lines are counted through blanks and comments.
        InvalidCase{"\n\n# x\nplatform windows\nbuild nightly\n",
                    "scenario line 4: 'platform' expects android|ios|desktop, got 'windows'"},
        InvalidCase{"start\r\nframes x\r\n", "scenario line 2: 'frames' expects N, a non-negative integer, got 'x'"},
        InvalidCase{"start\nfr\x01mes 1\n", "scenario line 2: unknown command 'fr\\x01mes'"}));

// A table of single commands; the line number is 1 for setup and 2 for running ones.
INSTANTIATE_TEST_SUITE_P(
    Arguments, InvalidFile,
    ::testing::Values(
        InvalidCase{"platform windows", "scenario line 1: 'platform' expects android|ios|desktop, got 'windows'"},
        InvalidCase{"platform Android", "scenario line 1: 'platform' expects android|ios|desktop, got 'Android'"},
        InvalidCase{"platform", "scenario line 1: 'platform' expects android|ios|desktop, got nothing"},
        InvalidCase{"platform ios android",
                    "scenario line 1: 'platform' expects android|ios|desktop, got extra argument 'android'"},
        InvalidCase{"build beta", "scenario line 1: 'build' expects release|debug, got 'beta'"},
        InvalidCase{"version", "scenario line 1: 'version' expects TEXT, got nothing"},
        InvalidCase{"version 1 2", "scenario line 1: 'version' expects TEXT, got extra argument '2'"},
        InvalidCase{"package", "scenario line 1: 'package' expects ID, got nothing"},
        InvalidCase{"clock now",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), got 'now'"},
        InvalidCase{"clock -1",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), got '-1'"},
        InvalidCase{"clock 9223372036854775808",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), got '9223372036854775808'"},
        InvalidCase{"clock 1.5e12",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), got '1.5e12'"},
        // Past the end of the year 9999: a later jump or frame could overflow the clock.
        InvalidCase{"clock 253402300800000",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), "
                    "got '253402300800000'"},
        InvalidCase{"clock 9223372036854775807",
                    "scenario line 1: 'clock' expects UNIX_MS, milliseconds since 1970 (an integer from 0 to 253402300799999), "
                    "got '9223372036854775807'"},
        InvalidCase{"http-base 127.0.0.1:8080",
                    "scenario line 1: 'http-base' expects a URL http://HOST[:PORT] or https://HOST[:PORT], got "
                    "'127.0.0.1:8080'"},
        InvalidCase{"http-base ftp://host",
                    "scenario line 1: 'http-base' expects a URL http://HOST[:PORT] or https://HOST[:PORT], got "
                    "'ftp://host'"},
        InvalidCase{"http-base http://host:0",
                    "scenario line 1: 'http-base' expects a URL http://HOST[:PORT] or https://HOST[:PORT], got "
                    "'http://host:0'"},
        InvalidCase{"http-base http://host:8080/config",
                    "scenario line 1: 'http-base' expects a URL http://HOST[:PORT] or https://HOST[:PORT], got "
                    "'http://host:8080/config'"},
        InvalidCase{"http-base http://",
                    "scenario line 1: 'http-base' expects a URL http://HOST[:PORT] or https://HOST[:PORT], got "
                    "'http://'"},
        InvalidCase{"consent maybe",
                    "scenario line 1: 'consent' expects unknown|not-required|required|obtained [noform], got 'maybe'"},
        InvalidCase{"consent required form",
                    "scenario line 1: 'consent' expects unknown|not-required|required|obtained [noform], got 'form'"},
        InvalidCase{"consent",
                    "scenario line 1: 'consent' expects unknown|not-required|required|obtained [noform], got nothing"},
        InvalidCase{"consent-answer noform",
                    "scenario line 1: 'consent-answer' expects unknown|not-required|required|obtained, got 'noform'"},
        InvalidCase{"consent-fail load",
                    "scenario line 1: 'consent-fail' expects update|load|show MESSAGE, got only 'load'"},
        InvalidCase{"consent-fail load no network",
                    "scenario line 1: 'consent-fail' expects update|load|show MESSAGE, got extra argument 'network'"},
        InvalidCase{"consent-fail fetch x",
                    "scenario line 1: 'consent-fail' expects update|load|show MESSAGE, got 'fetch'"},
        InvalidCase{"mic-caps 48000", "scenario line 1: 'mic-caps' expects MIN MAX, got only '48000'"},
        InvalidCase{"mic-caps -1 0", "scenario line 1: 'mic-caps' expects a non-negative integer rate MIN, got '-1'"},
        InvalidCase{"mic-caps 0 44.1k",
                    "scenario line 1: 'mic-caps' expects a non-negative integer rate MAX, got '44.1k'"},
        InvalidCase{"mic-caps 0 2147483648",
                    "scenario line 1: 'mic-caps' expects a non-negative integer rate MAX, got '2147483648'"},
        InvalidCase{"mic-permission yes",
                    "scenario line 1: 'mic-permission' expects granted|denied|grant-on-ask|deny-on-ask, got 'yes'"},
        InvalidCase{"mic-source take.mp3",
                    "scenario line 1: 'mic-source' expects loopback|silence|FILE.wav, got 'take.mp3'"},
        InvalidCase{"mic-source .wav", "scenario line 1: 'mic-source' expects loopback|silence|FILE.wav, got '.wav'"},
        InvalidCase{"ad-load video ok",
                    "scenario line 1: 'ad-load' expects banner|interstitial|appopen ok|fail [FRAMES], got 'video'"},
        InvalidCase{"ad-load banner maybe",
                    "scenario line 1: 'ad-load' expects banner|interstitial|appopen ok|fail [FRAMES], got 'maybe'"},
        InvalidCase{"ad-load banner",
                    "scenario line 1: 'ad-load' expects banner|interstitial|appopen ok|fail [FRAMES], got only "
                    "'banner'"},
        InvalidCase{"ad-load banner ok -1",
                    "scenario line 1: 'ad-load' expects FRAMES, a non-negative integer, got '-1'"},
        InvalidCase{"ad-load banner ok 1 2",
                    "scenario line 1: 'ad-load' expects banner|interstitial|appopen ok|fail [FRAMES], got extra "
                    "argument '2'"},
        InvalidCase{"window 0 720", "scenario line 1: 'window' expects a whole width W from 1 to 8192, got '0'"},
        InvalidCase{"window 1280 72.5",
                    "scenario line 1: 'window' expects a whole height H from 1 to 8192, got '72.5'"},
        InvalidCase{"window 100000 720",
                    "scenario line 1: 'window' expects a whole width W from 1 to 8192, got '100000'"},
        InvalidCase{"window 1280", "scenario line 1: 'window' expects W H, got only '1280'"},

        InvalidCase{"start\nframes -1", "scenario line 2: 'frames' expects N, a non-negative integer, got '-1'"},
        InvalidCase{"start\nframes 1.5", "scenario line 2: 'frames' expects N, a non-negative integer, got '1.5'"},
        InvalidCase{"start\nframes +3", "scenario line 2: 'frames' expects N, a non-negative integer, got '+3'"},
        InvalidCase{"start\nframes", "scenario line 2: 'frames' expects N, got nothing"},
        InvalidCase{"start\nframes 1 2", "scenario line 2: 'frames' expects N, got extra argument '2'"},
        InvalidCase{"start\nseconds -0.5", "scenario line 2: 'seconds' expects S, a non-negative number, got '-0.5'"},
        InvalidCase{"start\nseconds inf", "scenario line 2: 'seconds' expects S, a non-negative number, got 'inf'"},
        InvalidCase{"start\nseconds nan", "scenario line 2: 'seconds' expects S, a non-negative number, got 'nan'"},
        InvalidCase{"start\nseconds 0x10", "scenario line 2: 'seconds' expects S, a non-negative number, got '0x10'"},
        InvalidCase{"start\nseconds 1e",
                    "scenario line 2: 'seconds' expects S, a non-negative number, got '1e'"},
        InvalidCase{"start\nseconds 1e300",
                    "scenario line 2: 'seconds' expects S, a non-negative number, got '1e300' (too large)"},
        InvalidCase{"start\nseconds 1e999",
                    "scenario line 2: 'seconds' expects S, a non-negative number, got '1e999'"},
        InvalidCase{"start\ntouch 1 down C7", "scenario line 2: unknown key 'C7'"},
        InvalidCase{"start\ntouch 1 down c4", "scenario line 2: unknown key 'c4'"},
        InvalidCase{"start\ntouch 1 move 100", "scenario line 2: unknown key '100' (a screen point needs X and Y)"},
        InvalidCase{"start\ntouch x down C4", "scenario line 2: 'touch' expects an integer finger ID, got 'x'"},
        InvalidCase{"start\ntouch 99999999999 up",
                    "scenario line 2: 'touch' expects an integer finger ID, got '99999999999'"},
        InvalidCase{"start\ntouch 1 press C4",
                    "scenario line 2: 'touch' expects down, move or up after the finger ID, got 'press'"},
        InvalidCase{"start\ntouch 1 down",
                    "scenario line 2: 'touch' expects ID down|move KEY, ID down|move X Y or ID up, got only '1 down'"},
        InvalidCase{"start\ntouch 1",
                    "scenario line 2: 'touch' expects ID down|move KEY, ID down|move X Y or ID up, got only '1'"},
        InvalidCase{"start\ntouch",
                    "scenario line 2: 'touch' expects ID down|move KEY, ID down|move X Y or ID up, got nothing"},
        InvalidCase{"start\ntouch 1 up C4", "scenario line 2: 'touch' expects ID up, got extra argument 'C4'"},
        InvalidCase{"start\ntouch 1 down 1 2 3",
                    "scenario line 2: 'touch' expects ID down|move KEY, ID down|move X Y or ID up, got extra "
                    "argument '3'"},
        InvalidCase{"start\ntouch 1 down left 2", "scenario line 2: 'touch' expects a number X, got 'left'"},
        InvalidCase{"start\ntouch 1 down 2 1e39", "scenario line 2: 'touch' expects a number Y, got '1e39'"},
        InvalidCase{"start\npress", "scenario line 2: 'press' expects NAME, got nothing"},
        InvalidCase{"start\npress Exit Button", "scenario line 2: 'press' expects NAME, got extra argument 'Button'"},
        InvalidCase{"start\nrow a.wav", "scenario line 2: 'row' expects FILE play|share|delete, got only 'a.wav'"},
        InvalidCase{"start\nrow a.wav rename",
                    "scenario line 2: 'row' expects FILE play|share|delete, got 'rename'"},
        InvalidCase{"start\nscroll half", "scenario line 2: 'scroll' expects VALUE, a number, got 'half'"},
        InvalidCase{"start\nscroll 1e-50", "scenario line 2: 'scroll' expects VALUE, a number, got '1e-50'"},
        InvalidCase{"start\ndrag", "scenario line 2: 'drag' expects NAME, got nothing"},
        InvalidCase{"start\ntoken", "scenario line 2: 'token' expects TEXT, got nothing"},
        InvalidCase{"start\nmute a b", "scenario line 2: 'mute' expects TEXT, got extra argument 'b'"},
        InvalidCase{"start\nbackground now",
                    "scenario line 2: 'background' expects no arguments, got extra argument 'now'"},
        InvalidCase{"start\nforeground 1", "scenario line 2: 'foreground' expects no arguments, got extra argument '1'"},
        InvalidCase{"start\nad-close x", "scenario line 2: 'ad-close' expects no arguments, got extra argument 'x'"},
        InvalidCase{"start\ndump all", "scenario line 2: 'dump' expects no arguments, got extra argument 'all'"},
        InvalidCase{"start\nclock-advance -5",
                    "scenario line 2: 'clock-advance' expects MS (an integer from 0 to 253402300799999), got '-5'"},
        InvalidCase{"start\nclock-advance 9223372036854775807",
                    "scenario line 2: 'clock-advance' expects MS (an integer from 0 to 253402300799999), got '9223372036854775807'"},
        InvalidCase{"start\nclock-advance", "scenario line 2: 'clock-advance' expects MS, got nothing"},
        InvalidCase{"start\nscreenshot shot.jpg", "scenario line 2: 'screenshot' expects FILE.png, got 'shot.jpg'"},
        InvalidCase{"start\nscreenshot", "scenario line 2: 'screenshot' expects FILE.png, got nothing"}));

// The reported position counts from 1 at the first character of the JSON, not of the line. In
// `{"from": }` the brace that stands where a value should be is character 10. In `{"a":1} {"b":2}`
// the first object is complete at character 7 and the second begins at 9, which is refused because
// one push carries one object. The message shows the raw text, so the quotes around "text" stay.
INSTANTIATE_TEST_SUITE_P(
    PushJson, InvalidFile,
    ::testing::Values(
        InvalidCase{"start\npush", "scenario line 2: 'push' expects a JSON object, got nothing"},
        InvalidCase{"start\npush # only a comment", "scenario line 2: 'push' expects a JSON object, got nothing"},
        InvalidCase{"start\npush [1, 2]", "scenario line 2: 'push' expects a JSON object, got '[1, 2]'"},
        InvalidCase{"start\npush \"text\"", "scenario line 2: 'push' expects a JSON object, got '\"text\"'"},
        InvalidCase{"start\npush {\"from\": }",
                    "scenario line 2: 'push' expects a JSON object, got '{\"from\": }' (bad JSON at character 10)"},
        InvalidCase{"start\npush {\"a\":1} {\"b\":2}",
                    "scenario line 2: 'push' expects a JSON object, got '{\"a\":1} {\"b\":2}' (bad JSON at "
                    "character 9)"},
        // A number no double holds: the JSON reader refuses it with another kind of error.
        InvalidCase{"start\npush {\"a\":1e99999}",
                    "scenario line 2: 'push' expects a JSON object, got '{\"a\":1e99999}'"},
        // An object the push client would not deliver.
        InvalidCase{"start\npush {\"data\": [1]}",
                    "scenario line 2: 'push' expects a JSON object, got '{\"data\": [1]}' (the \"data\" of a push "
                    "message must be an object)"}));

// ---- quoting, comments and the rest of a line -----------------------------------------

app::ScenarioCommand OnlyRunning(const std::string& line,
                                 const app::ScenarioCommandTable& commands = Table()) {
  // Wraps one running line in a minimal file. `start` is accepted with any table, even one that
  // holds a single command, because the parser does not look it up there.
  auto r = app::ParseScenario("start\n" + line + "\n", kKeys, commands);
  // Not an ASSERT, because those return without a value and cannot be used in a function that
  // returns one. The test below therefore repeats the condition and leaves by hand.
  EXPECT_TRUE(r.scenario) << r.error;
  if (!r.scenario || r.scenario->run.size() != 1) {
    ADD_FAILURE() << "expected one running command from: " << line;
    // An empty command lets the caller go on to its comparisons, which then fail normally instead
    // of reading a missing element.
    return {};
  }
  return r.scenario->run[0];
}

// The literals carry C++ escapes on top of the scenario's own. The second row is the line `mute
// "say \"hi\""` in a file, and its single argument is `say "hi"`. Inside quotes a backslash is
// consumed only before a quote or another backslash.
TEST(ScenarioQuoting, QuotesEscapesAndComments) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
    // Rows that leave out the name are about `mute`, which takes a single free text and so shows
    // the tokenizer's result directly. Only the `row` case, which needs two arguments, sets it.
    std::string name = "mute";
  } cases[] = {
      {"mute \"a b\"", {"a b"}},
      {"mute \"say \\\"hi\\\"\"", {"say \"hi\""}},
      {"mute \"back\\\\slash\"", {"back\\slash"}},
      {"mute \"a\\\\\"", {"a\\"}},  // \\ then the closing quote
      {"mute \"tab\\there\"", {"tab\\there"}},  // other backslashes are kept
      {"mute back\\slash", {"back\\slash"}},    // outside quotes a backslash is text
      {"mute \"\"", {""}},
      {"mute ab\"c d\"e", {"abc de"}},  // a quoted part inside a word joins it
      {"mute \"#not a comment\"", {"#not a comment"}},
      {"mute a#b", {"a#b"}},  // '#' inside a word is text
      {"mute abc # a comment", {"abc"}},
      {"mute abc #", {"abc"}},
      {"mute\tabc\t", {"abc"}},
      {"  \t mute   abc   ", {"abc"}},
      {"row \"my \\\"best\\\" take.wav\" share", {"my \"best\" take.wav", "share"}, "row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto cmd = OnlyRunning(c.line);
    EXPECT_EQ(cmd.name, c.name);
    EXPECT_EQ(cmd.args, c.args);
  }
}

// A hash opens a comment only where a new word would begin. In `C4#  # the black key` the first
// hash belongs to the key name, and the second, after blanks, starts the comment.
TEST(ScenarioQuoting, KeyNamesWithHashAreNotComments) {
  auto cmd = OnlyRunning("touch 3 down C4#  # the black key");
  EXPECT_EQ(cmd.args, (std::vector<std::string>{"3", "down", "C4#"}));
  auto r = Parse("start\ntouch 3 down C4 #\n");  // the blank makes it a comment: key C4
  ASSERT_TRUE(r.scenario) << r.error;
  EXPECT_EQ(r.scenario->run[0].args.back(), "C4");
}

TEST(ScenarioQuoting, TheNameCanBeQuotedButIsStillANameLookup) {
  // The quotes are removed before the lookup, so `"dump"` finds the same entry as the bare word.
  EXPECT_EQ(OnlyRunning("\"dump\"").name, "dump");
  // The blank inside the quotes becomes part of the name, so the table is asked for `du mp` as one
  // word and the message shows it without its quotes.
  EXPECT_EQ(Parse("start\n\"du mp\"\n").error, "scenario line 2: unknown command 'du mp'");
}

TEST(ScenarioRest, IsTheRawTrimmedTextAfterTheName) {
  // Blanks sit before the name, after it, inside the quotes and before the comment. Only those
  // inside the quotes may survive in `rest`, and the quotes themselves stay too, unlike in `args`.
  auto cmd = OnlyRunning("  mute   \"ring  off\"   # why");
  EXPECT_EQ(cmd.rest, "\"ring  off\"");
  EXPECT_EQ(OnlyRunning("dump").rest, "");
  EXPECT_EQ(OnlyRunning("dump # x").rest, "");
}

// `push` depends on `rest`, because splitting JSON into words would lose its quotes and blanks.
// This checks that the text comes through byte for byte and still parses as JSON.
TEST(ScenarioRest, PushKeepsTheJsonWithItsBlanksHashesAndEscapes) {
  const std::string json =
      R"({"from": "/topics/all", "notification": {"title": "New #1 \"hit\"", "body": "a  b"}, "data": {"k": "v\\"}})";
  // A table of its own: the tokenizer keeps the rest for any command.
  app::ScenarioCommandTable commands;
  // The check accepts anything, so only the tokenizer is tested. The action does nothing but must
  // be present, since an entry without one is refused as not available in this build.
  commands.Add({"push", app::ScenarioStage::Running,
                [](const app::ScenarioArgs&) -> app::ScenarioError { return std::nullopt; },
                [](const app::ScenarioCommand&) {}});
  // The hash in `New #1` lies inside a JSON string and must stay, while the one after the closing
  // brace starts a comment. The value of `k` ends in two backslashes, so the quote after them
  // closes the string. Taken as an escaped quote, it would leave the string open and swallow the
  // comment.
  auto cmd = OnlyRunning("push " + json + "   # a comment after the JSON", commands);
  EXPECT_EQ(cmd.name, "push");
  EXPECT_EQ(cmd.rest, json);
  auto parsed = nlohmann::json::parse(cmd.rest);
  EXPECT_EQ(parsed["notification"]["title"], "New #1 \"hit\"");
  // Two backslashes in the JSON text stand for one, which the C++ literal again writes as two.
  EXPECT_EQ(parsed["data"]["k"], "v\\");
}

TEST(ScenarioRest, PushWithAnUnclosedJsonStringIsAnUnterminatedQuote) {
  // The tokenizer fails before the JSON is looked at, so the message is about the quote and not
  // about `push`. The token it shows starts at the quote that is still open, `"x}`, and not at the
  // beginning of the JSON.
  EXPECT_EQ(Parse("start\npush {\"from\": \"x}\n").error, "scenario line 2: unterminated quote in '\"x}'");
}

// ---- the file as a whole --------------------------------------------------------------

TEST(ScenarioFile, KeepsOrderLinesAndTheSplitAtStart) {
  const std::string text =
      "\xEF\xBB\xBF# a comment first\r\n"
      "platform android\r\n"
      "\n"
      "clock 1767225600000\n"
      "start\n"
      "frames 10   # ten frames\n"
      "   \t\n"
      "press CouplerButton\n"
      "touch 1 down C4\n"
      "dump";  // no newline at the end
  auto r = Parse(text);
  ASSERT_TRUE(r.scenario) << r.error;
  const auto& s = *r.scenario;
  EXPECT_TRUE(s.hasStart);
  // Fatal, like the check of the running half below, because the elements are indexed right after
  // it.
  ASSERT_EQ(s.setup.size(), 2u);
  EXPECT_EQ(s.setup[0].name, "platform");
  EXPECT_EQ(s.setup[0].args, std::vector<std::string>{"android"});  // no '\r' left over
  EXPECT_EQ(s.setup[0].line, 2);
  EXPECT_EQ(s.setup[1].line, 4);
  ASSERT_EQ(s.run.size(), 4u);
  // Names and line numbers are gathered first and compared as whole lists, so a failure shows the
  // full order and not just the first difference.
  std::vector<std::string> names;
  std::vector<int> lines;
  for (const auto& c : s.run) {
    names.push_back(c.name);
    lines.push_back(c.line);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"frames", "press", "touch", "dump"}));
  EXPECT_EQ(lines, (std::vector<int>{6, 8, 9, 10}));
}

TEST(ScenarioFile, WithoutStartOrEmptyIsValid) {
  // A text with setup lines alone is accepted. Its `hasStart` is false, and that flag is the only
  // sign that nothing was asked to run.
  auto setupOnly = Parse("platform ios\nwindow 800 600\n");
  ASSERT_TRUE(setupOnly.scenario) << setupOnly.error;
  EXPECT_FALSE(setupOnly.scenario->hasStart);
  EXPECT_EQ(setupOnly.scenario->setup.size(), 2u);
  // A text that is empty, blank, only a comment or only a byte order mark is a valid scenario with
  // nothing in it, not an error.
  for (const char* text : {"", "\n", "# nothing\n\n", "\xEF\xBB\xBF"}) {
    auto r = Parse(text);
    ASSERT_TRUE(r.scenario) << r.error;
    EXPECT_FALSE(r.scenario->hasStart);
    EXPECT_TRUE(r.scenario->setup.empty());
    EXPECT_TRUE(r.scenario->run.empty());
  }
  // The run list is empty here as well, so an empty list does not tell whether the text had a
  // `start`. `hasStart` has to be read for that.
  auto justStart = Parse("start");
  ASSERT_TRUE(justStart.scenario);
  EXPECT_TRUE(justStart.scenario->hasStart);
}

// Compares the table with two written lists in both directions. A command added to or removed from
// the headless table must be changed here too, in the list of its stage, or this fails.
TEST(ScenarioFile, TheTableHoldsExactlyTheCommandsOfTheLanguage) {
  const std::vector<std::string> setup = {"platform", "build",          "version",      "package",
                                          "installed", "clock",         "http-base",    "consent",
                                          "consent-answer", "consent-fail", "mic-devices", "mic-caps",
                                          "mic-permission", "mic-source", "ad-load",     "window", "sound"};
  const std::vector<std::string> running = {"frames", "seconds", "touch",      "press",         "row",
                                            "scroll", "drag",    "push",       "token",         "background",
                                            "foreground", "mute", "ad-close", "midi",          "clock-advance",
                                            "dump",   "screenshot", "back", "midi-ports",
                                            // the sound panel's
                                            "transpose", "stop", "lower-coupler", "drone", "volume", "reverb",
                                            "raga", "raga-silent", "rec-source"};
  // The ones this build cannot carry out yet; each gains an action when its feature lands.
  // Every command of the language has its feature in this build.
  const std::vector<std::string> unbuilt = {};
  std::vector<std::string> all;
  for (const auto& n : setup) {
    const app::ScenarioCommandEntry* e = Table().Find(n);
    // Stops here when the name is missing, because the next line reads through the pointer.
    ASSERT_TRUE(e) << n;
    EXPECT_EQ(e->stage, app::ScenarioStage::Setup) << n;
    all.push_back(n);
  }
  for (const auto& n : running) {
    const app::ScenarioCommandEntry* e = Table().Find(n);
    ASSERT_TRUE(e) << n;
    EXPECT_EQ(e->stage, app::ScenarioStage::Running) << n;
    all.push_back(n);
  }
  for (const auto& n : all) {
    bool isUnbuilt = std::find(unbuilt.begin(), unbuilt.end(), n) != unbuilt.end();
    // Both sides are reduced to bool, so the check works both ways: an unlisted command without an
    // action fails, and so does a listed one that has gained its action.
    EXPECT_EQ(static_cast<bool>(Table().Find(n)->action), !isUnbuilt) << n;
  }
  // Names() gives the names in sorted order, so the joined lists are sorted before the comparison.
  // Since the lists must be equal, this also catches a command in the table that neither list
  // mentions.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(Table().Names(), all);
  // `start` is handled by the parser itself and is not an entry. `Dump` shows that the lookup
  // minds upper and lower case, and the empty name finds nothing.
  for (const char* n : {"start", "expect-exit", "", "Dump", "sleep"}) EXPECT_FALSE(Table().Find(n)) << n;
  EXPECT_EQ(Parse("start\nexpect-exit 0\n").error, "scenario line 2: unknown command 'expect-exit'");
}

// Fixes the order of the checks for a single line: first its place relative to `start`, then its
// arguments, and last whether the entry has an action. A line with two problems reports the
// earlier kind.
TEST(ScenarioFile, UnbuiltCommandsAreCheckedInPlaceFirst) {
  // Where a line stands and what it holds are checked before whether this build has it,
  // so a file is right in every other way by the time the feature lands.
  EXPECT_EQ(ParseWithUnbuilt("start\nchime\n").error, "scenario line 2: setup command 'chime' after start (line 1)");
  EXPECT_EQ(ParseWithUnbuilt("ring 3\n").error, "scenario line 1: running command 'ring' before start");
  // The bad argument is reported although `chime` could not run anyway, so the author of a
  // scenario learns of the mistake now.
  EXPECT_EQ(ParseWithUnbuilt("chime soft\nstart\n").error,
            "scenario line 1: 'chime' expects [loud], got 'soft'");
  EXPECT_EQ(ParseWithUnbuilt("start\nring 10\n").error,
            "scenario line 2: 'ring' expects N, a whole number from 1 to 9, got '10'");
  // The first refused line wins, whether it is refused for its form or for this build.
  EXPECT_EQ(ParseWithUnbuilt("ring 1\nstart\n").error, "scenario line 1: running command 'ring' before start");
  EXPECT_EQ(ParseWithUnbuilt("chime\nplatform windows\nstart\n").error,
            "scenario line 1: chime is not available in this build");
}

TEST(ScenarioCommandTable, RefusesAnEntryItCannotUse) {
  auto check = [](const app::ScenarioArgs&) -> app::ScenarioError { return std::nullopt; };
  app::ScenarioCommandTable t;
  // An entry without an action is allowed, which is how a command that cannot be carried out yet
  // is declared. It also gives the next case a name to collide with.
  t.Add({"beep", app::ScenarioStage::Running, check, {}});
  // A name may be used once in the whole table, not once for each stage: `beep` as a setup command
  // is refused because a running `beep` exists.
  EXPECT_THROW(t.Add({"beep", app::ScenarioStage::Setup, check, [](const app::ScenarioCommand&) {}}),
               std::logic_error);
  // The parser gives this word its own meaning, so an entry with this name could not be reached.
  EXPECT_THROW(t.Add({"start", app::ScenarioStage::Running, check, {}}), std::logic_error);
  EXPECT_THROW(t.Add({"", app::ScenarioStage::Running, check, {}}), std::logic_error);
  // The check is required, unlike the action, since the parser calls it for a line of that
  // command.
  EXPECT_THROW(t.Add({"quiet", app::ScenarioStage::Running, {}, {}}), std::logic_error);
  // A refused Add leaves the table as it was, so after four failures only the first entry is
  // there.
  EXPECT_EQ(t.Names(), std::vector<std::string>{"beep"});
}

// The values sit near the ends of the types they are converted to: 2147483647 and -2147483648 for
// int, 3.4e38 just below the largest float, 1e-37 just above the smallest normal one, and
// 9223372036854775807 for a 64-bit integer. Widening a range in the parser needs a matching
// conversion in the runner.
TEST(ScenarioFile, AcceptedNumbersAreSafeForTheRunnersConversions) {
  // The runner reads arguments with std::stoi/stoll/stof/stod, which throw on what they
  // cannot represent; whatever the parser accepts must convert.
  auto r = Parse(
      "mic-caps 2147483647 0\n"
      "clock 253402300799999\n"
      "start\n"
      "touch -2147483648 down 3.4e38 -3.4e38\n"
      "touch 2147483647 move 1e-37 0\n"
      "scroll -0\n"
      "seconds 1e-300\n"
      "frames 9223372036854775807\n");
  ASSERT_TRUE(r.scenario) << r.error;
  const auto& s = *r.scenario;
  EXPECT_NO_THROW((void)std::stoi(s.setup[0].args[0]));
  EXPECT_NO_THROW((void)std::stoll(s.setup[1].args[0]));
  EXPECT_NO_THROW((void)std::stoi(s.run[0].args[0]));
  // For `touch`, argument 0 is the finger, 1 the word down or move, and 2 and 3 are X and Y, so
  // the coordinates start at index 2.
  EXPECT_NO_THROW((void)std::stof(s.run[0].args[2]));
  EXPECT_NO_THROW((void)std::stof(s.run[0].args[3]));
  EXPECT_NO_THROW((void)std::stoi(s.run[1].args[0]));
  EXPECT_NO_THROW((void)std::stof(s.run[1].args[2]));
  EXPECT_NO_THROW((void)std::stof(s.run[2].args[0]));
  EXPECT_NO_THROW((void)std::stod(s.run[3].args[0]));
  EXPECT_NO_THROW((void)std::stoll(s.run[4].args[0]));
  // One step past each limit: 1e-39 and 1e-46 are too small for a normal float, 3.5e38 is above
  // the largest one, and 1e-320 is too small for a normal double. The standard conversions can
  // report such values as out of range by throwing, so the parser has to refuse them first.
  for (const char* bad : {"start\ntouch 1 down 1e-39 0", "start\ntouch 1 down 0 3.5e38", "start\nscroll 1e-46",
                          "start\nseconds 1e-320"}) {
    EXPECT_FALSE(Parse(bad).scenario) << bad;
  }
}

// Gives each test an empty folder of its own under the system's temporary directory and removes it
// afterwards.
class ScenarioFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture that run at the same time in
    // separate processes do not delete each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("scenario_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was stopped before TearDown may have left its folder behind, and old files in it
    // could change a result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(ScenarioFileOnDisk, ReadsTheFile) {
  auto path = (dir / "demo.scenario").string();
  // The stream is a temporary that is closed at the end of this statement, so the text is on disk
  // before the parser opens the file.
  std::ofstream(path, std::ios::binary) << "platform android\nstart\nframes 3\ntouch 1 down C4\nframes 1\n";
  auto r = app::ParseScenarioFile(path, kKeys, Table());
  ASSERT_TRUE(r.scenario) << r.error;
  EXPECT_EQ(r.scenario->setup.size(), 1u);
  EXPECT_EQ(r.scenario->run.size(), 3u);

  std::ofstream(path, std::ios::binary | std::ios::trunc) << "start\nframes 1\ntouch 1 down C7\n";
  // An error in the content reads the same as for text in memory, with the line but without the
  // path. Only a file that cannot be read is named in its message.
  EXPECT_EQ(app::ParseScenarioFile(path, kKeys, Table()).error, "scenario line 3: unknown key 'C7'");
}

TEST_F(ScenarioFileOnDisk, AnUnreadableFileIsNamed) {
  auto missing = (dir / "missing.scenario").string();
  auto r = app::ParseScenarioFile(missing, kKeys, Table());
  EXPECT_FALSE(r.scenario);
  // The text after the last colon is the system's reason for the failed open, so the message tells
  // a wrong path from other causes.
  EXPECT_EQ(r.error, "cannot read scenario file '" + missing + "': No such file or directory");

  auto asDir = app::ParseScenarioFile(dir.string(), kKeys, Table());
  EXPECT_FALSE(asDir.scenario);
  // For a directory only the beginning is compared, because the reason that follows is not fixed
  // here. Searching backwards from position 0 can match only at the very start, so a result of 0
  // means that the message begins with this text.
  EXPECT_EQ(asDir.error.rfind("cannot read scenario file '" + dir.string() + "': ", 0), 0u) << asDir.error;
}

TEST_F(ScenarioFileOnDisk, BinaryGarbageGivesAReadableError) {
  auto path = (dir / "garbage.scenario").string();
  // The literal is split after \x7f because E is also a hex digit and would be taken into the
  // escape. The length 6 covers that byte, the letters ELF, and the bytes 2 and 1. The zero byte
  // is added as a string of its own, since a plain literal would end at it.
  std::string bytes = std::string("\x7f" "ELF\x02\x01", 6) + std::string(1, '\0') + "rest";
  std::ofstream(path, std::ios::binary) << bytes;
  // Without a blank or a line break the whole content is one word, so it is reported as an unknown
  // command. Unprintable bytes, the zero byte included, appear as two-digit escapes, and the text
  // after the zero byte is not lost.
  EXPECT_EQ(app::ParseScenarioFile(path, kKeys, Table()).error, "scenario line 1: unknown command '\\x7fELF\\x02\\x01\\x00rest'");
}

}  // namespace

namespace {
namespace fs = std::filesystem;

// A token in an error message is cut at exactly 80 characters, however long it is.
TEST(ScenarioQuoting, ATokenInAMessageIsCutAtEightyCharacters) {
  const std::string eighty(80, 'x');
  EXPECT_EQ(app::QuoteScenarioToken(std::string(79, 'x')), "'" + std::string(79, 'x') + "'");
  // The limit itself still fits: 80 characters are shown whole and without dots, and 81 are the
  // first to be cut. The dots are added to the 80 kept characters and do not replace some of them,
  // so a cut token fills 83 places between its quotes.
  EXPECT_EQ(app::QuoteScenarioToken(eighty), "'" + eighty + "'");
  EXPECT_EQ(app::QuoteScenarioToken(eighty + "y"), "'" + eighty + "...'");
  EXPECT_EQ(app::QuoteScenarioToken(std::string(100000, 'x')), "'" + eighty + "...'");
}

// `seconds S` runs S * 60 frames rounded up, and a value whose product lands a hair
// above a whole number in floating point (4.15 * 60 = 249.00000000000003) is that
// whole number of frames.
TEST(ScenarioSeconds, RunTheFramesTheySay) {
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "scenario-seconds";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* seconds;
    // The counts follow from 60 frames a second: 0.05 * 60 is 3, and 0.01 * 60 is 0.6, which is
    // rounded up to 1 so that a short wait is not lost. Zero seconds must run no frame at all.
    long frames;
  } cases[] = {{"0.05", 3}, {"4.15", 249}, {"8.3", 498}, {"0.01", 1}, {"1", 60}, {"0", 0}};
  // The first dump is the starting point. After it each `seconds` line is followed by a dump of
  // its own, so the six cases give seven states.
  std::string text = "start\ndump\n";
  for (const auto& c : cases) text += std::string("seconds ") + c.seconds + "\ndump\n";
  std::ofstream(dir / "s.scenario") << text;
  const std::string out = (dir / "out.txt").string();
  const std::string command = std::string(SONARIS_BINARY_DIR) + "/sonaris --headless " + (dir / "s.scenario").string() +
                              " --data-dir " + (dir / "data").string() + " > " + out + " 2>/dev/null";
  // The shell's status is that of the program, so a scenario that is refused or fails stops the
  // test here, before its output is read.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out);
  std::vector<long> frames;
  // Other lines are printed as well, so only those beginning with `STATE ` are used. The JSON
  // starts right after these 6 characters, and its `frame` field is the running frame count.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("STATE ", 0) == 0) frames.push_back(nlohmann::json::parse(line.substr(6))["frame"].get<long>());
  // Has to hold before the loop below, which reads one element past the index of each case.
  ASSERT_EQ(frames.size(), std::size(cases) + 1);
  // Case i lies between dump i and dump i + 1, so the difference of their counts is what that
  // `seconds` line ran. Frames that passed before the first dump cancel out, and a dump must not
  // advance the count itself.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(frames[i + 1] - frames[i], cases[i].frames) << "seconds " << cases[i].seconds;
  // Not reached when one of the fatal checks above fails, so the scenario and its output stay for
  // inspection. The next run clears the folder before it starts.
  fs::remove_all(dir);
}
}  // namespace
