// The consent stand-in as the desktop runs it: no script, the answer kept in its file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/sdk/ConsentSdk.h"
#include "platform/storage/AtomicFile.h"
#include "support/ShellFixture.h"

namespace {
namespace fs = std::filesystem;

class ConsentSdkTest : public shell_test::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    dir = fs::temp_directory_path() / ("sonaris-consent-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = (dir / "consent.json").string();
  }
  void TearDown() override {
    fs::remove_all(dir);
    ShellFixture::TearDown();
  }

  // A launch: a fresh SDK on the file, an update in the European area; the status after it.
  sdk::ConsentStatus Launch(int* shown = nullptr) {
    engine::Engine::Get().DropService<sdk::ConsentInformation>();
    sdk::ConsentInformation& info = sdk::ConsentInformation::Get();
    info.SetStateFile(file);
    info.SetPresenter([this, shown](std::function<void(bool)> answered) {
      if (shown) ++*shown;
      pendingAnswer = std::move(answered);
    });
    sdk::ConsentRequestParameters request;
    request.consentDebugSettings.debugGeography = sdk::DebugGeography::EEA;
    bool done = false;
    info.Update(request, [&](std::optional<sdk::FormError> e) {
      EXPECT_FALSE(e.has_value());
      done = true;
    });
    EXPECT_FALSE(done);  // never inside the call
    Frames(1);
    EXPECT_TRUE(done);
    return info.GetConsentStatus();
  }

  fs::path dir;
  std::string file;
  std::function<void(bool)> pendingAnswer;
};

TEST_F(ConsentSdkTest, FirstLaunchAsksAndTheAnswerIsKeptAcrossLaunches) {
  ASSERT_EQ(Launch(), sdk::ConsentStatus::Required);
  int shown = 0;
  std::shared_ptr<sdk::ConsentForm> form;
  sdk::ConsentForm::Load([&](std::shared_ptr<sdk::ConsentForm> f, std::optional<sdk::FormError> e) {
    EXPECT_FALSE(e.has_value());
    form = f;
  });
  Frames(1);
  ASSERT_TRUE(form);
  bool dismissed = false;
  sdk::ConsentInformation::Get().SetPresenter([&](std::function<void(bool)> answered) {
    ++shown;
    pendingAnswer = std::move(answered);
  });
  form->Show([&](std::optional<sdk::FormError> e) {
    EXPECT_FALSE(e.has_value());
    dismissed = true;
  });
  Frames(3);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(dismissed);  // the dialog waits for the user, however many frames pass
  pendingAnswer(false);     // "do not consent" is an answer too
  Frames(1);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(sdk::ConsentInformation::Get().GetConsentStatus(), sdk::ConsentStatus::Obtained);

  int shownAgain = 0;
  EXPECT_EQ(Launch(&shownAgain), sdk::ConsentStatus::Obtained);
  EXPECT_FALSE(sdk::ConsentInformation::Get().consented());
  EXPECT_EQ(shownAgain, 0);
}

TEST_F(ConsentSdkTest, APlantedLinkBesideTheFileIsNeverWrittenThrough) {
  std::ofstream(dir / "other.txt") << "keep";
  fs::create_symlink(dir / "other.txt", file + ".part");
  ASSERT_EQ(Launch(), sdk::ConsentStatus::Required);
  sdk::ConsentForm form;
  form.Show(nullptr);
  Frames(1);
  ASSERT_TRUE(pendingAnswer);
  pendingAnswer(true);
  std::ifstream in(dir / "other.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(Launch(), sdk::ConsentStatus::Obtained);  // and the answer was kept
}

TEST_F(ConsentSdkTest, AnUnreadableFileAsksAgainAndSaysSo) {
  std::ofstream(file) << "{not json";
  EXPECT_EQ(Launch(), sdk::ConsentStatus::Required);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("ENGINE_ERROR: <ConsentSdk> cannot read"), std::string::npos) << log.back();
}

// A FIFO (or a folder) at consent.json hung the desktop app for ever before its window
// showed: it is refused at once with its line, consent is asked, and the answer is not
// written over it.
TEST_F(ConsentSdkTest, SomethingOtherThanAFileAtTheNameIsRefusedAtOnceAndLeftAlone) {
  const struct {
    const char* what;
    bool fifo;
    const char* reason;
  } cases[] = {{"a FIFO", true, "it is a FIFO"}, {"a folder", false, "it is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      fs::create_directory(file);
    }
    log.clear();
    EXPECT_EQ(Launch(), sdk::ConsentStatus::Required);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("ENGINE_ERROR: <ConsentSdk> cannot read " + file + ": " + c.reason), std::string::npos)
        << log[0];
    sdk::ConsentForm form;
    form.Show(nullptr);
    Frames(1);
    ASSERT_TRUE(pendingAnswer);
    pendingAnswer(true);
    EXPECT_NE(log.back().find("cannot write " + file + ": " + c.reason), std::string::npos) << log.back();
    EXPECT_EQ(fs::symlink_status(file).type(), c.fifo ? fs::file_type::fifo : fs::file_type::directory);
  }
  fs::remove_all(file);
}

// A crash in the middle of saving the answer leaves its hidden copy beside it: the next
// launch removes it with a line, and only it: the answer, another file's copy and the
// copy another instance is still writing stay.
TEST_F(ConsentSdkTest, AHalfWrittenCopyLeftByACrashIsRemovedAtTheNextLaunch) {
  std::ofstream(file) << R"({"status":"Obtained","consented":true})" << "\n";
  const std::string leftover = engine::AtomicFile::TemporaryPathFor(file);
  std::ofstream(leftover) << R"({"sta)";
  const std::string otherFiles = engine::AtomicFile::TemporaryPathFor((dir / "notes.json").string());
  std::ofstream(otherFiles) << "not ours";
  engine::AtomicFile writing;
  ASSERT_TRUE(writing.Open(file));
  const std::string line = "ConsentSdk: removed 1 unfinished copy of consent.json left by an interrupted save";

  EXPECT_EQ(Launch(), sdk::ConsentStatus::Obtained);
  EXPECT_TRUE(sdk::ConsentInformation::Get().consented());
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(otherFiles));
  EXPECT_TRUE(fs::exists(writing.temporaryPath()));
  EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << ::testing::PrintToString(log);

  log.clear();
  EXPECT_EQ(Launch(), sdk::ConsentStatus::Obtained);
  EXPECT_TRUE(log.empty()) << "nothing left to remove: " << ::testing::PrintToString(log);
  writing.Abandon();
}

TEST_F(ConsentSdkTest, OutsideTheEuropeanAreaNoConsentIsRequired) {
  sdk::ConsentInformation::Get().SetStateFile(file);
  sdk::ConsentInformation::Get().Update({}, nullptr);
  Frames(1);
  EXPECT_EQ(sdk::ConsentInformation::Get().GetConsentStatus(), sdk::ConsentStatus::NotRequired);
}

}  // namespace
