#include "platform/storage/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "support/SmallDisk.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;

using Value = std::variant<int32_t, float, std::string>;

struct Item {
  std::string key;
  Value value;
};

bool Set(PrefStore& s, const std::string& key, const Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return s.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&v)) return s.SetFloat(key, *f);
  return s.SetString(key, std::get<std::string>(v));
}

// Checks the key holds exactly this value and type: the other two getters see nothing.
void ExpectHolds(const PrefStore& s, const std::string& key, const Value& v) {
  SCOPED_TRACE("key '" + key + "'");
  ASSERT_TRUE(s.HasKey(key));
  if (auto* i = std::get_if<int32_t>(&v)) {
    EXPECT_EQ(s.GetInt(key), *i);
  } else {
    EXPECT_FALSE(s.GetInt(key).has_value());
  }
  if (auto* f = std::get_if<float>(&v)) {
    auto got = s.GetFloat(key);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::bit_cast<uint32_t>(*got), std::bit_cast<uint32_t>(*f)) << "float bits differ";
  } else {
    EXPECT_FALSE(s.GetFloat(key).has_value());
  }
  if (auto* t = std::get_if<std::string>(&v)) {
    EXPECT_EQ(s.GetString(key), *t);
  } else {
    EXPECT_FALSE(s.GetString(key).has_value());
  }
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs body in a child process; returns its wait status.
template <typename F>
int InChild(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "prefs.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string path_;
};

const std::vector<Item>& AwkwardItems() {
  static const std::vector<Item> items = {
      {"int_min", std::numeric_limits<int32_t>::min()},
      {"int_max", std::numeric_limits<int32_t>::max()},
      {"zero", int32_t{0}},
      {"it's", int32_t{-1}},
      {"a;DROP TABLE prefs", int32_t{7}},
      {"x'); DELETE FROM prefs; --", std::string("still here")},
      {"", std::string("empty key")},
      {std::string("nul\0inside", 10), int32_t{10}},
      {"ключ-音階-🎹", std::string("ünïcödé ✓ 音")},
      {std::string(2000, 'k'), int32_t{2000}},
      {"pitch", 1.05f},
      {"negzero", -0.0f},
      {"denorm", std::numeric_limits<float>::denorm_min()},
      {"fmax", std::numeric_limits<float>::max()},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::bit_cast<float>(0x7fc01234u)},  // a quiet NaN with a payload
      {"empty", std::string()},
      {"quotes", std::string("it's \"quoted\"; DROP TABLE prefs;\n\t\\")},
      {"embedded nul", std::string("a\0b", 3)},
      {"long", std::string(1 << 20, 'x') + "end"},
  };
  return items;
}

TEST_F(PrefStoreTest, EveryTypeSurvivesReopen) {
  {
    PrefStore s;
    ASSERT_TRUE(s.Open(path_)) << s.error();
    for (const auto& it : AwkwardItems()) ASSERT_TRUE(Set(s, it.key, it.value)) << s.error();
  }
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  for (const auto& it : AwkwardItems()) ExpectHolds(s, it.key, it.value);

  const auto all = s.All();
  ASSERT_EQ(all.size(), AwkwardItems().size());
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key);
  for (const auto& e : all) {
    if (e.key == "int_min") {
      EXPECT_EQ(e.type, PrefStore::Type::Int);
      EXPECT_EQ(e.intValue, std::numeric_limits<int32_t>::min());
    }
    if (e.key == "pitch") {
      EXPECT_EQ(e.type, PrefStore::Type::Float);
      EXPECT_EQ(e.floatValue, 1.05f);
    }
    if (e.key == "") {
      EXPECT_EQ(e.type, PrefStore::Type::String);
      EXPECT_EQ(e.stringValue, "empty key");
    }
  }
}

TEST_F(PrefStoreTest, SettingAnotherTypeReplacesTheEntry) {
  const Value kinds[] = {int32_t{3}, 0.8f, std::string("3")};
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  for (const auto& first : kinds) {
    for (const auto& second : kinds) {
      ASSERT_TRUE(Set(s, "k", first));
      ASSERT_TRUE(Set(s, "k", second));
      ExpectHolds(s, "k", second);
      EXPECT_EQ(s.All().size(), 1u);
    }
  }
  s.Close();
  ASSERT_TRUE(s.Open(path_)) << s.error();
  ExpectHolds(s, "k", kinds[2]);
}

TEST_F(PrefStoreTest, DeleteKeyAndHasKey) {
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_TRUE(s.DeleteKey("gone"));  // nothing to delete is not a failure
  ASSERT_TRUE(s.SetInt("gone", 1));
  ASSERT_TRUE(s.SetInt("kept", 2));
  EXPECT_TRUE(s.HasKey("gone"));
  EXPECT_TRUE(s.DeleteKey("gone"));
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_FALSE(s.GetInt("gone").has_value());
  s.Close();
  ASSERT_TRUE(s.Open(path_)) << s.error();
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(s.GetInt("kept"), 2);
}

TEST_F(PrefStoreTest, ValueWrittenRightBeforeTheProcessIsKilledIsKept) {
  {
    PrefStore s;
    ASSERT_TRUE(s.Open(path_));
    ASSERT_TRUE(s.SetInt("key_zoom_level", 1));
  }
  const int status = InChild([&] {
    PrefStore s;
    if (!s.Open(path_)) _exit(10);
    if (!s.SetInt("key_zoom_level", 5) || !s.SetFloat("key_pitch_index", 1.05f) ||
        !s.SetString("FIRST_RUN", "no") || !s.DeleteKey("absent")) {
      _exit(11);
    }
    raise(SIGKILL);  // no close, no destructors, no checkpoint
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  EXPECT_EQ(s.GetInt("key_zoom_level"), 5);
  EXPECT_EQ(s.GetFloat("key_pitch_index"), 1.05f);
  EXPECT_EQ(s.GetString("FIRST_RUN"), "no");
}

std::string RandomBytes(size_t n) {
  std::mt19937 rng(1234);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng());
  return out;
}

TEST_F(PrefStoreTest, DamagedOrForeignFileFailsToOpenAndIsLeftAlone) {
  // A real store whose table page has been overwritten.
  std::string damagedStore;
  {
    PrefStore s;
    ASSERT_TRUE(s.Open(path_));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(s.SetInt("key" + std::to_string(i), i));
    s.Close();
    damagedStore = ReadBytes(path_);
    ASSERT_GE(damagedStore.size(), 8192u);
    for (size_t i = 4096; i < 4096 + 64; ++i) damagedStore[i] = '\xFF';
    fs::remove(path_);
  }
  // A database of some other program with a table of the same name.
  const fs::path foreign = dir_ / "foreign.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, setting BLOB)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text", "key_pitch_index=1.05\n"},
      {"random bytes", RandomBytes(4096)},
      {"sqlite header then junk", std::string("SQLite format 3\0", 16) + RandomBytes(200)},
      {"damaged store", damagedStore},
      {"foreign table", ReadBytes(foreign)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path_, c.bytes);
    PrefStore s;
    EXPECT_FALSE(s.Open(path_));
    EXPECT_FALSE(s.isOpen());
    EXPECT_NE(s.error().find(path_), std::string::npos) << s.error();
    EXPECT_EQ(ReadBytes(path_), c.bytes) << "file was changed";
    EXPECT_FALSE(s.SetInt("k", 1));  // a failed open leaves no half-open store
    // The fallback still gives the app somewhere to keep its settings.
    ASSERT_TRUE(s.OpenInMemory()) << s.error();
    EXPECT_TRUE(s.SetInt("k", 1));
    EXPECT_EQ(s.GetInt("k"), 1);
    s.Close();
    EXPECT_EQ(ReadBytes(path_), c.bytes) << "file was changed";
  }
}

TEST_F(PrefStoreTest, EmptyFileOpensAsAnEmptyStore) {
  WriteBytes(path_, "");
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(s.SetInt("k", 1));
}

TEST_F(PrefStoreTest, PathInMissingDirectoryFailsToOpen) {
  const fs::path missing = dir_ / "no-such-dir" / "prefs.db";
  PrefStore s;
  EXPECT_FALSE(s.Open(missing.string()));
  EXPECT_NE(s.error().find(missing.string()), std::string::npos) << s.error();
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(PrefStoreTest, ClosedStoreAnswersEmptyAndRefusesWrites) {
  PrefStore s;
  EXPECT_FALSE(s.HasKey("k"));
  EXPECT_FALSE(s.GetInt("k").has_value());
  EXPECT_TRUE(s.All().empty());
  EXPECT_FALSE(s.SetInt("k", 1));
  EXPECT_FALSE(s.error().empty());
  EXPECT_FALSE(s.DeleteKey("k"));
}

TEST_F(PrefStoreTest, WriteBlockedByAnotherWriterFailsAndKeepsTheOldValue) {
  PrefStore s;
  ASSERT_TRUE(s.Open(path_));
  ASSERT_TRUE(s.SetInt("key_zoom_level", 3));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(s.SetInt("key_zoom_level", 9));
  EXPECT_FALSE(s.error().empty());
  EXPECT_EQ(s.GetInt("key_zoom_level"), 3);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Once the lock is gone the same store writes again.
  EXPECT_TRUE(s.SetInt("key_zoom_level", 4)) << s.error();
  s.Close();
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("key_zoom_level"), 4);
}

// A file-size limit makes the store's files refuse to grow, as a full disk does, and it
// holds for root too.
TEST_F(PrefStoreTest, WriteOnAFullDiskFailsAndKeepsEarlierValues) {
  {
    PrefStore s;
    ASSERT_TRUE(s.Open(path_));
    ASSERT_TRUE(s.SetString("FIRST_RUN", "no"));
    ASSERT_TRUE(s.SetInt("key_music_note", 1));
  }
  const int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    PrefStore s;
    if (!s.Open(path_)) _exit(10);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    if (s.SetString("big", std::string(1 << 20, 'b'))) _exit(12);  // must fail
    if (s.error().empty()) _exit(13);
    if (s.GetString("FIRST_RUN") != "no" || s.HasKey("big")) _exit(14);
    if (!s.SetInt("key_music_note", 2)) _exit(15);  // small writes still fit
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
  ASSERT_EQ(WEXITSTATUS(status), 0) << "child failed at step " << WEXITSTATUS(status);
  PrefStore s;
  ASSERT_TRUE(s.Open(path_)) << s.error();
  EXPECT_EQ(s.GetString("FIRST_RUN"), "no");
  EXPECT_FALSE(s.HasKey("big"));
  EXPECT_EQ(s.GetInt("key_music_note"), 2);
}

// A store the process cannot write keeps what it holds and refuses every write. File
// permissions stop anyone but root; another writer holding the store's write lock stops
// root too, so the refusal is checked whoever runs the tests.
TEST_F(PrefStoreTest, UnwritableStoreKeepsItsValuesAndRefusesWrites) {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  enum class Block { ReadOnlyFile, ReadOnlyDirectory, OtherWriter };
  const struct {
    const char* what;
    Block block;
  } cases[] = {{"read-only file", Block::ReadOnlyFile},
               {"read-only file in a read-only directory (not even WAL's side files)", Block::ReadOnlyDirectory},
               {"another connection holds the write lock", Block::OtherWriter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.block != Block::OtherWriter && geteuid() == 0) continue;  // root ignores file permissions
    fs::permissions(dir_, fs::perms::owner_all);
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
    {
      PrefStore s;
      ASSERT_TRUE(s.Open(path_));
      ASSERT_TRUE(s.SetInt("key_zoom_level", 3));
      ASSERT_TRUE(s.SetFloat("key_pitch_index", 1.05f));
    }
    sqlite3* other = nullptr;
    if (c.block == Block::OtherWriter) {
      ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
      fs::permissions(path_, readOnly);
      if (c.block == Block::ReadOnlyDirectory) fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string before = ReadBytes(path_);

    PrefStore s;
    ASSERT_TRUE(s.Open(path_)) << s.error();
    EXPECT_EQ(s.GetInt("key_zoom_level"), 3);
    EXPECT_FALSE(s.SetInt("key_zoom_level", 9));
    EXPECT_NE(s.error().find("key_zoom_level"), std::string::npos) << s.error();
    EXPECT_FALSE(s.DeleteKey("key_pitch_index"));
    EXPECT_EQ(s.GetInt("key_zoom_level"), 3);
    EXPECT_EQ(s.GetFloat("key_pitch_index"), 1.05f);
    if (other) {
      // Once the other writer lets go, writes go through again.
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
      EXPECT_TRUE(s.SetInt("key_zoom_level", 9)) << s.error();
      EXPECT_EQ(s.GetInt("key_zoom_level"), 9);
      continue;
    }
    s.Close();
    EXPECT_EQ(ReadBytes(path_), before);
  }
}

// The read-only cases above cannot run as root (root writes whatever the permissions
// say); a disk mounted read-only stops root too. The store there is opened read-only,
// not copied into memory: nothing says its changes will be tried again.
TEST_F(PrefStoreTest, AStoreOnAReadOnlyDiskIsReadInPlaceAndRefusesWrites) {
  test_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << "mounting a disk needs root";
  const std::string path = (disk.path() / "prefs.db").string();
  {
    PrefStore s;
    ASSERT_TRUE(s.Open(path));
    ASSERT_TRUE(s.SetInt("key_zoom_level", 3));
    ASSERT_TRUE(s.SetFloat("key_pitch_index", 1.05f));
  }
  ASSERT_FALSE(fs::exists(path + "-wal"));  // a clean close leaves everything in the file
  ASSERT_TRUE(disk.MakeReadOnly());
  const std::string before = ReadBytes(path);
  PrefStore s;
  ASSERT_TRUE(s.Open(path)) << s.error();
  EXPECT_EQ(s.problem(), "") << "a read-only store is no copy in memory";
  EXPECT_EQ(s.GetInt("key_zoom_level"), 3);
  EXPECT_EQ(s.GetFloat("key_pitch_index"), 1.05f);
  EXPECT_FALSE(s.SetInt("key_zoom_level", 9));
  EXPECT_NE(s.error().find("key_zoom_level"), std::string::npos) << s.error();
  EXPECT_EQ(s.error().find("tried"), std::string::npos) << s.error();
  EXPECT_EQ(s.GetInt("key_zoom_level"), 3);
  s.Close();
  EXPECT_EQ(ReadBytes(path), before);
}

// A sound store that cannot be used at the moment was once called damaged, and the
// player's settings were dropped for the session: pitch 1.5 and label mode 2 came back as
// 1 and 0. Its values are now read and used, each change says why it could not be
// stored, and the first change after the trouble ends reaches the file.
TEST_F(PrefStoreTest, AStoreLockedOrOnAFullDiskKeepsItsValuesAndSaysWhy) {
  const struct {
    const char* what;
    bool fullDisk;  // else another process holds the store locked
    size_t leave;   // bytes left free on the full disk
    const char* reason;
  } cases[] = {
      {"locked by another process", false, 0, "locked by another process"},
      {"8 KB free", true, 8 * 1024, "no space left on the disk"},
      {"nothing free", true, 0, "no space left on the disk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::SmallDisk disk(64 * 1024);
    if (c.fullDisk && !disk.ok()) {
      std::printf("skipped '%s': mounting a small disk needs root\n", c.what);
      continue;
    }
    const std::string path = c.fullDisk ? (disk.path() / "prefs.db").string() : path_;
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(path + side);
    {
      PrefStore s;
      ASSERT_TRUE(s.Open(path)) << s.error();
      ASSERT_TRUE(s.SetFloat("key_pitch_index", 1.5f));
      ASSERT_TRUE(s.SetInt("key_music_note", 2));
    }
    sqlite3* other = nullptr;
    if (c.fullDisk) {
      disk.Fill(c.leave);
    } else {
      // Exclusive locking mode: the other process keeps the lock it took for its write.
      ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "INSERT INTO prefs VALUES ('theirs', 0, 1)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const std::string before = ReadBytes(path);

    PrefStore s;
    ASSERT_TRUE(s.Open(path)) << s.error();
    EXPECT_NE(s.problem().find(path), std::string::npos) << s.problem();
    EXPECT_NE(s.problem().find(c.reason), std::string::npos) << s.problem();
    EXPECT_EQ(s.problem().find("damaged"), std::string::npos) << s.problem();
    EXPECT_EQ(s.GetFloat("key_pitch_index"), 1.5f);
    EXPECT_EQ(s.GetInt("key_music_note"), 2);
    for (int attempt = 0; attempt < 2; ++attempt) {  // every failed change says so
      EXPECT_FALSE(s.SetInt("key_music_note", 1));
      EXPECT_NE(s.error().find("key_music_note"), std::string::npos) << s.error();
      EXPECT_NE(s.error().find(c.reason), std::string::npos) << s.error();
      EXPECT_EQ(s.GetInt("key_music_note"), 2) << "a change that was not stored shows as stored";
    }
    EXPECT_FALSE(s.DeleteKey("key_pitch_index"));
    EXPECT_EQ(ReadBytes(path), before) << "the file was changed";

    if (c.fullDisk) disk.Free();
    sqlite3_close(other);
    EXPECT_TRUE(s.SetInt("key_music_note", 0)) << s.error();
    EXPECT_TRUE(s.problem().empty()) << s.problem();
    EXPECT_TRUE(s.SetInt("key_zoom_level", 4)) << s.error();
    s.Close();
    ASSERT_TRUE(s.Open(path)) << s.error();
    EXPECT_TRUE(s.problem().empty()) << s.problem();
    EXPECT_EQ(s.GetFloat("key_pitch_index"), 1.5f);
    EXPECT_EQ(s.GetInt("key_music_note"), 0);
    EXPECT_EQ(s.GetInt("key_zoom_level"), 4);
    s.Close();
  }
}

}  // namespace

namespace {
// Every file under `dir` with its bytes: what "nothing there changed" is checked against.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
  return files;
}
}  // namespace

// A link planted at the store or one of its side files made SQLite write a database
// outside the data folder (and switch it to WAL), a dangling one made it create the
// target. The store opens only plain files of its folder; anything else is refused with
// its reason and nothing outside changes.
TEST_F(PrefStoreTest, AStoreOrSideFileThatIsNotARegularFileIsRefusedAndNothingOutsideChanges) {
  enum class Plant { LinkToStore, DanglingLink, Fifo, Directory };
  const struct {
    const char* what;
    const char* ending;
    Plant plant;
    const char* reason;
  } cases[] = {
      {"the store links to another database", "", Plant::LinkToStore, "a symbolic link"},
      {"the store is a dangling link", "", Plant::DanglingLink, "a symbolic link"},
      {"the store is a FIFO", "", Plant::Fifo, "a FIFO"},
      {"the store is a directory", "", Plant::Directory, "a directory"},
      {"the WAL file links to another file", "-wal", Plant::LinkToStore, "a symbolic link"},
      {"the WAL file is a dangling link", "-wal", Plant::DanglingLink, "a symbolic link"},
      {"the shared-memory file links to another file", "-shm", Plant::LinkToStore, "a symbolic link"},
      {"the shared-memory file is a FIFO", "-shm", Plant::Fifo, "a FIFO"},
  };
  const fs::path outside = dir_.string() + "-outside";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove_all(f.path());
    fs::remove_all(outside);
    fs::create_directories(outside);
    {
      PrefStore other;  // somebody else's database, next to the data folder
      ASSERT_TRUE(other.Open((outside / "other.db").string()));
      ASSERT_TRUE(other.SetInt("theirs", 1));
    }
    const auto before = Snapshot(outside);
    const fs::path planted = path_ + c.ending;
    switch (c.plant) {
      case Plant::LinkToStore: fs::create_symlink(outside / "other.db", planted); break;
      case Plant::DanglingLink: fs::create_symlink(outside / "created.db", planted); break;
      case Plant::Fifo: ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0); break;
      case Plant::Directory: fs::create_directory(planted); break;
    }
    PrefStore s;
    EXPECT_FALSE(s.Open(path_));
    EXPECT_NE(s.error().find(c.reason), std::string::npos) << s.error();
    EXPECT_NE(s.error().find(planted.string()), std::string::npos) << s.error();
    EXPECT_EQ(Snapshot(outside), before);
    EXPECT_FALSE(fs::exists(outside / "created.db"));
    EXPECT_EQ(fs::symlink_status(planted).type(), c.plant == Plant::Fifo        ? fs::file_type::fifo
                                                  : c.plant == Plant::Directory ? fs::file_type::directory
                                                                                : fs::file_type::symlink);
  }
  fs::remove_all(outside);
}
