/*
 * Turns scenario text into two command lists, setup and run, without carrying anything out.
 * ParseScenarioFile only loads the bytes; ParseScenario splits each line with Tokenize, finds the
 * command in the table, tests its place against `start`, runs its check and queues it. The first
 * error ends the parse, and the scenario is put into the result only after the last line, so a
 * failed parse never hands out half a file.
 */
#include "app/Scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/ScenarioCommands.h"

namespace app {
namespace {

using Error = std::optional<std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Quote(std::string_view s) { return QuoteScenarioToken(s); }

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
    // A moved-from string has no certain content, so it is cleared before the next word is
    // gathered.
    out.words.push_back(std::move(cur));
    cur.clear();
    inWord = false;
    if (out.words.size() == 1) firstWordEnd = at;
  };
  size_t i = 0;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      // Only these two pairs are escapes; any other backslash stays, so \n in quotes remains two
      // characters.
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
      // Set for an opening quote too, so that "" counts as an empty word instead of vanishing.
      inWord = true;
    }
  }
  if (inQuote) return "unterminated quote in " + Quote(Trim(line.substr(quoteStart)));
  if (inWord) finishWord(end);
  // Cut from the raw line, so quotes survive here though the words lose them. For `push {"a": 1} #
  // note` the first word ends at 4 and the comment starts at 14, which leaves {"a": 1}, while the
  // words are push, {a: and 1}.
  if (firstWordEnd != std::string_view::npos && firstWordEnd < end)
    out.rest = std::string(Trim(line.substr(firstWordEnd, end - firstWordEnd)));
  return std::nullopt;
}

}  // namespace

ScenarioParseResult ParseScenario(std::string_view text, const std::vector<std::string>& keyNames,
                                  const ScenarioCommandTable& commands) {
  ScenarioParseResult result;
  Scenario scenario;
  int startLine = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors' UTF-8 mark

  int lineNo = 0;
  size_t pos = 0;
  // The <= lets a last line without a newline, and an empty text, go through once; pos is then set
  // past the size to end the loop. A closing newline yields one more empty line, which is skipped
  // as having no words.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    // Files with CRLF line ends are read in binary mode, and a carriage return left on would
    // become part of the last word.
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
      // Lines count from 1, so a startLine of 0 means that no `start` has come yet.
      if (startLine) return fail("second 'start' (the first is on line " + std::to_string(startLine) + ")");
      if (!cmd.args.empty()) return fail("'start' expects no arguments, got extra argument " + Quote(cmd.args[0]));
      startLine = lineNo;
      scenario.hasStart = true;
      continue;
    }
    // `start` is dealt with above and never looked up, so a table entry of that name would not be
    // reached.
    const ScenarioCommandEntry* entry = commands.Find(cmd.name);
    if (!entry) return fail("unknown command " + Quote(cmd.name));
    const bool setup = entry->stage == ScenarioStage::Setup;
    if (setup && startLine)
      return fail("setup command " + Quote(cmd.name) + " after start (line " + std::to_string(startLine) + ")");
    if (!setup && !startLine) return fail("running command " + Quote(cmd.name) + " before start");
    // Runs after the stage tests, so a misplaced command is reported for its place even when its
    // arguments are wrong too.
    if (auto e = entry->check(ScenarioArgs{cmd, keyNames})) return fail(*e);
    // Checked first, so that a file is right in every other way when the feature lands.
    if (!entry->action) return fail(cmd.name + " is not available in this build");
    (setup ? scenario.setup : scenario.run).push_back(std::move(cmd));
  }
  result.scenario = std::move(scenario);
  return result;
}

ScenarioParseResult ParseScenarioFile(const std::string& path, const std::vector<std::string>& keyNames,
                                      const ScenarioCommandTable& commands) {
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
  // Saved before fclose, which may change errno.
  int err = errno;
  std::fclose(f);
  // Text read before the failure is thrown away, so a partly read file is not parsed as if it were
  // whole.
  if (failed) {
    result.error = "cannot read scenario file " + Quote(path) + ": " + std::strerror(err);
    return result;
  }
  return ParseScenario(text, keyNames, commands);
}

}  // namespace app
