#include "platform/storage/PrefStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/storage/RegularFile.h"

namespace engine {
namespace {

// One row per key. The value column has no declared type so that SQLite keeps each value
// as it was bound. Floats are kept as their 32-bit pattern in an integer: a REAL would
// lose -0.0 (stored as the integer 0) and NaN (stored as NULL).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"  // 0 integer, 1 float, 2 text
    " value"
    ") WITHOUT ROWID";

// Waiting this long for another connection's write lock beats failing at once; it only
// happens when a second copy of the app has the same file open.
constexpr int kBusyTimeoutMs = 250;
// A change to a store held in memory tries the file again with a short wait: a lock that
// lasted through the opening is not about to end, and a press must answer at once.
constexpr int kRetryBusyTimeoutMs = 20;

// The primary code of the connection's last failure.
int LastCode(sqlite3* db) { return sqlite3_extended_errcode(db) & 0xff; }

// The disk is full: SQLite says so itself, or an I/O step failed with ENOSPC (growing
// the WAL index when the store is opened, for one).
bool NoSpace(sqlite3* db) {
  const int code = LastCode(db);
  return code == SQLITE_FULL || ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && sqlite3_system_errno(db) == ENOSPC);
}

bool Locked(sqlite3* db) { return LastCode(db) == SQLITE_BUSY || LastCode(db) == SQLITE_LOCKED; }

// The cause of the connection's last failure in the words a player needs, or SQLite's.
std::string Reason(sqlite3* db) {
  if (NoSpace(db)) return "no space left on the disk";
  if (Locked(db)) return "locked by another process";
  return sqlite3_errmsg(db);
}

int TypeCode(PrefStore::Type t) { return static_cast<int>(t); }

// "file:" URI of a path that SQLite opens without locks or side files, trusting that
// nothing changes the file meanwhile.
std::string ImmutableUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return uri + "?immutable=1";
}

// Resets a statement when the scope ends, whichever way it ends, so that it holds no
// read lock and no pointer to the caller's strings.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
  ~ResetOnExit() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* s_;
};

// The strings stay alive and unchanged until the statement is reset, so no copy is needed.
int BindText(sqlite3_stmt* s, int index, const std::string& text) {
  return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  const int n = sqlite3_column_bytes(s, col);
  return p != nullptr ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The entry of the current row (key, type, value); nullopt when the row does not hold
// a value of its recorded type (written by something else).
std::optional<PrefStore::Entry> RowEntry(sqlite3_stmt* s) {
  PrefStore::Entry e{ColumnText(s, 0), PrefStore::Type::Int, 0, 0.0f, {}};
  const int valueType = sqlite3_column_type(s, 2);
  switch (sqlite3_column_int(s, 1)) {
    case 0:
      if (valueType != SQLITE_INTEGER) return std::nullopt;
      e.type = PrefStore::Type::Int;
      e.intValue = static_cast<int32_t>(sqlite3_column_int64(s, 2));
      return e;
    case 1:
      if (valueType != SQLITE_INTEGER) return std::nullopt;
      e.type = PrefStore::Type::Float;
      e.floatValue = std::bit_cast<float>(static_cast<uint32_t>(sqlite3_column_int64(s, 2)));
      return e;
    case 2:
      if (valueType != SQLITE_TEXT) return std::nullopt;
      e.type = PrefStore::Type::String;
      e.stringValue = ColumnText(s, 2);
      return e;
    default:
      return std::nullopt;
  }
}

}  // namespace

PrefStore::PrefStore() = default;
PrefStore::~PrefStore() { Close(); }

bool PrefStore::Fail(const std::string& what) const {
  error_ = what;
  if (db_ != nullptr) error_ += ": " + Reason(db_);
  return false;
}

bool PrefStore::OpenFile(const std::string& path, int busyTimeoutMs) {
  Close();
  error_.clear();
  failure_ = Failure::None;
  // The store and its side files must be plain files of the folder: through a link (or
  // a dangling one) SQLite would write, even create, a database somewhere else.
  for (const char* ending : {"", "-wal", "-shm"}) {
    struct stat st {};
    const std::string file = path + ending;
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      error_ = "'" + file + "' is " + KindOfFile(st.st_mode) + ", not a preference store; left untouched";
      return false;
    }
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    Fail("cannot open preference store '" + path + "'");
    Close();
    return false;
  }
  return Setup("preference store '" + path + "'", busyTimeoutMs);
}

bool PrefStore::Open(const std::string& path) {
  problem_.clear();
  retryPath_.clear();
  if (OpenFile(path, kBusyTimeoutMs)) return true;
  const std::string where = "preference store '" + path + "'";
  const std::string firstError = error_;
  switch (failure_) {
    case Failure::None:  // the file could not even be opened
    case Failure::Damaged:
      return false;
    case Failure::ReadOnlyPlace: {
      // A store in a read-only directory cannot make the side files WAL needs even to
      // read. Without a WAL file every committed value is in the main file, so reading
      // that alone keeps the player's settings; writes then fail one by one.
      std::error_code ec;
      if (std::filesystem::exists(path + "-wal", ec) || ec) return false;
      if (sqlite3_open_v2(ImmutableUri(path).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
          SQLITE_OK) {
        Close();
        error_ = firstError;
        return false;
      }
      return Setup(where + " (read-only)", kBusyTimeoutMs);
    }
    case Failure::NoSpace:
    case Failure::Locked:
    case Failure::Other:
      // The file is most likely sound: the player's settings are read from it and used,
      // and it is tried again at each change.
      if (!CopyIntoMemory(path, where)) return false;
      retryPath_ = path;
      problem_ = firstError + "; its values are used, and each change is tried on it again";
      return true;
  }
  return false;
}

bool PrefStore::CopyIntoMemory(const std::string& path, const std::string& where) {
  // Read without locks and without the WAL file: what the last checkpoint put in the
  // main file. A store whose last process ended cleanly has everything there.
  sqlite3* file = nullptr;
  std::vector<Entry> entries;
  std::string why;
  if (sqlite3_open_v2(ImmutableUri(path).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    why = "cannot read " + where + ": " + Reason(file);
  } else {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(file, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc != SQLITE_ROW || ColumnText(check, 0) != "ok") {
      const int code = LastCode(file);
      why = rc == SQLITE_ROW || code == SQLITE_CORRUPT || code == SQLITE_NOTADB
                ? where + " is damaged or not a database; left untouched"
                : "cannot read " + where + ": " + Reason(file);
    }
    sqlite3_finalize(check);
    sqlite3_stmt* all = nullptr;
    if (why.empty()) {
      rc = sqlite3_prepare_v2(file, "SELECT key, type, value FROM prefs", -1, &all, nullptr);
      // A file that never got its table holds no settings yet.
      if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
          if (auto e = RowEntry(all)) entries.push_back(std::move(*e));
        }
        if (rc != SQLITE_DONE) why = "cannot read " + where + ": " + Reason(file);
      } else if (std::string(sqlite3_errmsg(file)).find("no such table") == std::string::npos) {
        why = where + " has a table 'prefs' of another layout; left untouched";
      }
    }
    sqlite3_finalize(all);
  }
  sqlite3_close_v2(file);
  if (!why.empty()) {
    error_ = why;
    return false;
  }
  if (!OpenInMemory()) return false;
  for (const Entry& e : entries) {
    const bool ok = e.type == Type::Int     ? SetInt(e.key, e.intValue)
                    : e.type == Type::Float ? SetFloat(e.key, e.floatValue)
                                            : SetString(e.key, e.stringValue);
    if (!ok) return false;
  }
  return true;
}

bool PrefStore::Reattach(const std::string& what) {
  if (retryPath_.empty()) return true;
  PrefStore file;
  if (!file.OpenFile(retryPath_, kRetryBusyTimeoutMs)) {
    const std::string where = "preference store '" + retryPath_ + "'";
    error_ = file.failure_ == Failure::NoSpace  ? what + ": no space left on the disk for " + where
             : file.failure_ == Failure::Locked ? what + ": " + where + " is locked by another process"
                                                : what + ": " + file.error();
    return false;
  }
  // The file is usable again: it takes the copy's place, and the copy goes with `file`.
  Swap(file);
  retryPath_.clear();
  problem_.clear();
  return true;
}

void PrefStore::Swap(PrefStore& other) {
  std::swap(db_, other.db_);
  std::swap(get_, other.get_);
  std::swap(has_, other.has_);
  std::swap(put_, other.put_);
  std::swap(delete_, other.delete_);
  std::swap(all_, other.all_);
  std::swap(failure_, other.failure_);
}

bool PrefStore::OpenInMemory() {
  Close();
  error_.clear();
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    Fail("cannot open an in-memory preference store");
    Close();
    return false;
  }
  return Setup("in-memory preference store", kBusyTimeoutMs);
}

bool PrefStore::Setup(const std::string& where, int busyTimeoutMs) {
  failure_ = Failure::None;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);

  // Everything up to the table check only reads, so a foreign or damaged file is
  // reported before a single byte of it could change.
  auto fail = [&](const std::string& what) {
    Fail(what);
    Close();
    return false;
  };
  {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    const std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : std::string();
    if (rc != SQLITE_ROW) {
      // Only what SQLite itself finds malformed is called damaged: a store that cannot be
      // read for want of space or because another process holds it is sound.
      const int code = LastCode(db_);
      failure_ = NoSpace(db_)                                         ? Failure::NoSpace
                 : Locked(db_)                                        ? Failure::Locked
                 : code == SQLITE_READONLY || code == SQLITE_CANTOPEN ? Failure::ReadOnlyPlace
                 : code == SQLITE_CORRUPT || code == SQLITE_NOTADB    ? Failure::Damaged
                                                                      : Failure::Other;
      Fail(failure_ == Failure::Damaged ? where + " is damaged or not a database; left untouched" : "cannot read " + where);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
      Close();
      return false;
    }
    if (verdict != "ok") {
      failure_ = Failure::Damaged;
      error_ = where + " is damaged (" + verdict + "); left untouched";
      Close();
      return false;
    }
  }
  if (sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A new store on a full disk, or one whose first writer holds it: sound, not usable yet.
    failure_ = NoSpace(db_) ? Failure::NoSpace : Locked(db_) ? Failure::Locked : Failure::Other;
    return fail("cannot create the table of " + where);
  }
  // An older or foreign table of the same name fails here, before anything is written.
  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&get_, "SELECT key, type, value FROM prefs WHERE key = ?1"},
      {&has_, "SELECT 1 FROM prefs WHERE key = ?1"},
      {&put_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&all_, "SELECT key, type, value FROM prefs ORDER BY key"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
      failure_ = Failure::Damaged;
      return fail(where + " has a table 'prefs' of another layout; left untouched");
    }
  }
  // WAL with synchronous=NORMAL: a commit is in the log file when the call returns, which
  // a killed process cannot undo; only a power cut may lose the last writes. A file that
  // cannot switch (read-only) keeps its journal; its writes fail and say so.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  error_.clear();
  return true;
}

void PrefStore::Close() {
  retryPath_.clear();
  problem_.clear();
  for (sqlite3_stmt** s : {&get_, &has_, &put_, &delete_, &all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

bool PrefStore::HasKey(const std::string& key) const {
  if (db_ == nullptr) return Fail("preference store is not open");
  ResetOnExit reset(has_);
  BindText(has_, 1, key);
  const int rc = sqlite3_step(has_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Fail("cannot read '" + key + "'");
  return false;
}

std::optional<PrefStore::Entry> PrefStore::Read(const std::string& key) const {
  if (db_ == nullptr) {
    Fail("preference store is not open");
    return std::nullopt;
  }
  ResetOnExit reset(get_);
  BindText(get_, 1, key);
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) return RowEntry(get_);
  if (rc != SQLITE_DONE) Fail("cannot read '" + key + "'");
  return std::nullopt;
}

std::optional<int32_t> PrefStore::GetInt(const std::string& key) const {
  auto e = Read(key);
  if (!e || e->type != Type::Int) return std::nullopt;
  return e->intValue;
}

std::optional<float> PrefStore::GetFloat(const std::string& key) const {
  auto e = Read(key);
  if (!e || e->type != Type::Float) return std::nullopt;
  return e->floatValue;
}

std::optional<std::string> PrefStore::GetString(const std::string& key) const {
  auto e = Read(key);
  if (!e || e->type != Type::String) return std::nullopt;
  return std::move(e->stringValue);
}

bool PrefStore::Write(const std::string& key, Type type, int64_t number, const std::string* text) {
  if (db_ == nullptr) return Fail("preference store is not open; cannot store '" + key + "'");
  if (!Reattach("cannot store '" + key + "'")) return false;
  ResetOnExit reset(put_);
  BindText(put_, 1, key);
  sqlite3_bind_int(put_, 2, TypeCode(type));
  if (text != nullptr) {
    BindText(put_, 3, *text);
  } else {
    sqlite3_bind_int64(put_, 3, number);
  }
  // Autocommit: the statement is its own transaction, committed (or rolled back whole)
  // before step returns.
  if (sqlite3_step(put_) != SQLITE_DONE) return Fail("cannot store '" + key + "'");
  return true;
}

bool PrefStore::SetInt(const std::string& key, int32_t v) { return Write(key, Type::Int, v, nullptr); }

bool PrefStore::SetFloat(const std::string& key, float v) {
  return Write(key, Type::Float, std::bit_cast<uint32_t>(v), nullptr);
}

bool PrefStore::SetString(const std::string& key, const std::string& v) {
  return Write(key, Type::String, 0, &v);
}

bool PrefStore::DeleteKey(const std::string& key) {
  if (db_ == nullptr) return Fail("preference store is not open; cannot delete '" + key + "'");
  if (!Reattach("cannot delete '" + key + "'")) return false;
  ResetOnExit reset(delete_);
  BindText(delete_, 1, key);
  if (sqlite3_step(delete_) != SQLITE_DONE) return Fail("cannot delete '" + key + "'");
  return true;
}

std::vector<PrefStore::Entry> PrefStore::All() const {
  std::vector<Entry> out;
  if (db_ == nullptr) {
    Fail("preference store is not open");
    return out;
  }
  ResetOnExit reset(all_);
  int rc;
  while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
    if (auto e = RowEntry(all_)) out.push_back(std::move(*e));
  }
  if (rc != SQLITE_DONE) Fail("cannot list the preferences");
  return out;
}

}  // namespace engine
