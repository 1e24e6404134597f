/*
 * Checks the arguments of scenario commands and holds the table in which commands are looked up by
 * name. A command's check gets a ScenarioArgs and calls Count first, then Enum, Int, Number or
 * FileName on single arguments; these return nothing on success, else a finished message with the
 * command and the offending token quoted. Count alone looks at how many arguments there are, while
 * the others index straight into the list, so an index needs an earlier Count that covers it.
 */
#include "app/ScenarioCommands.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace app {
namespace {

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out += ' ';
    out += v[i];
  }
  return out;
}

}  // namespace

// The character loop accepts a minus only in front and only with something after it, so "-" and
// "+5" fail. Overflow is left to from_chars: "9223372036854775808", one past the int64 maximum,
// has good characters but comes back with an error code.
bool ParseScenarioInt(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(s[i])) || (i == 0 && s[i] == '-' && s.size() > 1))) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

namespace {

// Within what strtof/strtod return without ERANGE: std::stof and std::stod throw on it.
bool FitsFloat(double v) { return v == 0 || (std::fabs(v) >= FLT_MIN && std::fabs(v) <= FLT_MAX); }
// No upper bound is needed, because Number calls this only after ParseScenarioDecimal has found
// the value finite.
bool FitsDouble(double v) { return v == 0 || std::fabs(v) >= DBL_MIN; }

// Only s is lowered before comparing, so the suffix itself must be given in lower case: ".PNG" as
// a suffix would match nothing.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() <= suffix.size()) return false;  // the name before the suffix must not be empty
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

std::string QuoteScenarioToken(std::string_view s) {
  constexpr size_t kMax = 80;
  std::string out = "'";
  size_t n = 0;
  for (char ch : s) {
    // Counts input bytes, not printed ones: a token of 80 bytes is shown whole, and the 81st byte
    // turns into the dots.
    if (n++ == kMax) {
      out += "...";
      break;
    }
    // Where char is signed, UTF-8 bytes would be negative and so below 0x20; the cast keeps them
    // out of the escaping.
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

// strtod would also take "inf", "nan" and hex; the scenario language does not.
bool ParseScenarioDecimal(std::string_view s, double& out) {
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
  // Digits on either side of the point are enough, so "5." and ".5" pass while "." and "-" stop
  // here.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  // from_chars takes no leading plus, so it is dropped. front() is valid because at least one
  // digit was found.
  std::string_view body = s.front() == '+' ? s.substr(1) : s;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
  return ec == std::errc{} && p == body.data() + body.size() && std::isfinite(out);
}

std::string ScenarioArgs::Cmd() const { return QuoteScenarioToken(cmd.name); }

ScenarioError ScenarioArgs::Count(size_t min, long max, std::string_view usage) const {
  if (a.size() < min) {
    if (a.empty()) return Cmd() + " expects " + std::string(usage) + ", got nothing";
    return Cmd() + " expects " + std::string(usage) + ", got only " + QuoteScenarioToken(Join(a));
  }
  // A negative max must be ruled out before the cast, which would turn it into a huge limit. With
  // max 2 and three arguments, the message quotes a[2], the first surplus one.
  if (max >= 0 && a.size() > static_cast<size_t>(max))
    return Cmd() + " expects " + std::string(usage) + ", got extra argument " +
           QuoteScenarioToken(a[static_cast<size_t>(max)]);
  return std::nullopt;
}

ScenarioError ScenarioArgs::Enum(size_t i, std::initializer_list<std::string_view> options,
                                 std::string_view usage) const {
  if (std::find(options.begin(), options.end(), a[i]) != options.end()) return std::nullopt;
  return Cmd() + " expects " + std::string(usage) + ", got " + QuoteScenarioToken(a[i]);
}

ScenarioError ScenarioArgs::Int(size_t i, int64_t min, int64_t max, std::string_view what) const {
  int64_t v = 0;
  if (ParseScenarioInt(a[i], v) && v >= min && v <= max) return std::nullopt;
  return Cmd() + " expects " + std::string(what) + ", got " + QuoteScenarioToken(a[i]);
}

ScenarioError ScenarioArgs::Number(size_t i, bool nonNegative, bool toFloat, std::string_view what,
                                   double* out) const {
  double v = 0;
  // The range tests rely on the parse having succeeded, so it comes first. With toFloat, "1e39"
  // parses as a double but is refused for exceeding FLT_MAX.
  bool ok = ParseScenarioDecimal(a[i], v) && (!nonNegative || v >= 0) && (toFloat ? FitsFloat(v) : FitsDouble(v));
  if (ok) {
    if (out) *out = v;
    return std::nullopt;
  }
  return Cmd() + " expects " + std::string(what) + ", got " + QuoteScenarioToken(a[i]);
}

ScenarioError ScenarioArgs::FileName(size_t i, std::string_view suffix, std::string_view usage) const {
  if (EndsWithNoCase(a[i], suffix)) return std::nullopt;
  return Cmd() + " expects " + std::string(usage) + ", got " + QuoteScenarioToken(a[i]);
}

void ScenarioCommandTable::Add(ScenarioCommandEntry entry) {
  if (entry.name.empty() || entry.name == "start" || !entry.check)
    throw std::logic_error("scenario command table: bad entry '" + entry.name + "'");
  // The message below needs the name after entry has been moved from.
  std::string name = entry.name;
  if (!entries_.emplace(name, std::move(entry)).second)
    throw std::logic_error("scenario command table: '" + name + "' added twice");
}

const ScenarioCommandEntry* ScenarioCommandTable::Find(std::string_view name) const {
  // The map's std::less<> lets a string_view be searched without building a string. Map nodes stay
  // put, so the returned pointer survives later Add calls.
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScenarioCommandTable::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

}  // namespace app
