/*
 * Runs saves one after another on a worker thread and brings their reports back to the thread that
 * calls Deliver. Run queues the work, Loop carries it out with the lock released and puts its
 * report in finished_, and Deliver calls it from FrameStarting or Finish. mutex_ guards both
 * queues, the two counters and stop_.
 */
#include "platform/core/SaveThread.h"

#include <exception>

#include "platform/storage/AtomicFile.h"

namespace engine {

SaveThread& SaveThread::current() { return Engine::Get().Service<SaveThread>(); }

SaveThread::~SaveThread() {
  // Reports run here while the members still exist; the worker is told to stop only after that.
  Finish();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SaveThread::Run(Work work) {
  if (!work) return;
  if (!background) {
    Report report;
    Engine::Guard("save", [&] { report = work(); });
    if (report)
      AtomicFile::WhenStored([report = std::move(report)](const std::string& notStored) {
        Engine::Guard("save", [&] { report(notStored); });
      });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    ++undelivered_;
    // The worker starts with the first background save and then serves all later ones.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
}

void SaveThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left to save
    Work work = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    Report report;
    try {
      report = work();
    } catch (const std::exception& e) {
      std::string what = e.what();
      report = [what](const std::string&) { EngineError("save", what); };
    } catch (...) {
      report = [](const std::string&) { EngineError("save", "unknown exception"); };
    }
    work = nullptr;  // what it held (a take's samples) goes before the save counts as done
    // A thread runs where a flush is the disk's: stored by now, and told so at once.
    std::string notStored;
    AtomicFile::WhenStored([&notStored](const std::string& why) { notStored = why; });
    lock.lock();
    --running_;
    // Work without a report still adds an entry, since Deliver lowers undelivered_ by the number
    // of entries.
    finished_.push_back(report ? std::function<void()>([report = std::move(report), notStored] { report(notStored); })
                               : std::function<void()>([] {}));
    idle_.notify_all();
  }
}

size_t SaveThread::pending() const {
  std::lock_guard lock(mutex_);
  return undelivered_;
}

void SaveThread::Deliver() {
  std::deque<std::function<void()>> done;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that reports run unlocked: one that calls Run would otherwise lock mutex_
    // twice.
    done.swap(finished_);
    undelivered_ -= done.size();
  }
  for (auto& then : done) Engine::Guard("save", then);
}

void SaveThread::Finish() {
  {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as the last work may have been taken and still be running.
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
  }
  Deliver();
}

void SaveThread::FrameStarting() { Deliver(); }

}  // namespace engine
