// The recordings list: which files become rows, the rows' buttons named after their
// file, rebuilding on opening and after a deletion, and names that are not plain file
// names.
#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "platform/ui/EventSystem.h"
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
  ASSERT_EQ(row->childCount(), 4u);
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
  const std::string names[] = {"../outside.wav", "sub/x.wav", "..", ".", "", "/etc/passwd", "sub\\x.wav"};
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

}  // namespace
}  // namespace recording_test
