// The one way a save reaches the disk: written aside, locked while written, named only
// when whole, and never over anything that is there unless the caller allows it.
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/RegularFile.h"

namespace {
namespace fs = std::filesystem;
using engine::AtomicFile;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "atomicfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

enum class Plant { Nothing, File, Link, DanglingLink, Directory };

void PlantAt(const fs::path& at, Plant plant, const fs::path& outside) {
  switch (plant) {
    case Plant::Nothing: break;
    case Plant::File: WriteAll(at, "older"); break;
    case Plant::Link: fs::create_symlink(outside, at); break;
    case Plant::DanglingLink: fs::create_symlink(outside.string() + "-missing", at); break;
    case Plant::Directory: fs::create_directory(at); break;
  }
}

TEST_F(AtomicFileTest, CommitWithoutReplacingNeverTakesANameThatIsThere) {
  const struct {
    const char* what;
    Plant plant;
    AtomicFile::Replace replace;
    bool committed;
  } cases[] = {
      {"a free name", Plant::Nothing, AtomicFile::Replace::Never, true},
      {"a file", Plant::File, AtomicFile::Replace::Never, false},
      {"a link", Plant::Link, AtomicFile::Replace::Never, false},
      {"a dangling link", Plant::DanglingLink, AtomicFile::Replace::Never, false},
      {"a directory", Plant::Directory, AtomicFile::Replace::Never, false},
      {"a file, replacing allowed", Plant::File, AtomicFile::Replace::Allowed, true},
      {"a link, replacing allowed: the link goes, not its target", Plant::Link, AtomicFile::Replace::Allowed, true},
  };
  const fs::path outside = dir.string() + "-outside";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
    WriteAll(outside, "outside");
    const fs::path target = dir / "take.wav";
    PlantAt(target, c.plant, outside);
    AtomicFile file;
    ASSERT_TRUE(file.Open(target.string())) << file.error();
    ASSERT_TRUE(file.Write("new bytes", 9));
    // Nothing under the name until the commit; the bytes wait in a hidden file.
    EXPECT_TRUE(AtomicFile::IsTemporaryName(fs::path(file.temporaryPath()).filename().string()));
    EXPECT_EQ(file.Commit(c.replace), c.committed) << file.error();
    EXPECT_EQ(file.exists(), !c.committed);
    EXPECT_EQ(ReadAll(outside), "outside");
    if (c.committed) {
      EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
      EXPECT_EQ(ReadAll(target), "new bytes");
      EXPECT_EQ(Names(dir), std::vector<std::string>{"take.wav"});
      continue;
    }
    // Another name is still possible, and abandoning leaves nothing behind.
    ASSERT_TRUE(file.CommitAs((dir / "take-1.wav").string(), c.replace)) << file.error();
    EXPECT_EQ(ReadAll(dir / "take-1.wav"), "new bytes");
    const fs::file_type planted = c.plant == Plant::File        ? fs::file_type::regular
                                  : c.plant == Plant::Directory ? fs::file_type::directory
                                                                : fs::file_type::symlink;
    EXPECT_EQ(fs::symlink_status(target).type(), planted);
    if (c.plant == Plant::File) {
      EXPECT_EQ(ReadAll(target), "older");
    }
  }
  fs::remove(outside);
}

TEST_F(AtomicFileTest, AFileDroppedBeforeItsCommitLeavesNothing) {
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open((dir / "a.json").string()));
    ASSERT_TRUE(file.Write("{}", 2));
  }
  AtomicFile other;
  ASSERT_TRUE(other.Open((dir / "b.json").string()));
  other.Abandon();
  EXPECT_TRUE(fs::is_empty(dir));
}

// A long file goes to the kernel in 1 MiB pieces: every byte lands once and in order,
// around the pieces' seams and after a header patched at the start.
TEST_F(AtomicFileTest, ALongFileWrittenInPiecesIsWholeAndInOrder) {
  std::string bytes(3 * (1 << 20) + 12345, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  AtomicFile file;
  ASSERT_TRUE(file.Open((dir / "take.wav").string()));
  ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
  ASSERT_TRUE(file.WriteAt(0, "RIFF", 4));
  ASSERT_TRUE(file.Commit(AtomicFile::Replace::Never)) << file.error();
  bytes.replace(0, 4, "RIFF");
  EXPECT_TRUE(ReadAll(dir / "take.wav") == bytes);
}

// Two instances on one folder: one's start-up cleaning must not take the file the other
// is still writing (its rename then failed and a 299-second take was gone). A file being
// written holds its lock; a leftover of a save that died holds none.
TEST_F(AtomicFileTest, OnlyLeftoversThatNoOneHoldsAreRemoved) {
  AtomicFile writing;
  ASSERT_TRUE(writing.Open((dir / "recording-2.wav").string()));
  ASSERT_TRUE(writing.Write("half", 4));
  const std::string leftover = AtomicFile::TemporaryPathFor((dir / "recording-1.wav").string());
  WriteAll(leftover, "died");
  const std::string otherForm = AtomicFile::TemporaryPathFor((dir / "notes.txt").string());
  WriteAll(otherForm, "not a take");
  // Links and FIFOs under a temporary name are never ours to remove.
  const fs::path link = AtomicFile::TemporaryPathFor((dir / "recording-3.wav").string());
  fs::create_symlink(dir / "recording-1.wav", link);
  const fs::path fifo = AtomicFile::TemporaryPathFor((dir / "recording-4.wav").string());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const int removed = AtomicFile::RemoveLeftovers(dir.string(), [](const std::string& target) {
    return target.starts_with("recording-");
  });
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(otherForm));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_fifo(fifo));
  ASSERT_TRUE(fs::exists(writing.temporaryPath()));
  ASSERT_TRUE(writing.Commit(AtomicFile::Replace::Never)) << writing.error();
  EXPECT_EQ(ReadAll(dir / "recording-2.wav"), "half");
}

TEST(AtomicFileNames, TemporaryNamesAreHiddenRandomAndKnowTheirTarget) {
  const std::string a = AtomicFile::TemporaryPathFor("/data/consent.json");
  const std::string b = AtomicFile::TemporaryPathFor("/data/consent.json");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind("/data/.consent.json.", 0), 0u) << a;
  std::string target;
  EXPECT_TRUE(AtomicFile::IsTemporaryName(fs::path(a).filename().string(), &target));
  EXPECT_EQ(target, "consent.json");
  for (const char* name : {"consent.json", ".consent.json.part", ".consent.json.0123.part",
                           ".consent.json.0123456789ABCDEF.part", "..0123456789abcdef.part"})
    EXPECT_FALSE(AtomicFile::IsTemporaryName(name)) << name;
}

// A FIFO or another non-file at a name the app reads or appends to is refused at once
// (a FIFO at consent.json hung the desktop app for ever).
TEST_F(AtomicFileTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
  const fs::path fifo = dir / "consent.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir / "analytics.jsonl");
  WriteAll(dir.string() + "-target", "x");
  fs::create_symlink(dir.string() + "-target", dir / "linked");
  WriteAll(dir / "plain", "text");
  const struct {
    const char* name;
    int flags;
    engine::FileOpen result;
    const char* why;
  } cases[] = {
      {"consent.json", O_RDONLY, engine::FileOpen::Refused, "a FIFO"},
      {"consent.json", O_WRONLY | O_APPEND | O_CREAT, engine::FileOpen::Refused, "a FIFO"},
      {"analytics.jsonl", O_WRONLY | O_APPEND | O_CREAT, engine::FileOpen::Refused, "a directory"},
      {"linked", O_RDONLY, engine::FileOpen::Refused, "a symbolic link"},
      {"missing", O_RDONLY, engine::FileOpen::Missing, ""},
      {"plain", O_RDONLY, engine::FileOpen::Opened, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    std::string why;
    EXPECT_EQ(engine::OpenRegularFile((dir / c.name).string(), c.flags, fd, why), c.result);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(fd >= 0, c.result == engine::FileOpen::Opened);
    if (fd >= 0) close(fd);
  }
  std::string text, why;
  EXPECT_EQ(engine::ReadRegularFile((dir / "plain").string(), 3, text, why), engine::FileOpen::Refused);
  EXPECT_EQ(engine::ReadRegularFile((dir / "plain").string(), 4, text, why), engine::FileOpen::Opened);
  EXPECT_EQ(text, "text");
  fs::remove(dir.string() + "-target");
}

}  // namespace
