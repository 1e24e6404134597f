// scenario_check APP FILE.expect WORKDIR
//
// Runs the app headless on scenarios and checks what it printed against a .expect file
// (the format is described in tests/scenarios/README.md). The app is started with
// fork/exec and an argument vector, never through a shell. Exit status: 0 when every
// check passes, 1 when one fails or the .expect file is malformed, 2 on a usage error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ---- the .expect file -----------------------------------------------------------------

enum class Kind {
  Run,          // run NAME.scenario [--data-dir PATH|-] [--audio-out PATH|-]
  Exit,         // exit N
  Stderr,       // stderr TEXT
  NoStderr,     // !stderr TEXT
  Match,        // = TEXT
  NoMatch,      // ! TEXT
  Prefix,       // ^ TEXT
  NoPrefix,     // !^ TEXT
  Next,         // next TEXT
  State,        // state
  Pointer,      // $ POINTER OP JSON
  Count,        // count TEXT N
  CountPrefix,  // count^ TEXT N
  Timeout,      // timeout SECONDS
  Copy,         // copy SRC DEST
  File,         // file DEST [TEXT]
};

// One parsed line. `kind` decides which of the later fields mean anything; the parsers fill only
// those and leave the rest at their defaults. Checker keeps pointers to these objects, so the
// vector that holds them must not be changed once a Checker exists.
struct Directive {
  int line = 0;  // 0: the implicit run
  Kind kind = Kind::Run;
  std::string source;  // the line as written, for messages
  std::string text;    // TEXT, the scenario name, SRC or DEST
  // The exit status for `exit`, the seconds for `timeout`, the expected number of lines for
  // `count` and `count^`.
  long long number = 0;
  // run
  std::optional<std::string> dataDir, audioOut;  // "" = leave the option out
  // copy / file
  std::string dest;
  // $ checks
  std::string pointer;
  // `pointer` already split and unescaped by SplitPointer. Empty means the whole state.
  std::vector<std::string> segments;
  std::string op;
  json value;
  // Used by `~` alone, which reads two plain numbers instead of a JSON value.
  double target = 0, tolerance = 0;
};

// Carriage returns are not blanks here; ParseExpect drops a trailing one itself before it looks at
// a line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

// Accepts an optional '-' and then digits only, so "+5", " 5" and "5x" are refused although
// strtoll would take at least part of each. `out` may have been written even when the result is
// false.
bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // strtoll reports overflow only through errno, which it leaves alone on success, so errno must
  // be cleared first.
  errno = 0;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return errno == 0;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // The end pointer must reach the last character, which rejects "1.5x". isfinite rejects "inf"
  // and "nan", which strtod accepts and which would make a tolerance comparison meaningless.
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// RFC 6901: "/a~1b/c~0d" -> {"a/b", "c~d"}.
bool SplitPointer(const std::string& p, std::vector<std::string>& out, std::string& error) {
  out.clear();
  // The empty pointer has no segments and names the whole document, while "/" has one segment, the
  // empty string.
  if (p.empty()) return true;
  if (p[0] != '/') {
    error = "a JSON pointer is empty or starts with '/', got '" + p + "'";
    return false;
  }
  std::string seg;
  // The loop goes one step past the last character so that the final segment is pushed by the same
  // branch as the others. "/a/" therefore gives {"a", ""}.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      out.push_back(seg);
      seg.clear();
    } else if (p[i] == '~') {
      if (i + 1 < p.size() && (p[i + 1] == '0' || p[i + 1] == '1')) {
        // Each escape is decoded once and both its characters are consumed, so "~01" becomes "~1"
        // and is not decoded again to "/".
        seg += p[i + 1] == '0' ? '~' : '/';
        ++i;
      } else {
        error = "'~' in a JSON pointer must be followed by 0 or 1: '" + p + "'";
        return false;
      }
    } else {
      seg += p[i];
    }
  }
  return true;
}

// A relative path that stays inside the work directory.
bool IsInsidePath(const std::string& p) {
  if (p.empty()) return false;
  fs::path path(p);
  // Joining a directory with an absolute path using `/` yields the absolute path alone, so the
  // work directory would drop out of the result.
  if (path.is_absolute()) return false;
  // The test is on whole components: "a..b" passes, while "a/../b" is refused even though it would
  // end up inside.
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

struct ExpectFile {
  std::vector<Directive> directives;
  std::string error;  // "LINE: message" when malformed
};

// One parser per directive: it fills `d` from the TEXT after the directive's word, or
// says what is wrong with it.
using ParseError = std::optional<std::string>;
using DirectiveParser = ParseError (*)(const std::string& word, const std::string& text, Directive& d);

ParseError ParseRun(const std::string&, const std::string& text, Directive& d) {
  std::istringstream words(text);
  std::vector<std::string> w;
  // Words are split on blanks, so names cannot contain them. A word that starts with '#' ends the
  // list and turns the rest of the line into a comment.
  for (std::string x; words >> x && x[0] != '#';) w.push_back(x);
  if (w.empty()) return "'run' needs a scenario file name";
  d.kind = Kind::Run;
  d.text = w[0];
  // Options come in pairs of name and value after the scenario name, hence the step of two; an odd
  // word at the end is an option without its value.
  for (size_t i = 1; i < w.size(); i += 2) {
    if (i + 1 >= w.size()) return "'run' option '" + w[i] + "' needs a value";
    const std::string& v = w[i + 1];
    if (v != "-" && !IsInsidePath(v))
      return "'run' option '" + w[i] + "' takes a path inside the work directory or '-', got '" + v + "'";
    // Three cases reach StartRun: an unset optional selects its default, an empty string drops the
    // option from the command line, and other text is a path below the work directory.
    std::string value = v == "-" ? "" : v;
    if (w[i] == "--data-dir") d.dataDir = value;
    else if (w[i] == "--audio-out") d.audioOut = value;
    else return "'run' takes the options --data-dir and --audio-out, got '" + w[i] + "'";
  }
  return std::nullopt;
}

// exit N, timeout S: a number, then optionally a comment.
ParseError ParseExitOrTimeout(const std::string& word, const std::string& text, Directive& d) {
  std::string t = Trim(text);
  // The '#' must follow a space to start a comment: "3 # why" is cut to "3", but "3#why" stays
  // whole and fails as a number.
  size_t hash = t.find(" #");
  if (hash != std::string::npos) t = Trim(t.substr(0, hash));
  if (!ParseLong(t, d.number) || d.number < 0 || (word == "exit" && d.number > 255) ||
      (word == "timeout" && d.number == 0))
    return "'" + word + "' expects " + (word == "exit" ? "a status 0..255" : "a positive number of seconds") +
           ", got '" + t + "'";
  d.kind = word == "exit" ? Kind::Exit : Kind::Timeout;
  return std::nullopt;
}

// The text is searched for as a substring of all of stderr. An empty one would be found in every
// output, so it is refused for both forms.
ParseError ParseStderr(const std::string& word, const std::string& text, Directive& d) {
  if (text.empty()) return "'" + word + "' needs a TEXT";
  d.kind = word == "stderr" ? Kind::Stderr : Kind::NoStderr;
  d.text = text;
  return std::nullopt;
}

// =, !, ^, !^ and next: a stdout line.
ParseError ParseLineCheck(const std::string& word, const std::string& text, Directive& d) {
  // The table in DirectiveParsers sends just five words here, so whatever is not one of the first
  // four must be `next`. Empty TEXT is fine for the exact checks, where it stands for an empty
  // line.
  d.kind = word == "=" ? Kind::Match : word == "!" ? Kind::NoMatch : word == "^" ? Kind::Prefix
           : word == "!^" ? Kind::NoPrefix : Kind::Next;
  if ((d.kind == Kind::Prefix || d.kind == Kind::NoPrefix) && text.empty())
    return "'" + word + "' needs a TEXT (an empty prefix matches every line)";
  d.text = text;
  return std::nullopt;
}

ParseError ParseState(const std::string&, const std::string& text, Directive& d) {
  if (!Trim(text).empty() && Trim(text)[0] != '#') return "'state' takes no arguments";
  d.kind = Kind::State;
  return std::nullopt;
}

ParseError ParseStateCheck(const std::string&, const std::string& text, Directive& d) {
  static const char* const kOps[] = {" == ", " != ", " ~ ", " has ", " lacks "};
  size_t best = std::string::npos;
  std::string op;
  // The leftmost operator wins, whatever its place in kOps. In `/msg == "a != b"` the " != "
  // inside the JSON string comes later and is ignored.
  for (const char* o : kOps) {
    size_t at = (" " + text).find(o);  // the pointer may be empty: "$ == {...}"
    if (at != std::string::npos && at < best) {
      best = at;
      op = o;
    }
  }
  if (best == std::string::npos) return "'$' expects POINTER == JSON, != JSON, ~ NUMBER TOLERANCE, has JSON or lacks JSON";
  // Example: "/a == 1" is padded to " /a == 1", where " == " is at 3. The pointer is the two
  // characters from 1, "/a", and the argument starts at 3 + 4 = 7, "1". With an empty pointer the
  // operator is at 0, and the length is forced to 0 because 0 - 1 would wrap around.
  std::string padded = " " + text;
  d.pointer = Trim(padded.substr(1, best == 0 ? 0 : best - 1));
  std::string arg = Trim(padded.substr(best + op.size()));
  d.op = Trim(op);
  std::string why;
  if (!SplitPointer(d.pointer, d.segments, why)) return why;
  if (d.op == "~") {
    std::istringstream nums(arg);
    std::string a, b, extra;
    // A missing number leaves its string empty, which ParseDouble refuses; a third word lands in
    // `extra` and is refused too.
    nums >> a >> b >> extra;
    if (!ParseDouble(a, d.target) || !ParseDouble(b, d.tolerance) || d.tolerance < 0 || !extra.empty())
      return "'~' expects NUMBER TOLERANCE (TOLERANCE >= 0), got '" + arg + "'";
  } else {
    try {
      d.value = json::parse(arg);
    } catch (const json::parse_error& e) {
      return "'" + d.op + "' expects JSON, got '" + arg + "' (bad JSON at character " + std::to_string(e.byte) + ")";
    }
  }
  d.kind = Kind::Pointer;
  return std::nullopt;
}

ParseError ParseCount(const std::string& word, const std::string& text, Directive& d) {
  // The count is the last word, so TEXT may contain blanks: "a b 3" gives the text "a b" and the
  // number 3. With `count`, an empty TEXT is allowed and counts empty lines.
  size_t last = text.find_last_of(" \t");
  std::string n = last == std::string::npos ? text : text.substr(last + 1);
  if (last == std::string::npos || !ParseLong(n, d.number) || d.number < 0)
    return "'" + word + "' expects TEXT N with N a count, got '" + text + "'";
  d.kind = word == "count" ? Kind::Count : Kind::CountPrefix;
  d.text = text.substr(0, last);
  if (d.kind == Kind::CountPrefix && d.text.empty()) return "'count^' needs a TEXT";
  return std::nullopt;
}

ParseError ParseCopy(const std::string&, const std::string& text, Directive& d) {
  std::istringstream words(text);
  std::string src, dst, extra;
  words >> src >> dst >> extra;
  if (src.empty() || dst.empty() || !extra.empty()) return "'copy' expects SRC DEST";
  // DEST alone is limited to the work directory. SRC is resolved against the directory of the
  // .expect file and may lead out of it, for instance to shared fixtures.
  if (!IsInsidePath(dst)) return "'copy' DEST must be a path inside the work directory, got '" + dst + "'";
  d.kind = Kind::Copy;
  d.text = src;
  d.dest = dst;
  return std::nullopt;
}

ParseError ParseFile(const std::string&, const std::string& text, Directive& d) {
  // DEST ends at the first space and the rest is the content, further blanks included. Without a
  // space the content is empty, so `file DEST` makes an empty file.
  size_t s2 = text.find(' ');
  d.dest = text.substr(0, s2);
  d.text = s2 == std::string::npos ? "" : text.substr(s2 + 1);
  if (!IsInsidePath(d.dest)) return "'file' DEST must be a path inside the work directory, got '" + d.dest + "'";
  d.kind = Kind::File;
  return std::nullopt;
}

// Several words share one parser, which tells them apart by the `word` it is given. A new
// directive needs an entry here, a Kind, and a case in Checker::Apply.
const std::map<std::string, DirectiveParser>& DirectiveParsers() {
  static const std::map<std::string, DirectiveParser> parsers = {
      {"run", ParseRun},         {"exit", ParseExitOrTimeout}, {"timeout", ParseExitOrTimeout},
      {"stderr", ParseStderr},   {"!stderr", ParseStderr},     {"=", ParseLineCheck},
      {"!", ParseLineCheck},     {"^", ParseLineCheck},        {"!^", ParseLineCheck},
      {"next", ParseLineCheck},  {"state", ParseState},        {"$", ParseStateCheck},
      {"count", ParseCount},     {"count^", ParseCount},       {"copy", ParseCopy},
      {"file", ParseFile},
  };
  return parsers;
}

// Checks before any run, or a file without checks, are about <stem>.scenario.
Directive ImpliedRun(const std::string& stem) {
  Directive implicit;
  implicit.kind = Kind::Run;
  implicit.text = stem + ".scenario";
  implicit.source = "run " + implicit.text + " (implied)";
  return implicit;
}

// Turns the text into a list that Checker can apply from front to back. It stops at the first
// mistake. On success the list holds at least one run, and every check has a run before it, so
// Checker needs no special case for files that never say `run`.
ExpectFile ParseExpect(const std::string& content, const std::string& stem) {
  ExpectFile out;
  std::istringstream in(content);
  std::string raw;
  int lineNo = 0;
  bool haveState = false;  // a `state` since the last run, so `$` has something to look at
  bool haveRun = false;
  // Returns a copy of `out` with `error` set; directives parsed so far may still be in it, so
  // callers must test `error` first.
  auto fail = [&](const std::string& what) {
    out.error = std::to_string(lineNo) + ": " + what;
    return out;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline removes only '\n', so a file with CRLF line ends would otherwise carry '\r' into
    // each TEXT and no exact match could succeed.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t lead = 0;
    while (lead < raw.size() && IsBlank(raw[lead])) ++lead;
    std::string line = raw.substr(lead);
    if (line.empty() || line[0] == '#') continue;

    size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    // TEXT is everything after the one blank that follows the directive, blanks included:
    // log lines with an empty message end in "> ".
    std::string text = sp == std::string::npos ? "" : line.substr(sp + 1);
    Directive d;
    d.line = lineNo;
    d.source = Trim(line);
    auto parser = DirectiveParsers().find(word);
    if (parser == DirectiveParsers().end()) return fail("unknown directive '" + word + "'");
    if (ParseError e = parser->second(word, text, d)) return fail(*e);

    if (d.kind == Kind::Run) {
      haveRun = true;
      // State does not carry over from one run to the next, so each run needs its own `state`
      // before a `$`.
      haveState = false;
    } else if (d.kind == Kind::State) {
      haveState = true;
    }
    // Settings do not trigger the implied run but stay in front of it, so they take effect in
    // time. For example, `timeout 5` followed by `= ok` becomes timeout, implied run, match.
    bool setting = d.kind == Kind::Timeout || d.kind == Kind::Copy || d.kind == Kind::File;
    if (!haveRun && !setting) {
      out.directives.push_back(ImpliedRun(stem));
      haveRun = true;
    }
    // This looks only at the order in the file. Whether the `state` really found something is
    // known at run time and is tracked by Checker::haveState_.
    if (d.kind == Kind::Pointer && !haveState) return fail("'$' needs a 'state' before it (since the last 'run')");
    out.directives.push_back(std::move(d));
  }
  if (!haveRun) out.directives.push_back(ImpliedRun(stem));  // the stem scenario must at least run cleanly
  return out;
}

// ---- running the app ------------------------------------------------------------------

struct RunResult {
  bool started = false;
  std::string startError;
  bool exited = false;
  int status = 0;  // exit status, or the signal
  bool timedOut = false;
  std::string out, err;
  bool truncated = false;
  std::vector<std::string> lines;
};

std::string Describe(const RunResult& r) {
  if (!r.started) return "could not be started: " + r.startError;
  // A run that timed out was also killed by a signal, so this has to be tested before the signal
  // case to give the real reason.
  if (r.timedOut) return "did not finish in time and was killed";
  if (r.exited) return "exited with status " + std::to_string(r.status);
  return "was killed by signal " + std::to_string(r.status) + " (" + strsignal(r.status) + ")";
}

// Starts the app, collects stdout and stderr together until both are closed or time is up, then
// reaps the process. Reading both through poll matters: draining one first could leave the app
// blocked on the other's full pipe while this side waits.
RunResult Execute(const std::vector<std::string>& argv, long long timeoutSeconds) {
  RunResult r;
  int outPipe[2], errPipe[2], execPipe[2];
  // The close-on-exec flag keeps the original pipe ends out of the app. execPipe relies on it: a
  // successful exec closes its write end, which the parent sees as end of file.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(execPipe, O_CLOEXEC) != 0) {
    r.startError = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  // The array is built before fork because the child may not allocate. It points into `argv`,
  // which outlives the call to execv, and execv needs the null at the end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    r.startError = std::string("fork: ") + std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // dup2 does not copy the close-on-exec flag, so descriptors 1 and 2 survive the exec while the
    // pipe ends they came from are closed.
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // execv does not search PATH, so the app has to be given as a path. It returns only on
    // failure, and the errno is then sent to the parent.
    execv(args[0], args.data());
    int e = errno;
    ssize_t ignored = write(execPipe[1], &e, sizeof e);
    (void)ignored;
    // _exit skips exit handlers and does not flush the stdio buffers inherited from the parent,
    // whose pending output would otherwise appear twice.
    _exit(127);
  }
  // The parent must drop its own write ends. While it held one, the matching read end would never
  // report end of file and the reads below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  close(execPipe[1]);
  int execErrno = 0;
  ssize_t got;
  // Blocks until the exec has either happened or failed: 0 bytes means the app is running, a whole
  // int is the errno of the failed execv.
  do got = read(execPipe[0], &execErrno, sizeof execErrno);
  while (got < 0 && errno == EINTR);
  close(execPipe[0]);
  if (got == static_cast<ssize_t>(sizeof execErrno)) {
    // The child is exiting after the failed exec; waiting for it here avoids leaving a zombie.
    waitpid(pid, nullptr, 0);
    close(outPipe[0]);
    close(errPipe[0]);
    r.startError = argv[0] + ": " + std::strerror(execErrno);
    return r;
  }
  r.started = true;

  constexpr size_t kCap = 64u << 20;  // a runaway loop must not eat the machine
  // A steady clock is not moved by changes to the system time. The time starts after the exec is
  // confirmed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int openCount = 2;
  bool killed = false;
  char buf[65536];
  // Ends when both streams have closed, not when the process exits, so output still sitting in the
  // pipes after the exit is read as well.
  while (openCount > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (killed) break;  // something else holds the pipes open; give up on them
      kill(pid, SIGKILL);
      killed = r.timedOut = true;
      // After the kill the loop goes on for up to two more seconds to collect what the app had
      // already written.
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      continue;
    }
    // The wait is capped at one second, which also keeps the value within int for long timeouts.
    // The deadline is worked out again on each turn.
    int n = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t k = read(fds[i].fd, buf, sizeof buf);
      if (k > 0) {
        // Each stream is cut at 64 MiB, yet reading continues and the surplus is dropped, so the
        // app does not block on a full pipe.
        if (sinks[i]->size() < kCap) sinks[i]->append(buf, static_cast<size_t>(std::min<size_t>(k, kCap - sinks[i]->size())));
        else r.truncated = true;
      } else if (k == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores entries with a negative descriptor, so a closed stream can stay in the
        // array while the other is still read.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(st)) {
    r.exited = true;
    r.status = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    r.status = WTERMSIG(st);
  }

  size_t pos = 0;
  // A final newline does not add an empty line, but empty lines in between are kept: "a\n\nb\n"
  // gives "a", "" and "b". A last line without a newline counts too.
  while (pos < r.out.size()) {
    size_t nl = r.out.find('\n', pos);
    if (nl == std::string::npos) nl = r.out.size();
    r.lines.push_back(r.out.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return r;
}

// ---- checking -------------------------------------------------------------------------

std::string Shorten(const std::string& s, size_t max = 240) {
  if (s.size() <= max) return s;
  return s.substr(0, max) + "... (" + std::to_string(s.size()) + " characters)";
}

std::string Show(const json& j, size_t max = 1500) {
  // dump throws on invalid UTF-8 by default; replacing the bad bytes keeps a failure report from
  // ending in an exception.
  return Shorten(j.dump(-1, ' ', false, json::error_handler_t::replace), max);
}

// Applies the directives in order to the latest run. Positive line checks move a cursor forward
// through stdout, so they must match in the order written. Negative ones wait in `pending_` until
// the next match, or the end of the run, fixes the range they cover. Failures are counted and
// reported at once, and checking continues.
class Checker {
 public:
  Checker(const ExpectFile& file, std::string app, fs::path expectPath, fs::path work)
      : file_(file), app_(std::move(app)), expectPath_(std::move(expectPath)), work_(std::move(work)) {
    // Reads the member and not the parameter, which has been moved from by now.
    dir_ = expectPath_.parent_path();
    // The exit expectation of each run is the last `exit` before the next `run`.
    exitFor_.assign(file_.directives.size(), nullptr);
    size_t runIndex = 0;
    for (size_t i = 0; i < file_.directives.size(); ++i) {
      // For run, exit 1, exit 2, run the entry of the first run is overwritten and ends as `exit
      // 2`, and the second run keeps null. The lookup is made up front because StartRun compares
      // the status before later directives are applied.
      if (file_.directives[i].kind == Kind::Run) runIndex = i;
      else if (file_.directives[i].kind == Kind::Exit) exitFor_[runIndex] = &file_.directives[i];
    }
  }

  int Run() {
    for (const Directive& d : file_.directives) Apply(d);
    // The last run has no following `run` to settle its pending negative checks.
    FinishRun();
    if (failures_ > 0) {
      std::cerr << expectPath_.string() << ": " << failures_ << " of " << checks_ << " checks failed\n";
      return 1;
    }
    std::cout << expectPath_.string() << ": " << checks_ << " checks passed in " << runs_ << " run"
              << (runs_ == 1 ? "" : "s") << "\n";
    return 0;
  }

 private:
  // Counts the failure and prints its heading, then hands back the stream so that the caller can
  // add the details. It is called once per failed check, before the details are written.
  std::ostream& Fail(const Directive& d) {
    ++failures_;
    std::cerr << "\n" << expectPath_.string();
    if (d.line) std::cerr << ":" << d.line;  // the implied run has no line
    std::cerr << ": FAILED: " << d.source << "\n";
    std::cerr << "  in " << runName_ << "\n";
    return std::cerr;
  }

  // A few stdout lines around `at`, marked with '>' when mark is set.
  void Context(size_t at, const char* label = "stdout near the cursor", bool mark = true) {
    const auto& lines = result_.lines;
    if (lines.empty()) {
      std::cerr << "  (stdout is empty)\n";
      return;
    }
    size_t from = at >= 4 ? at - 4 : 0;
    size_t to = std::min(lines.size(), at + 8);
    std::cerr << "  " << label << " (of " << lines.size() << (lines.size() == 1 ? " line" : " lines") << "):\n";
    for (size_t i = from; i < to; ++i)
      std::cerr << (mark && i == at ? "  >" : "   ") << std::string(6 - std::min<size_t>(6, std::to_string(i + 1).size()), ' ')
                << i + 1 << " | " << Shorten(lines[i]) << "\n";
    if (mark && at >= lines.size()) std::cerr << "  >  (end of stdout)\n";
  }

  void StderrTail() {
    if (result_.err.empty()) {
      std::cerr << "  (stderr is empty)\n";
      return;
    }
    std::string e = result_.err;
    if (e.size() > 4000) e = "...\n" + e.substr(e.size() - 4000);
    std::cerr << "  stderr:\n";
    std::istringstream in(e);
    for (std::string l; std::getline(in, l);) std::cerr << "    " << l << "\n";
  }

  void Apply(const Directive& d) {
    // These four act without a finished run and are not counted as checks here; StartRun counts
    // its own.
    switch (d.kind) {
      case Kind::Run: return StartRun(d);
      case Kind::Timeout: timeout_ = d.number; return;
      case Kind::Copy: return DoCopy(d);
      case Kind::File: return DoFile(d);
      default: break;
    }
    // If the app could not be started, StartRun has reported it, and its remaining checks are
    // skipped and not counted.
    if (!result_.started || d.kind == Kind::Exit) return;  // exit: checked with its run
    ++checks_;
    const auto& lines = result_.lines;
    switch (d.kind) {
      case Kind::Stderr:
      case Kind::NoStderr: {
        bool found = result_.err.find(d.text) != std::string::npos;
        if (found != (d.kind == Kind::Stderr)) {
          Fail(d) << "  expected stderr " << (found ? "not " : "") << "to contain: " << d.text << "\n";
          StderrTail();
        }
        return;
      }
      case Kind::Match:
      case Kind::Prefix: {
        bool prefix = d.kind == Kind::Prefix;
        // rfind with position 0 can match only at the start, so it tests for a prefix without
        // searching the rest of the line.
        auto hit = [&](const std::string& l) { return prefix ? l.rfind(d.text, 0) == 0 : l == d.text; };
        for (size_t i = cursor_; i < lines.size(); ++i)
          if (hit(lines[i])) return Matched(i);
        // On a miss the cursor stays where it is, so the next check searches from the same line
        // and one failure does not drag the others along.
        auto& os = Fail(d);
        os << "  expected a stdout line " << (prefix ? "beginning with" : "equal to") << ": " << d.text << "\n"
           << "  searched from stdout line " << cursor_ + 1 << " to the end\n";
        for (size_t i = 0; i < cursor_ && i < lines.size(); ++i)
          if (hit(lines[i])) {
            os << "  note: stdout line " << i + 1 << " matches, but it is before the cursor (an earlier check moved past it)\n";
            break;
          }
        for (size_t i = cursor_; i < lines.size(); ++i)
          if (Trim(lines[i]) == Trim(d.text) || (!prefix && lines[i].find(d.text) != std::string::npos)) {
            os << "  note: stdout line " << i + 1 << " is close: " << Shorten(lines[i]) << "\n";
            break;
          }
        Context(cursor_);
        return;
      }
      case Kind::NoMatch:
      case Kind::NoPrefix:
        // The range is open until a later match gives its end. With the cursor at 3, `! X`
        // followed by a match at index 7 searches indexes 3 to 6.
        pending_.push_back({&d, cursor_});
        return;
      case Kind::Next:
        // Looks at the cursor line alone. A pending `!` directly before a successful `next`
        // therefore covers no lines.
        if (cursor_ < lines.size() && lines[cursor_] == d.text) return Matched(cursor_);
        Fail(d) << "  expected stdout line " << cursor_ + 1 << " to be exactly: " << d.text << "\n";
        Context(cursor_);
        return;
      case Kind::State: {
        // Cleared first, so that a failed `state` leaves no older state behind for the `$` checks
        // after it.
        haveState_ = false;
        for (size_t i = cursor_; i < lines.size(); ++i) {
          if (lines[i].rfind("STATE ", 0) != 0) continue;
          // The line is consumed before its JSON is parsed, so even a broken one moves the cursor
          // and the next `state` looks further down.
          Matched(i);
          stateLine_ = i;
          try {
            state_ = json::parse(lines[i].substr(6));
            haveState_ = true;
          } catch (const json::parse_error& e) {
            Fail(d) << "  stdout line " << i + 1 << " is not a STATE line with JSON: " << e.what() << "\n"
                    << "    " << Shorten(lines[i]) << "\n";
          }
          return;
        }
        Fail(d) << "  expected a line beginning \"STATE \" from stdout line " << cursor_ + 1 << " on\n";
        Context(cursor_);
        return;
      }
      case Kind::Pointer: return CheckPointer(d);
      case Kind::Count:
      case Kind::CountPrefix: {
        bool prefix = d.kind == Kind::CountPrefix;
        std::vector<size_t> at;
        // Counts over the whole stdout of the run, regardless of the cursor, and does not move it.
        for (size_t i = 0; i < lines.size(); ++i)
          if (prefix ? lines[i].rfind(d.text, 0) == 0 : lines[i] == d.text) at.push_back(i);
        if (static_cast<long long>(at.size()) == d.number) return;
        auto& os = Fail(d);
        os << "  expected " << d.number << " stdout line(s) " << (prefix ? "beginning with" : "equal to") << ": "
           << d.text << "\n  found " << at.size();
        for (size_t k = 0; k < at.size() && k < 20; ++k) os << (k ? ", " : at.size() == 1 ? ": line " : ": lines ") << at[k] + 1;
        os << "\n";
        for (size_t k = 0; k < at.size() && k < 5; ++k) os << "    " << at[k] + 1 << " | " << Shorten(lines[at[k]]) << "\n";
        return;
      }
      default: return;
    }
  }

  // A positive match at stdout line `index`: the pending `!` checks cover up to it.
  void Matched(size_t index) {
    CheckPending(index);
    cursor_ = index + 1;
  }

  // Tests the pending checks on indexes from their start up to, but not including, `end`, reports
  // the first offending line of each, and empties the list. The matching line itself is excluded,
  // so `! A` followed by `^ A` can pass.
  void CheckPending(size_t end) {
    for (const auto& [d, from] : pending_) {
      bool prefix = d->kind == Kind::NoPrefix;
      for (size_t i = from; i < end && i < result_.lines.size(); ++i) {
        const std::string& l = result_.lines[i];
        if (prefix ? l.rfind(d->text, 0) == 0 : l == d->text) {
          Fail(*d) << "  expected no stdout line " << (prefix ? "beginning with" : "equal to") << ": " << d->text
                   << "\n  between stdout line " << from + 1 << " and "
                   << (end >= result_.lines.size() ? std::string("the end") : "line " + std::to_string(end + 1))
                   << ", but line " << i + 1 << " is one\n";
          Context(i, "stdout around it");
          break;
        }
      }
    }
    pending_.clear();
  }

  void CheckPointer(const Directive& d) {
    if (!haveState_) {
      // Apply has already counted this check, so the count is taken back.
      --checks_;  // the failed `state` was reported already
      return;
    }
    // Walks from the root one segment at a time. `parent` and `walked` trail behind only to make
    // the messages useful.
    const json* cur = &state_;
    const json* parent = nullptr;
    std::string walked;
    for (const std::string& seg : d.segments) {
      std::string where = walked.empty() ? "the state" : walked;
      const json* next = nullptr;
      if (cur->is_object()) {
        auto it = cur->find(seg);
        if (it == cur->end()) {
          auto& os = Fail(d) << "  " << where << " has no field \"" << seg << "\"; its fields:";
          for (auto f = cur->begin(); f != cur->end(); ++f) os << " " << f.key();
          os << "\n";
          return StateNote();
        }
        next = &*it;
      } else if (cur->is_array()) {
        // In an array, "@NAME" picks the first element whose "name" equals NAME, or whose "path"
        // does if NAME contains a slash. That slash is written ~1 in the pointer: "@a~1b" looks
        // for the path "a/b". In an object such a segment is an ordinary key.
        if (!seg.empty() && seg[0] == '@') {
          std::string name = seg.substr(1);
          const char* field = name.find('/') != std::string::npos ? "path" : "name";
          for (const auto& el : *cur)
            if (el.is_object() && el.contains(field) && el[field] == name) {
              next = &el;
              break;
            }
          if (!next) {
            auto& os = Fail(d) << "  " << where << " has no element whose \"" << field << "\" is \"" << name << "\"";
            std::vector<std::string> known;
            for (const auto& el : *cur)
              if (el.is_object() && el.contains(field) && el[field].is_string()) known.push_back(el[field]);
            if (!known.empty()) {
              os << "; the " << field << "s there:";
              for (size_t k = 0; k < known.size() && k < 60; ++k) os << " " << known[k];
              if (known.size() > 60) os << " ... (" << known.size() << ")";
            }
            os << "\n";
            return StateNote();
          }
        } else {
          long long index = -1;
          // A leading zero is refused, so "0" and "10" are indexes but "01" is not. The test order
          // matters: seg[0] is read only when the segment is not empty.
          bool ok = !seg.empty() && (seg == "0" || seg[0] != '0') && ParseLong(seg, index) && index >= 0;
          if (!ok || static_cast<size_t>(index) >= cur->size()) {
            Fail(d) << "  " << where << " is an array of " << cur->size() << "; '" << seg
                    << "' is not an index into it (use @NAME to pick an element by name)\n";
            return StateNote();
          }
          next = &(*cur)[static_cast<size_t>(index)];
        }
      } else {
        Fail(d) << "  " << where << " is " << Show(*cur, 200) << ", which has no '" << seg << "' inside\n";
        return StateNote();
      }
      parent = cur;
      cur = next;
      walked += "/" + seg;
    }

    const json& actual = *cur;
    bool ok = false;
    std::string why;
    if (d.op == "==" || d.op == "!=") {
      // One expression serves both operators: the equality result must be true for == and false
      // for !=. The library compares numbers by value, so 1 equals 1.0.
      ok = (actual == d.value) == (d.op == "==");
      if (!ok && d.op == "==" && actual.is_number() && d.value.is_number())
      {
        char diff[64];
        std::snprintf(diff, sizeof diff, "%.3g", actual.get<double>() - d.value.get<double>());
        why = std::string(" (differs by ") + diff + "; '~' takes a tolerance)";
      }
    } else if (d.op == "~") {
      // The bound is inclusive: target 10 with tolerance 0.5 accepts 10.5.
      if (actual.is_number()) ok = std::fabs(actual.get<double>() - d.target) <= d.tolerance;
      else why = " (not a number)";
    } else {  // has / lacks
      if (!actual.is_array()) {
        // `ok` stays false, so `lacks` fails on something that is not an array, just as `has`
        // does.
        why = " (not an array)";
      } else {
        bool found = false;
        for (const auto& el : actual) {
          if (el == d.value) found = true;
          else if (d.value.is_object() && el.is_object()) {
            bool all = true;
            for (auto f = d.value.begin(); f != d.value.end() && all; ++f)
              all = el.contains(f.key()) && el[f.key()] == f.value();
            found = all;
          }
          if (found) break;
        }
        ok = found == (d.op == "has");
      }
    }
    if (ok) return;
    auto& os = Fail(d);
    os << "  expected " << (d.pointer.empty() ? "the state" : d.pointer) << " " << d.op << " ";
    if (d.op == "~") os << d.target << " within " << d.tolerance;
    else os << Show(d.value);
    os << "\n  actual: " << Show(actual) << why << "\n";
    // The enclosing value often shows what went wrong, but the root is left out because it is the
    // entire state.
    if (parent && parent != &state_) os << "  inside: " << Show(*parent, 600) << "\n";
    StateNote();
  }

  void StateNote() { std::cerr << "  (the state of stdout line " << stateLine_ + 1 << ")\n"; }

  void DoCopy(const Directive& d) {
    std::error_code ec;
    fs::path dst = work_ / d.dest;
    fs::create_directories(dst.parent_path(), ec);
    // Reuses `ec`, so what counts is whether the copy worked; a directory that could not be made
    // shows up as a failed copy.
    fs::copy_file(dir_ / d.text, dst, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      ++failures_;
      std::cerr << expectPath_.string() << ":" << d.line << ": cannot copy " << (dir_ / d.text).string() << " to "
                << dst.string() << ": " << ec.message() << "\n";
    }
  }

  void DoFile(const Directive& d) {
    std::error_code ec;
    fs::path dst = work_ / d.dest;
    fs::create_directories(dst.parent_path(), ec);
    std::ofstream f(dst, std::ios::binary | std::ios::trunc);
    // The text is written as it stands, with no newline added. If the file could not be opened,
    // the stream is already in a failed state and the test below catches it.
    f << d.text;
    if (!f) {
      ++failures_;
      std::cerr << expectPath_.string() << ":" << d.line << ": cannot write " << dst.string() << "\n";
    }
  }

  // Closes the negative checks that no later match has closed, with the end of stdout as their
  // limit.
  void FinishRun() {
    if (result_.started) CheckPending(result_.lines.size());
    pending_.clear();
  }

  void StartRun(const Directive& d) {
    // Must come before `result_` is replaced, because the pending checks refer to the lines of the
    // previous run.
    FinishRun();
    ++runs_;
    std::string scenario = (dir_ / d.text).string();
    std::string stem = fs::path(d.text).stem().string();
    std::vector<std::string> argv = {app_, "--headless", scenario};
    // The defaults lie in the work directory, which is not emptied between runs, so runs that use
    // the same data directory see what earlier ones left there.
    std::string dataDir = d.dataDir ? *d.dataDir : "data";
    std::string audioOut = d.audioOut ? *d.audioOut : stem + ".wav";
    if (!dataDir.empty()) argv.insert(argv.end(), {"--data-dir", (work_ / dataDir).string()});
    if (!audioOut.empty()) argv.insert(argv.end(), {"--audio-out", (work_ / audioOut).string()});
    runName_ = "run " + d.text + (d.line ? " (line " + std::to_string(d.line) + ")" : " (implied)");

    result_ = Execute(argv, timeout_);
    cursor_ = 0;
    haveState_ = false;
    state_ = json();

    ++checks_;
    // The subtraction gives the index of `d`, which works only because `d` is a reference into
    // file_.directives and not a copy.
    const Directive* exitLine = exitFor_[static_cast<size_t>(&d - file_.directives.data())];
    int expected = exitLine ? static_cast<int>(exitLine->number) : 0;
    if (result_.started && result_.exited && !result_.timedOut && result_.status == expected) return;
    // The failure is reported at the `exit` line if there is one, since that is where the
    // expectation was written.
    const Directive& where = exitLine ? *exitLine : d;
    auto& os = Fail(where);
    os << "  expected exit status " << expected << (exitLine ? "" : " (no 'exit' given)") << "; the app "
       << Describe(result_) << "\n  command:";
    for (const auto& a : argv) os << " " << a;
    os << "\n";
    if (result_.timedOut) os << "  (timeout " << timeout_ << " s; 'timeout SECONDS' before 'run' changes it)\n";
    if (result_.truncated) os << "  (output was cut at 64 MB)\n";
    if (!fs::exists(scenario)) os << "  (there is no file " << scenario << ")\n";
    if (!result_.started) return;
    StderrTail();
    Context(result_.lines.size() > 8 ? result_.lines.size() - 4 : 4, "end of stdout", false);
  }

  const ExpectFile& file_;
  std::vector<const Directive*> exitFor_;
  std::string app_;
  fs::path expectPath_, work_, dir_;
  // In seconds. A `timeout` replaces it for all later runs, not just the next one.
  long long timeout_ = 120;
  RunResult result_;
  std::string runName_;
  // Index of the first stdout line that has not been consumed. It only grows within a run and may
  // equal the number of lines.
  size_t cursor_ = 0;
  // Each check with the cursor at the time it was met. A match empties the list, and nothing else
  // moves the cursor within a run.
  std::vector<std::pair<const Directive*, size_t>> pending_;
  json state_;
  bool haveState_ = false;
  size_t stateLine_ = 0;
  int failures_ = 0, checks_ = 0, runs_ = 0;
};

// True when `inner` is `outer` or lies below it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: scenario_check APP FILE.expect WORKDIR\n";
    return 2;
  }
  std::string app = argv[1];
  fs::path expectPath = argv[2];
  std::error_code ec;

  std::ifstream in(expectPath, std::ios::binary);
  if (!in) {
    std::cerr << "scenario_check: cannot read " << expectPath.string() << "\n";
    return 1;
  }
  std::stringstream text;
  // An empty file simply gives empty text, which ParseExpect turns into the single implied run.
  text << in.rdbuf();
  // Parsing comes before the work directory is touched, so a malformed file leaves the results of
  // the last run in place.
  ExpectFile file = ParseExpect(text.str(), expectPath.stem().string());
  if (!file.error.empty()) {
    std::cerr << expectPath.string() << ":" << file.error << " (nothing was run)\n";
    return 1;
  }

  // The work directory is wiped, so refuse anything that would take sources with it.
  fs::path work = fs::weakly_canonical(fs::absolute(argv[3], ec), ec);
  fs::path expectDir = fs::weakly_canonical(fs::absolute(expectPath, ec).parent_path(), ec);
  fs::path appPath = fs::weakly_canonical(fs::absolute(app, ec), ec);
  // Only one direction is refused: the work directory may lie below the directory of the .expect
  // file, but may not contain it or the app.
  if (work.empty() || work == work.root_path() || IsWithin(expectDir, work) || IsWithin(appPath, work)) {
    std::cerr << "scenario_check: refusing to wipe work directory " << work.string() << "\n";
    return 2;
  }
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::cerr << "scenario_check: cannot create work directory " << work.string() << ": " << ec.message() << "\n";
    return 1;
  }

  // The checker keeps a reference to `file`, which therefore has to outlive it.
  Checker checker(file, app, expectPath, work);
  return checker.Run();
}
