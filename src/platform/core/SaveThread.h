// Saves that run on a thread of their own, so that a frame never waits for the disk (a
// 300-second take is two copies and two flushes): the work runs there, and what it
// hands back runs on the main thread at the start of a later frame, once the platform's
// storage holds what the work wrote (AtomicFile::WhenStored), told whether it does. So
// a save is reported done only once it lasts, also where the storage takes it later
// than the write (a browser's). Finish waits for every save, for quitting; destroying
// the service finishes them too, so nothing handed over is ever dropped.
//
// Off by default: each save then runs at once, in the caller (headless runs keep their
// lines in order; a build without threads has nothing else), and its report comes as
// soon as the storage holds it: at once on a disk, between two later frames in a
// browser. The desktop driver turns `background` on.
//
//   saves.Run([clip] { bool ok = Write(clip);
//                      return SaveThread::Report([ok](const std::string& notStored) { Log(ok, notStored); }); });
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Engine.h"

namespace engine {

class SaveThread : public EngineListener {
 public:
  // What runs on the main thread once the storage holds the work's files: given ""
  // then, or why the storage did not take them.
  using Report = std::function<void(const std::string& notStored)>;
  // Runs on the save thread; returns its report (may be empty).
  using Work = std::function<Report()>;

  static SaveThread& current();
  SaveThread() = default;
  ~SaveThread() override;
  SaveThread(const SaveThread&) = delete;
  SaveThread& operator=(const SaveThread&) = delete;

  bool background = false;

  void Run(Work work);
  // Saves handed over and not yet reported back on the main thread.
  size_t pending() const;
  // Waits for every save and runs what each handed back.
  void Finish();
  // Runs what the finished saves handed back.
  void FrameStarting() override;

 private:
  void Loop();
  void Deliver();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Work> queue_;
  std::deque<std::function<void()>> finished_;
  size_t running_ = 0;  // taken from the queue and not yet finished
  size_t undelivered_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
