// What the desktop opens: web and mail addresses only; the folder of a shared file only
// when it is the data directory.
#include "platform/desktop/Addresses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

TEST(DesktopAddresses, OnlyWebAndMailAreHandedOn) {
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://www.example.com/privacy-policy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com?subject=x&body=", true},
      {"file:///etc/passwd", false},  // once accepted; an outside link could open any file
      {"ftp://example.com/x", false},
      {"market://details?id=x", false},
      {"itms-apps://itunes.apple.com/app/x", false},
      {"fb://page/1", false},
      {"javascript:alert(1)", false},
      {"intent://x#Intent;end", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::DesktopOpens(c.url), c.opens) << c.url;
}

TEST(DesktopAddresses, OnlyTheDataDirectoryIsShown) {
  fs::path root = fs::temp_directory_path() / ("sonaris-show-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data" / "sub");
  fs::create_directories(root / "elsewhere");
  std::ofstream(root / "data" / "recording-1.wav") << "x";
  std::ofstream(root / "data" / "sub" / "deeper.wav") << "x";
  std::ofstream(root / "elsewhere" / "secret.txt") << "x";
  fs::create_symlink(root / "elsewhere" / "secret.txt", root / "data" / "link.wav");
  const std::string data = (root / "data").string();
  const std::string dataCanonical = fs::canonical(root / "data").string();

  struct Case {
    std::string file;
    std::string folder;  // empty: refused
  } cases[] = {
      {data + "/recording-1.wav", dataCanonical},
      {"file://" + data + "/recording-1.wav", dataCanonical},
      {data + "/sub/../recording-1.wav", dataCanonical},
      {data + "/sub/deeper.wav", ""},                 // not directly in it
      {(root / "elsewhere" / "secret.txt").string(), ""},
      {data + "/../elsewhere/secret.txt", ""},
      {data + "/link.wav", ""},                        // a link, wherever it points
      {data + "/missing.wav", ""},
      {data, ""},                                      // a folder is no file
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(desktop::FolderToShow(c.file, data, why), c.folder) << c.file;
    if (c.folder.empty()) {
      EXPECT_FALSE(why.empty()) << c.file;
    }
  }
  fs::remove_all(root);
}

}  // namespace
