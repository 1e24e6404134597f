#include "app/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

namespace app {
namespace {

using Error = std::optional<std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A token as it appears in a message: in single quotes, control bytes made visible and
// very long text cut, so that a binary file gives a readable error.
std::string Quote(std::string_view s) {
  constexpr size_t kMax = 80;
  std::string out = "'";
  size_t n = 0;
  for (char ch : s) {
    if (n++ == kMax) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += "'";
  return out;
}

std::string Join(const std::vector<std::string>& v, size_t from = 0) {
  std::string out;
  for (size_t i = from; i < v.size(); ++i) {
    if (i > from) out += ' ';
    out += v[i];
  }
  return out;
}

// ---- tokens ---------------------------------------------------------------------------

struct Tokens {
  std::vector<std::string> words;
  std::string rest;  // raw text after the first word, comment removed, trimmed
};

// Splits a line at blanks. A double quote anywhere opens a quoted part (so JSON strings
// keep their blanks and '#'), inside which \" and \\ stand for " and \. '#' at the start
// of a word, outside quotes, begins a comment; inside a word it is text (key "C4#").
Error Tokenize(std::string_view line, Tokens& out) {
  std::string cur;
  bool inWord = false;
  bool inQuote = false;
  size_t quoteStart = 0;
  size_t firstWordEnd = std::string_view::npos;
  size_t end = line.size();
  auto finishWord = [&](size_t at) {
    out.words.push_back(std::move(cur));
    cur.clear();
    inWord = false;
    if (out.words.size() == 1) firstWordEnd = at;
  };
  size_t i = 0;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        cur += line[++i];
      } else if (c == '"') {
        inQuote = false;
      } else {
        cur += c;
      }
    } else if (IsBlank(c)) {
      if (inWord) finishWord(i);
    } else if (c == '#' && !inWord) {
      end = i;
      break;
    } else {
      if (c == '"') {
        inQuote = true;
        quoteStart = i;
      } else {
        cur += c;
      }
      inWord = true;
    }
  }
  if (inQuote) return "unterminated quote in " + Quote(Trim(line.substr(quoteStart)));
  if (inWord) finishWord(end);
  if (firstWordEnd != std::string_view::npos && firstWordEnd < end)
    out.rest = std::string(Trim(line.substr(firstWordEnd, end - firstWordEnd)));
  return std::nullopt;
}

// ---- argument forms -------------------------------------------------------------------

bool ParseInt64(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(s[i])) || (i == 0 && s[i] == '-' && s.size() > 1))) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

// Plain decimal notation with an optional exponent: no "inf", "nan" or hex, which
// strtod would take.
bool ParseDecimal(std::string_view s, double& out) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - start;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  std::string_view body = s.front() == '+' ? s.substr(1) : s;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
  return ec == std::errc{} && p == body.data() + body.size() && std::isfinite(out);
}

// Within what strtof/strtod return without ERANGE: std::stof and std::stod throw on it.
bool FitsFloat(double v) { return v == 0 || (std::fabs(v) >= FLT_MIN && std::fabs(v) <= FLT_MAX); }
bool FitsDouble(double v) { return v == 0 || std::fabs(v) >= DBL_MIN; }

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() <= suffix.size()) return false;  // the name before the suffix must not be empty
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

bool OneOf(std::string_view s, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), s) != options.end();
}

constexpr const char* kConsentStatuses = "unknown|not-required|required|obtained";
bool IsConsentStatus(std::string_view s) { return OneOf(s, {"unknown", "not-required", "required", "obtained"}); }

// What each check sees of a command.
struct Check {
  const ScenarioCommand& cmd;
  const std::vector<std::string>& keyNames;
  const std::vector<std::string>& a = cmd.args;

  std::string Cmd() const { return Quote(cmd.name); }

  // Argument count between min and max (max < 0: no limit).
  Error Count(size_t min, long max, std::string_view usage) const {
    if (a.size() < min) {
      if (a.empty()) return Cmd() + " expects " + std::string(usage) + ", got nothing";
      return Cmd() + " expects " + std::string(usage) + ", got only " + Quote(Join(a));
    }
    if (max >= 0 && a.size() > static_cast<size_t>(max))
      return Cmd() + " expects " + std::string(usage) + ", got extra argument " + Quote(a[static_cast<size_t>(max)]);
    return std::nullopt;
  }

  Error Enum(size_t i, std::initializer_list<std::string_view> options, std::string_view usage) const {
    if (OneOf(a[i], options)) return std::nullopt;
    return Cmd() + " expects " + std::string(usage) + ", got " + Quote(a[i]);
  }

  // A whole number in [min, max]; `what` says what was expected.
  Error Int(size_t i, int64_t min, int64_t max, std::string_view what) const {
    int64_t v = 0;
    if (ParseInt64(a[i], v) && v >= min && v <= max) return std::nullopt;
    return Cmd() + " expects " + std::string(what) + ", got " + Quote(a[i]);
  }

  // A decimal number; toFloat: the runner reads it as a float.
  Error Number(size_t i, bool nonNegative, bool toFloat, std::string_view what, double* out = nullptr) const {
    double v = 0;
    bool ok = ParseDecimal(a[i], v) && (!nonNegative || v >= 0) && (toFloat ? FitsFloat(v) : FitsDouble(v));
    if (ok) {
      if (out) *out = v;
      return std::nullopt;
    }
    return Cmd() + " expects " + std::string(what) + ", got " + Quote(a[i]);
  }
};

constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

Error Nothing(const Check& c) { return c.Count(0, 0, "no arguments"); }

Error OneText(const Check& c, std::string_view usage) { return c.Count(1, 1, usage); }

Error CheckTouch(const Check& c) {
  constexpr std::string_view usage = "ID down|move KEY, ID down|move X Y or ID up";
  if (auto e = c.Count(2, 4, usage)) return e;
  if (auto e = c.Int(0, kIntMin, kIntMax, "an integer finger ID")) return e;
  const std::string& phase = c.a[1];
  if (phase == "up") return c.Count(2, 2, "ID up");
  if (phase != "down" && phase != "move")
    return c.Cmd() + " expects down, move or up after the finger ID, got " + Quote(phase);
  if (c.a.size() == 2) return c.Count(3, 4, usage);
  if (c.a.size() == 3) {
    const std::string& key = c.a[2];
    if (std::find(c.keyNames.begin(), c.keyNames.end(), key) != c.keyNames.end()) return std::nullopt;
    double ignored = 0;
    if (ParseDecimal(key, ignored)) return "unknown key " + Quote(key) + " (a screen point needs X and Y)";
    return "unknown key " + Quote(key);
  }
  if (auto e = c.Number(2, false, true, "a number X")) return e;
  return c.Number(3, false, true, "a number Y");
}

Error CheckConsent(const Check& c) {
  std::string usage = std::string(kConsentStatuses) + " [noform]";
  if (auto e = c.Count(1, 2, usage)) return e;
  if (!IsConsentStatus(c.a[0])) return c.Cmd() + " expects " + usage + ", got " + Quote(c.a[0]);
  if (c.a.size() == 2 && c.a[1] != "noform") return c.Cmd() + " expects " + usage + ", got " + Quote(c.a[1]);
  return std::nullopt;
}

Error CheckConsentAnswer(const Check& c) {
  if (auto e = c.Count(1, 1, kConsentStatuses)) return e;
  if (!IsConsentStatus(c.a[0])) return c.Cmd() + " expects " + kConsentStatuses + ", got " + Quote(c.a[0]);
  return std::nullopt;
}

Error CheckHttpBase(const Check& c) {
  if (auto e = c.Count(1, 1, "URL")) return e;
  std::string_view url = c.a[0];
  std::string why = c.Cmd() + " expects a URL http://HOST[:PORT] or https://HOST[:PORT], got " + Quote(url);
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return why;
  std::string_view scheme = url.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") return why;
  std::string_view hostPort = url.substr(schemeEnd + 3);
  if (!hostPort.empty() && hostPort.back() == '/') hostPort.remove_suffix(1);
  // Only scheme, host and port are replaced; a path would be silently dropped.
  std::string_view host = hostPort;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {  // [::1]:8080
    size_t close = host.find(']');
    if (close == std::string_view::npos) return why;
    std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return why;
      port = after.substr(1);
      if (port.empty()) return why;
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    if (port.empty()) return why;
  }
  bool bracketed = !host.empty() && host.front() == '[';
  if (host.empty() || host == "[]") return why;
  for (char ch : bracketed ? host.substr(1, host.size() - 2) : host)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_' ||
          (bracketed && ch == ':')))
      return why;
  if (!port.empty()) {
    int64_t p = 0;
    if (!ParseInt64(port, p) || p < 1 || p > 65535) return why;
  }
  return std::nullopt;
}

Error CheckPush(const Check& c) {
  std::string why = c.Cmd() + " expects a JSON object, got " + Quote(c.cmd.rest);
  if (c.cmd.rest.empty()) return c.Cmd() + " expects a JSON object, got nothing";
  try {
    nlohmann::json j = nlohmann::json::parse(c.cmd.rest);
    if (!j.is_object()) return why;
  } catch (const nlohmann::json::parse_error& e) {
    return why + " (bad JSON at character " + std::to_string(e.byte) + ")";
  }
  return std::nullopt;
}

struct CommandInfo {
  bool setup;
  std::function<Error(const Check&)> check;
};

const std::map<std::string, CommandInfo, std::less<>>& Commands() {
  static const std::map<std::string, CommandInfo, std::less<>> table = {
      // Setup, before start.
      {"platform", {true, [](const Check& c) -> Error {
         constexpr auto u = "android|ios|desktop";
         if (auto e = c.Count(1, 1, u)) return e;
         return c.Enum(0, {"android", "ios", "desktop"}, u);
       }}},
      {"build", {true, [](const Check& c) -> Error {
         constexpr auto u = "release|debug";
         if (auto e = c.Count(1, 1, u)) return e;
         return c.Enum(0, {"release", "debug"}, u);
       }}},
      {"version", {true, [](const Check& c) { return OneText(c, "TEXT"); }}},
      {"package", {true, [](const Check& c) { return OneText(c, "ID"); }}},
      {"installed", {true, [](const Check& c) { return c.Count(0, -1, "PACKAGE..."); }}},
      {"clock", {true, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "UNIX_MS")) return e;
         return c.Int(0, 0, kInt64Max, "UNIX_MS, milliseconds since 1970 (a non-negative integer)");
       }}},
      {"http-base", {true, CheckHttpBase}},
      {"consent", {true, CheckConsent}},
      {"consent-answer", {true, CheckConsentAnswer}},
      {"consent-fail", {true, [](const Check& c) -> Error {
         constexpr auto u = "update|load|show MESSAGE";
         if (auto e = c.Count(2, 2, u)) return e;
         return c.Enum(0, {"update", "load", "show"}, u);
       }}},
      {"mic-devices", {true, [](const Check& c) { return c.Count(0, -1, "NAME..."); }}},
      {"mic-caps", {true, [](const Check& c) -> Error {
         if (auto e = c.Count(2, 2, "MIN MAX")) return e;
         if (auto e = c.Int(0, 0, kIntMax, "a non-negative integer rate MIN")) return e;
         return c.Int(1, 0, kIntMax, "a non-negative integer rate MAX");
       }}},
      {"mic-permission", {true, [](const Check& c) -> Error {
         constexpr auto u = "granted|denied|grant-on-ask|deny-on-ask";
         if (auto e = c.Count(1, 1, u)) return e;
         return c.Enum(0, {"granted", "denied", "grant-on-ask", "deny-on-ask"}, u);
       }}},
      {"mic-source", {true, [](const Check& c) -> Error {
         constexpr auto u = "loopback|silence|FILE.wav";
         if (auto e = c.Count(1, 1, u)) return e;
         const std::string& s = c.a[0];
         if (s == "loopback" || s == "silence" || EndsWithNoCase(s, ".wav")) return std::nullopt;
         return c.Cmd() + " expects " + u + ", got " + Quote(s);
       }}},
      {"ad-load", {true, [](const Check& c) -> Error {
         constexpr auto u = "banner|interstitial|appopen ok|fail [FRAMES]";
         if (auto e = c.Count(2, 3, u)) return e;
         if (auto e = c.Enum(0, {"banner", "interstitial", "appopen"}, u)) return e;
         if (auto e = c.Enum(1, {"ok", "fail"}, u)) return e;
         if (c.a.size() == 3) return c.Int(2, 0, kIntMax, "FRAMES, a non-negative integer");
         return std::nullopt;
       }}},
      {"window", {true, [](const Check& c) -> Error {
         if (auto e = c.Count(2, 2, "W H")) return e;
         std::string range = " from 1 to " + std::to_string(kScenarioMaxWindowSide);
         if (auto e = c.Int(0, 1, kScenarioMaxWindowSide, "a whole width W" + range)) return e;
         return c.Int(1, 1, kScenarioMaxWindowSide, "a whole height H" + range);
       }}},

      // Running, after start.
      {"frames", {false, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "N")) return e;
         return c.Int(0, 0, kInt64Max, "N, a non-negative integer");
       }}},
      {"seconds", {false, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "S")) return e;
         double s = 0;
         if (auto e = c.Number(0, true, false, "S, a non-negative number", &s)) return e;
         // The runner turns S into a frame count; keep that count well inside an int64.
         if (s * 60.0 > 1e15) return c.Cmd() + " expects S, a non-negative number, got " + Quote(c.a[0]) + " (too large)";
         return std::nullopt;
       }}},
      {"touch", {false, CheckTouch}},
      {"press", {false, [](const Check& c) { return OneText(c, "NAME"); }}},
      {"row", {false, [](const Check& c) -> Error {
         constexpr auto u = "FILE play|share|delete";
         if (auto e = c.Count(2, 2, u)) return e;
         return c.Enum(1, {"play", "share", "delete"}, u);
       }}},
      {"scroll", {false, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "VALUE")) return e;
         return c.Number(0, false, true, "VALUE, a number");
       }}},
      {"drag", {false, [](const Check& c) { return OneText(c, "NAME"); }}},
      {"push", {false, CheckPush}},
      {"token", {false, [](const Check& c) { return OneText(c, "TEXT"); }}},
      {"background", {false, Nothing}},
      {"foreground", {false, Nothing}},
      {"mute", {false, [](const Check& c) { return OneText(c, "TEXT"); }}},
      {"ad-close", {false, Nothing}},
      {"clock-advance", {false, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "MS")) return e;
         return c.Int(0, 0, kInt64Max, "MS, a non-negative integer");
       }}},
      {"dump", {false, Nothing}},
      {"screenshot", {false, [](const Check& c) -> Error {
         if (auto e = c.Count(1, 1, "FILE.png")) return e;
         if (EndsWithNoCase(c.a[0], ".png")) return std::nullopt;
         return c.Cmd() + " expects FILE.png, got " + Quote(c.a[0]);
       }}},
  };
  return table;
}

}  // namespace

bool IsScenarioSetupCommand(std::string_view name) {
  auto it = Commands().find(name);
  return it != Commands().end() && it->second.setup;
}

bool IsScenarioRunningCommand(std::string_view name) {
  auto it = Commands().find(name);
  return it != Commands().end() && !it->second.setup;
}

ScenarioParseResult ParseScenario(std::string_view text, const std::vector<std::string>& keyNames) {
  ScenarioParseResult result;
  Scenario scenario;
  int startLine = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors' UTF-8 mark

  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    auto fail = [&](const std::string& what) {
      result.error = "scenario line " + std::to_string(lineNo) + ": " + what;
      return result;
    };

    Tokens tokens;
    if (auto e = Tokenize(line, tokens)) return fail(*e);
    if (tokens.words.empty()) continue;

    ScenarioCommand cmd;
    cmd.line = lineNo;
    cmd.name = tokens.words.front();
    cmd.args.assign(tokens.words.begin() + 1, tokens.words.end());
    cmd.rest = std::move(tokens.rest);

    if (cmd.name == "start") {
      if (startLine) return fail("second 'start' (the first is on line " + std::to_string(startLine) + ")");
      if (!cmd.args.empty()) return fail("'start' expects no arguments, got extra argument " + Quote(cmd.args[0]));
      startLine = lineNo;
      scenario.hasStart = true;
      continue;
    }
    auto it = Commands().find(cmd.name);
    if (it == Commands().end()) return fail("unknown command " + Quote(cmd.name));
    const CommandInfo& info = it->second;
    if (info.setup && startLine)
      return fail("setup command " + Quote(cmd.name) + " after start (line " + std::to_string(startLine) + ")");
    if (!info.setup && !startLine) return fail("running command " + Quote(cmd.name) + " before start");
    if (auto e = info.check(Check{cmd, keyNames})) return fail(*e);
    (info.setup ? scenario.setup : scenario.run).push_back(std::move(cmd));
  }
  result.scenario = std::move(scenario);
  return result;
}

ScenarioParseResult ParseScenarioFile(const std::string& path, const std::vector<std::string>& keyNames) {
  ScenarioParseResult result;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    result.error = "cannot read scenario file " + Quote(path) + ": " + std::strerror(errno);
    return result;
  }
  std::string text;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  int err = errno;
  std::fclose(f);
  if (failed) {
    result.error = "cannot read scenario file " + Quote(path) + ": " + std::strerror(err);
    return result;
  }
  return ParseScenario(text, keyNames);
}

}  // namespace app
