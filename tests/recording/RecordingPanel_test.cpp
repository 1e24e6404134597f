// The recordings list: which files become rows, the rows' buttons named after their
// file, rebuilding on opening and after a deletion, names that are not plain file names,
// and entries that are not takes (links, FIFOs); the open panel: what an empty list says,
// the record button it leaves in reach, and the back key that closes it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/RecordingFixture.h"
#include "platform/ui/SceneLayout.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "recording/AudioPlayer.h"
#include "recording/RecordingPanel.h"

namespace recording_test {
namespace {

class RecorderListTest : public RecordingFixture {
 protected:
  OV::RecordingPanel* panel() { return Get<OV::RecordingPanel>("RecordingsPanel"); }
  std::string Animation() { return Get<engine::Animator>("RecordingsPanel")->lastState(); }
  // The takes the file system lists, in its order.
  std::vector<std::string> ListedByFileSystem() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().string().ends_with(".wav")) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(RecorderListTest, OnlyFilesEndingInLowerCaseWavAreListed) {
  for (const char* name : {"a.wav", "b.WAV", "c.txt", "d.Wav", ".e.wav.part", "wav", "f.wav.txt"}) WriteText(dir / name, "x");
  fs::create_directories(dir / "folder.wav");
  WriteText(dir / "folder.wav" / "inner.wav", "x");
  Load();
  EXPECT_EQ(Count("OV_LOG: <Recording Panel> " + dir.string()), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"a.wav"});
}

TEST_F(RecorderListTest, RowsFollowTheFileSystemsOrderAndCarryTheirFileName) {
  for (const char* name : {"recording-300.wav", "recording-100.wav", "zeta.wav", "alpha.wav"}) WriteText(dir / name, "x");
  Load();
  EXPECT_EQ(Rows(), ListedByFileSystem());
  engine::GameObject* row = Row("zeta.wav");
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->childCount(), 5u);  // the label, three buttons, the details line
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(row->GetChild(i)->name, "zeta.wav");
    EXPECT_NE(row->GetChild(i)->GetComponent<engine::Button>(), nullptr);
  }
  // The template itself stays inactive and untouched.
  EXPECT_FALSE(panel()->row->activeSelf());
  EXPECT_EQ(panel()->row->GetChild(1)->name, "PlayButton");
}

TEST_F(RecorderListTest, OpeningRebuildsTheListAndTwiceShowsEachTakeOnce) {
  WriteText(dir / "one.wav", "x");
  Load();
  EXPECT_EQ(Rows(), std::vector<std::string>{"one.wav"});
  WriteText(dir / "two.wav", "x");
  EXPECT_EQ(Rows().size(), 1u);  // a take saved meanwhile shows at the next opening
  Press("RecordingsButton");
  EXPECT_EQ(Animation(), "RecordingPanelShow");
  Press("RecordingsButton");
  auto rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"one.wav", "two.wav"}));
  Press("RecordingsCloseButton");
  EXPECT_EQ(Animation(), "RecordingPanelHide");
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(RecorderListTest, DeletingRemovesTheFileAndOnlyItsRow) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) WriteText(dir / name, "x");
  Load();
  size_t from = log.size();
  PressRow("b.wav", 3);
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <Utils> b.wav file exists, deleting..."});
  EXPECT_FALSE(fs::exists(dir / "b.wav"));
  auto rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"a.wav", "c.wav"}));
  EXPECT_EQ(engine::EventSystem::current().currentSelectedGameObject(), nullptr);
}

TEST_F(RecorderListTest, DeletingAFileAlreadyGoneOnlyLogsAndKeepsTheList) {
  for (const char* name : {"a.wav", "b.wav"}) WriteText(dir / name, "x");
  Load();
  fs::remove(dir / "a.wav");
  engine::GameObject* before = Row("a.wav");
  size_t from = log.size();
  PressRow("a.wav", 3);
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <Utils> File not found: a.wav"});
  EXPECT_EQ(Row("a.wav"), before);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(RecorderListTest, NamesThatAreNotPlainFileNamesAreRefused) {
  fs::create_directories(dir / "sub");
  WriteText(dir / "sub" / "x.wav", "keep");
  WriteText(dir.parent_path() / "outside.wav", "keep");
  Load();
  const std::string names[] = {"../outside.wav", "sub/x.wav", "..", ".", "", "/etc/passwd"};
  OV::RecordingPanel* p = panel();
  for (const auto& name : names) {
    engine::GameObject* fake = engine::Engine::Get().activeScene()->CreateObject(name);
    engine::EventSystem::current().SetSelectedGameObject(fake);
    size_t from = log.size();
    p->DeleteFile();
    EXPECT_EQ(LinesSince(from),
              std::vector<std::string>{"OV_ERROR: <Utils> Refused the recording name '" + name + "': not a plain file name"});
  }
  EXPECT_TRUE(fs::exists(dir / "sub" / "x.wav"));
  EXPECT_TRUE(fs::exists(dir.parent_path() / "outside.wav"));
  fs::remove(dir.parent_path() / "outside.wav");
  engine::EventSystem::current().SetSelectedGameObject(nullptr);
  size_t from = log.size();
  p->DeleteFile();
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_ERROR: <Utils> No recording is selected"});
}

// A backslash is an ordinary character of a file name here: such a take is listed and
// every button of its row works.
TEST_F(RecorderListTest, NameWithABackslashIsPlayedSharedAndDeleted) {
  const std::string name = "take\\one.wav";
  auto clip = engine::AudioClip::Create("t", 441, 1, 44100);
  ASSERT_TRUE(OV::AudioRecorder().Save(dir.string(), name, clip.get()));
  Load();
  ASSERT_EQ(Rows(), std::vector<std::string>{name});
  PressRow(name, 1);
  Frame();
  EXPECT_EQ(Count("OV_LOG: <Utils> Playing audio Clip: " + name + " (AudioClip)"), 1u);
  PressRow(name, 2);
  ASSERT_EQ(engine::Device::current().shares.size(), 1u);
  EXPECT_EQ(engine::Device::current().shares[0].file, dir.string() + "/" + name);
  PressRow(name, 3);
  EXPECT_EQ(Count("OV_LOG: <Utils> " + name + " file exists, deleting..."), 1u);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(fs::exists(dir / name));
}

struct NotATakeCase {
  const char* what;
  std::function<void(const fs::path& at, const fs::path& outside)> make;
  const char* playError;  // the end of the "Cannot play" line
};

// A link (to a take outside the data directory, or to nothing) and a FIFO are no takes:
// not listed, not played, shared or deleted, and what the link points at stays as it is.
TEST_F(RecorderListTest, LinksAndOtherNonRegularFilesAreNeverTakes) {
  const NotATakeCase cases[] = {
      {"link to a take outside", [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); },
       "cannot open: it is a symbolic link"},
      {"dangling link", [](const fs::path& at, const fs::path&) { fs::create_symlink("/nonexistent/x.wav", at); },
       "cannot open: it is a symbolic link"},
      // Opened without waiting for a writer: refused at once, never a hang.
      {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.wav");
    auto clip = engine::AudioClip::Create("t", 441, 1, 44100);
    ASSERT_TRUE(OV::AudioRecorder().Save(dir.parent_path().string(), outside.filename().string(), clip.get()));
    const auto before = ReadBytes(outside);
    c.make(dir / "x.wav", outside);
    Load();
    EXPECT_TRUE(Rows().empty());

    // The buttons, as if a row for the name had been there.
    engine::GameObject* fake = engine::Engine::Get().activeScene()->CreateObject("x.wav");
    engine::EventSystem::current().SetSelectedGameObject(fake);
    auto* player = Get<OV::AudioPlayer>("AudioPlayer");
    size_t from = log.size();
    player->PlaySound();
    Frame(2);
    EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <Utils> Starting subroutine",
                                                          "OV_LOG: <Utils> Loaded audio Clip: x.wav",
                                                          "OV_ERROR: <Utils> Cannot play x.wav: " +
                                                              std::string(c.playError)}));
    from = log.size();
    player->ShareSoundFile();
    Frame();
    EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_ERROR: <Utils> Cannot share x.wav: no such recording file"});
    EXPECT_TRUE(engine::Device::current().shares.empty());
    from = log.size();
    panel()->DeleteFile();
    EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <Utils> File not found: x.wav"});
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "x.wav")));
    EXPECT_EQ(ReadBytes(outside), before);
    fs::remove(outside);
  }
}

TEST_F(RecorderListTest, ClearingRemovesEveryRowWhereverTheTemplateLies) {
  WriteText(dir / "a.wav", "x");
  WriteText(dir / "b.wav", "x");
  Load();
  // The template moves out of the container: the first child is now an active row.
  OV::RecordingPanel* p = panel();
  p->row->SetParent(nullptr, false);
  ASSERT_TRUE(Find("RecordingList")->GetChild(0)->activeSelf());
  p->ClearRecordingList();
  EXPECT_EQ(Find("RecordingList")->childCount(), 0u);
  p->LoadRecordings();
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(RecorderListTest, MissingContainerIsLoggedAndNothingBreaks) {
  engine::Engine::Get().RegisterScene("bare", [](engine::Scene& s) {
    auto* panelObject = s.CreateObject("RecordingsPanel");
    panelObject->AddComponent<OV::RecordingPanel>();
  });
  WriteText(dir / "a.wav", "x");
  engine::Engine::Get().LoadScene("bare");
  size_t from = log.size();
  Frame();
  auto lines = LinesSince(from);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], "OV_ERROR: <Utils> Object with Name RecordingList is NOT found");
  Get<OV::RecordingPanel>("RecordingsPanel")->ShowRecordingsPanel();
}

TEST_F(RecorderListTest, OpenPanelSaysWhenItIsEmptyAndLeavesTheRecordButtonInReach) {
  Load();
  Press("RecordingsButton");
  Frame(30);  // the slide is over
  engine::GameObject* empty = Find("RecordingsEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->activeInHierarchy());
  EXPECT_EQ(empty->GetComponent<engine::Text>()->text, "No recordings yet");

  // What a pointer reaches on the drawn frame: the record button, over the open panel.
  engine::SceneLayout layout;
  layout.Build(engine::Engine::Get().activeScene());
  engine::GameObject* record = Find("RecordButton");
  EXPECT_EQ(layout.TargetAt(record->WorldRect().Center()).button, record->GetComponent<engine::Button>());

  // A take made while the list is open shows up at the next opening; the text goes.
  Press("RecordButton");
  mic->Speak(4410);
  Frame();
  Press("RecordButton");
  Press("RecordingsButton");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_FALSE(empty->activeInHierarchy());
}

TEST_F(RecorderListTest, BackKeyClosesTheOpenPanelOnly) {
  Load();
  auto back = [this] {
    engine::Input::current().PressBack();
    Frame();
  };
  back();  // closed: nothing to close, nothing played
  EXPECT_EQ(Animation(), "");
  Press("RecordingsButton");
  back();
  EXPECT_EQ(Animation(), "RecordingPanelHide");
  // One press, one close: a later frame does not see it again.
  Press("RecordingsButton");
  Frame(2);
  EXPECT_EQ(Animation(), "RecordingPanelShow");
}

}  // namespace
}  // namespace recording_test
