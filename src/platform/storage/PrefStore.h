// The typed preference store: 32-bit integers, 32-bit floats and texts under text keys,
// kept in one SQLite table. Every write is its own committed transaction (WAL journal,
// synchronous=NORMAL), so a value is safe once the call returns, even if the process is
// killed right after. A file that is not an intact store is never written to or removed.
// Main thread only. Depends on SQLite only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
 public:
  enum class Type { Int, Float, String };
  struct Entry {
    std::string key;
    Type type;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
  };

  PrefStore();
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Creates the file and its table when missing. False, with error(), when the file
  // cannot be opened or is damaged or not a preference store; the file is left as it was.
  // A store that may only be read opens for reading; its writes then fail.
  // A store that cannot be used now (no space left for the files it needs, locked by
  // another process) is read once into memory: Open succeeds, problem() says what is
  // wrong, and each change tries the file again. The first that gets through puts the
  // store back on the file; until then each fails and error() says why.
  bool Open(const std::string& path);
  // Why the store opened by Open is a copy in memory; empty when it is the file itself.
  const std::string& problem() const { return problem_; }
  // A store that lives for the process only: the fallback when the file cannot be used.
  bool OpenInMemory();
  bool isOpen() const { return db_ != nullptr; }
  // Why the last failing call failed.
  const std::string& error() const { return error_; }
  void Close();

  bool HasKey(const std::string& key) const;
  // True also when there was nothing to delete.
  bool DeleteKey(const std::string& key);

  // nullopt when the key is absent or holds another type.
  std::optional<int32_t> GetInt(const std::string& key) const;
  std::optional<float> GetFloat(const std::string& key) const;
  std::optional<std::string> GetString(const std::string& key) const;

  // Each replaces any entry under the key, whatever its type. False, with error(), when
  // the write failed (disk full, read-only file); the earlier value then stays.
  bool SetInt(const std::string& key, int32_t v);
  bool SetFloat(const std::string& key, float v);  // bit-exact, -0 and NaN included
  bool SetString(const std::string& key, const std::string& v);

  // Every entry, ordered by key (bytewise).
  std::vector<Entry> All() const;

 private:
  // Why a file could not be opened, as far as what to do next goes.
  enum class Failure { None, ReadOnlyPlace, NoSpace, Locked, Damaged, Other };

  // The file itself, read-write, with no fallback.
  bool OpenFile(const std::string& path, int busyTimeoutMs);
  bool Setup(const std::string& where, int busyTimeoutMs);
  // Reads every entry of the file, ignoring locks, into an in-memory store.
  bool CopyIntoMemory(const std::string& path, const std::string& where);
  // Before a change to a copy in memory: back onto the file if it can be used now.
  bool Reattach(const std::string& what);
  void Swap(PrefStore& other);
  bool Fail(const std::string& what) const;
  bool Write(const std::string& key, Type type, int64_t number, const std::string* text);
  std::optional<Entry> Read(const std::string& key) const;

  sqlite3* db_ = nullptr;
  // Prepared once per open; every use binds its parameters and resets afterwards.
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  mutable std::string error_;
  Failure failure_ = Failure::None;  // of the last Setup
  std::string retryPath_;  // the file behind a copy in memory
  std::string problem_;
};

}  // namespace engine
