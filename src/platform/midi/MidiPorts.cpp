#include "platform/midi/MidiPorts.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/Aside.h"
#include "platform/midi/MidiKeyboard.h"

namespace engine {

std::optional<bool> AskInChildProcess(const std::function<bool()>& ask, std::chrono::milliseconds timeout,
                                      std::string& why) {
  std::fflush(nullptr);  // else the child would write the parent's pending output again
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = std::string("cannot start a child process: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (pid == 0) {
    // A crash there is reported as the crash it is, whatever handlers the app (or a
    // sanitizer) set; the child never returns into the app's code.
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(s, SIG_DFL);
    ::_exit(ask() ? 0 : 1);
  }
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      why = std::string("cannot wait for the child process: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      why = "did not answer within " + std::to_string(timeout.count()) + " ms";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFSIGNALED(status)) {
    why = std::string("crashed (") + ::strsignal(WTERMSIG(status)) + ")";
    return std::nullopt;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

MidiPorts::MidiPorts(MidiKeyboard& keyboard, Connect connect, Say say)
    : keyboard_(keyboard), connect_(std::move(connect)), say_(std::move(say)) {}

MidiPorts::~MidiPorts() {
  // The sequencer's own client closes beside the ports (one after the other where
  // there are no threads: the browser's closes at once).
  if (AsideLaunch() != std::launch::async) {
    CloseAll();
    backend_.reset();
    return;
  }
  std::thread scanner([backend = std::move(backend_)]() mutable { backend.reset(); });
  CloseAll();
  scanner.join();
}

bool MidiPorts::Start(Clock::time_point now) {
  if (backend_) return true;
  if (off_) return false;  // said once already
  std::string why;
  if (connect_) backend_ = connect_(why);
  if (!backend_) {
    off_ = true;
    if (say_) say_("MIDI is off: " + (why.empty() ? std::string("no MIDI sequencer (ALSA or JACK) on this machine") : why));
    return false;
  }
  Rescan(now);
  return true;
}

void MidiPorts::Poll(Clock::time_point now) {
  if (!backend_ || now < nextScan_) return;
  Rescan(now);
}

void MidiPorts::Rescan(Clock::time_point now) {
  nextScan_ = now + kRescan;
  std::vector<std::string> names;
  std::string error;
  if (!backend_->List(names, error)) {
    if (error != listError_ && say_) say_("MIDI: cannot list the input ports: " + error);
    listError_ = error;
    return;
  }
  listError_.clear();
  // Ports that went away: their notes are let go. Two ports may share a name; each
  // open one keeps one of the names listed.
  std::vector<std::string> unclaimed = names;
  for (auto it = ports_.begin(); it != ports_.end();) {
    auto found = std::find(unclaimed.begin(), unclaimed.end(), it->name);
    if (found != unclaimed.end()) {
      unclaimed.erase(found);
      ++it;
      continue;
    }
    if (it->in) {
      it->in.reset();  // its callbacks stop before its queue goes
      keyboard_.RemoveSource(it->source);
      if (say_) say_("MIDI input closed: " + it->name + " went away");
    }
    it = ports_.erase(it);
  }
  // New ones, by their place in this list.
  for (unsigned i = 0; i < names.size(); ++i) {
    auto found = std::find(unclaimed.begin(), unclaimed.end(), names[i]);
    if (found == unclaimed.end()) continue;
    unclaimed.erase(found);
    Port port;
    port.name = names[i];
    port.source = keyboard_.AddSource(port.name);
    port.in = backend_->Open(i, port.name, *keyboard_.queue(port.source));
    if (!port.in) {
      keyboard_.RemoveSource(port.source);
      port.source = 0;
      // Said once: it is tried again only after it has gone and come back.
      if (say_) say_("MIDI: cannot open the input " + port.name);
    } else if (say_) {
      say_("MIDI input: " + port.name);
    }
    ports_.push_back(std::move(port));
  }
}

void MidiPorts::CloseAll() {
  // Each connection closes on a thread of its own, all at once; every one has stopped
  // its callbacks when the threads are joined, before any queue goes.
  std::vector<std::thread> closing;
  const bool threads = AsideLaunch() == std::launch::async;
  for (Port& p : ports_)
    if (p.in && threads) closing.emplace_back([in = std::move(p.in)]() mutable { in.reset(); });
    else p.in.reset();
  for (std::thread& t : closing) t.join();
  for (Port& p : ports_)
    if (p.source != 0) keyboard_.RemoveSource(p.source);
  ports_.clear();
}

void MidiPorts::AbandonForQuit() {
  for (Port& p : ports_) {
    if (!p.in) continue;
    p.in->Abandon();
    p.in.reset();
    // The queue stays with the keyboard until it goes, after a callback that was under
    // way has long ended.
  }
  ports_.clear();
  if (backend_) backend_->Abandon();
  backend_.reset();
}

std::vector<std::string> MidiPorts::openPorts() const {
  std::vector<std::string> names;
  for (const Port& p : ports_)
    if (p.in) names.push_back(p.name);
  return names;
}

}  // namespace engine
