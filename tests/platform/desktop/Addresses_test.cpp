// How the desktop opens an address (and hears that it failed); the folder of a shared
// file only when it is the data directory.
#include "platform/desktop/Addresses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The opener's answer comes back: a desktop without a browser (its xdg-open fails)
// is reported with the address; one that opened it is not.
TEST(DesktopAddresses, AFailedOpenerIsReportedWithItsAddress) {
  fs::path bin = fs::temp_directory_path() / ("sonaris-opener-" + std::to_string(::getpid()));
  fs::remove_all(bin);
  fs::create_directories(bin);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  struct Case {
    const char* script;  // empty: no opener at all
    bool failed;
  } cases[] = {{"#!/bin/sh\nexit 0\n", false}, {"#!/bin/sh\nexit 3\n", true}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove(bin / "xdg-open");
    if (*c.script) {
      std::ofstream(bin / "xdg-open") << c.script;
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
      ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    } else {
      ::setenv("PATH", bin.string().c_str(), 1);
    }
    std::vector<std::string> failed;
    desktop::AddressOpener opener([&](const std::string& url, const std::string&) { failed.push_back(url); });
    opener.Open("https://example.com/a b");
    for (int i = 0; i < 500 && opener.running() > 0; ++i) {
      opener.Poll();
      ::usleep(10000);
    }
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_EQ(failed, c.failed ? std::vector<std::string>{"https://example.com/a b"} : std::vector<std::string>{});
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  fs::remove_all(bin);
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
