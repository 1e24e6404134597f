// Sonaris as a user gets it: installed into a prefix of its own, or packaged for Debian
// and unpacked, it finds its voices from where it was installed and plays the demo with
// the build tree out of reach; its menu entry passes the desktop's validator.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "platform/audio/WavFile.h"

namespace {
namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::RunProcess;

std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// A fresh folder outside the build tree, removed at the end.
struct TempDir {
  TempDir() {
    char pattern[] = "/tmp/sonaris-install-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

std::string Describe(const ProcessResult& r) {
  return "exit " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") + "\nstdout:\n" + r.out.substr(0, 2000) +
         "\nstderr:\n" + r.err.substr(0, 2000);
}

// Runs `program ARGS...` with the build tree hidden: in a mount namespace of its own,
// an empty folder is mounted over it (where this machine allows that; elsewhere the
// tree stays, and the missing-voices check below still shows it is not used).
ProcessResult RunWithoutBuildTree(const std::vector<std::string>& argv, bool* hidden) {
  std::string unshare = Which("unshare");
  *hidden = false;
  if (!unshare.empty() && geteuid() == 0) {
    ProcessResult probe = RunProcess({unshare, "-m", "/bin/sh", "-c", "mount -t tmpfs none /mnt"}, {}, 30);
    if (probe.status == 0) {
      std::string script = "mount -t tmpfs none '" + std::string(SONARIS_BINARY_DIR) + "' && exec";
      for (const auto& a : argv) script += " '" + a + "'";
      *hidden = true;
      return RunProcess({unshare, "-m", "/bin/sh", "-c", script}, {{"SONARIS_VOICES_DIR", ""}}, 120);
    }
  }
  return RunProcess(argv, {{"SONARIS_VOICES_DIR", ""}}, 120);
}

// The menu entry's Exec line.
std::string ExecLine(const fs::path& desktopFile) {
  std::ifstream in(desktopFile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Exec=", 0) == 0) return line;
  return "(no Exec line in " + desktopFile.string() + ")";
}

float Peak(const fs::path& wav) {
  engine::WavLoadResult loaded = engine::LoadWav(wav.string(), "out");
  if (!loaded.clip) return -1;
  const float* d = loaded.clip->data();
  const size_t n = static_cast<size_t>(loaded.clip->frames()) * static_cast<size_t>(loaded.clip->channels());
  float peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(d[i]));
  return peak;
}

// Plays the installed demo from `root` (a prefix) and checks that it sounded.
void ExpectPlaysTheDemo(const fs::path& root, const fs::path& work) {
  const fs::path out = work / "demo.wav";
  bool hidden = false;
  ProcessResult r = RunWithoutBuildTree({(root / "bin/sonaris").string(), "--headless",
                                         (root / "share/sonaris/demo/phrase.scenario").string(), "--data-dir",
                                         (work / "data").string(), "--audio-out", out.string()},
                                        &hidden);
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out.find("cannot load"), std::string::npos) << r.out;
  EXPECT_GT(Peak(out), 0.05f) << "the demo was silent";
  if (!hidden) std::printf("note: the build tree could not be hidden on this machine\n");

  // Without its installed voices it says which files it missed, there and nowhere else.
  fs::rename(root / "share/sonaris/voices", work / "voices-aside");
  r = RunWithoutBuildTree({(root / "bin/sonaris").string(), "--headless",
                           (root / "share/sonaris/demo/phrase.scenario").string(), "--data-dir", (work / "data").string()},
                          &hidden);
  fs::rename(work / "voices-aside", root / "share/sonaris/voices");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.out.find("cannot load " + (root / "share/sonaris/voices/C3.wav").string()), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(SONARIS_BINARY_DIR), std::string::npos) << r.out;
}

TEST(InstallTest, InstalledIntoAPrefixItPlaysFromThere) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const fs::path prefix = tmp.path / "prefix";
  ProcessResult r = RunProcess({SONARIS_CMAKE, "--install", SONARIS_BINARY_DIR, "--prefix", prefix.string()}, {}, 120);
  ASSERT_EQ(r.status, 0) << Describe(r);

  const char* files[] = {"bin/sonaris", "share/sonaris/voices/C3.wav", "share/sonaris/voices/D6.wav",
                         "share/sonaris/demo/phrase.scenario", "share/applications/sonaris.desktop"};
  for (const char* f : files) EXPECT_TRUE(fs::exists(prefix / f)) << f;
  // Every note a transposed key can sound, C2# to C7#, in each of the three reed banks.
  for (const char* bank : {"", "bass", "upper"}) {
    size_t voices = 0;
    for (const auto& e : fs::directory_iterator(prefix / "share/sonaris/voices" / bank))
      voices += e.path().extension() == ".wav";
    EXPECT_EQ(voices, 61u) << bank;
  }
  for (int size : {48, 128, 256, 512}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const fs::path png = prefix / "share/icons/hicolor" / dim / "apps/sonaris.png";
    SDL_Surface* icon = IMG_Load(png.c_str());
    ASSERT_NE(icon, nullptr) << png << ": " << IMG_GetError();
    EXPECT_EQ(icon->w, size);
    EXPECT_EQ(icon->h, size);
    SDL_FreeSurface(icon);
  }

  std::string validate = Which("desktop-file-validate");
  ASSERT_FALSE(validate.empty()) << "desktop-file-validate is missing (desktop-file-utils)";
  r = RunProcess({validate, (prefix / "share/applications/sonaris.desktop").string()}, {}, 60);
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out + r.err, "") << "warnings or hints from the validator";

  EXPECT_EQ(ExecLine(prefix / "share/applications/sonaris.desktop"), "Exec=" + (prefix / "bin/sonaris").string());

  ExpectPlaysTheDemo(prefix, tmp.path);
}

TEST(InstallTest, TheDebianPackageDependsOnItsLibrariesAndRunsUnpacked) {
  std::string dpkgDeb = Which("dpkg-deb"), shlibdeps = Which("dpkg-shlibdeps");
  if (dpkgDeb.empty() || shlibdeps.empty()) GTEST_SKIP() << "not a Debian machine (no dpkg-deb / dpkg-shlibdeps)";
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  ProcessResult r = RunProcess({SONARIS_CPACK, "-G", "DEB", "--config", std::string(SONARIS_BINARY_DIR) + "/CPackConfig.cmake",
                                "-B", (tmp.path / "package").string()},
                               {}, 240);
  ASSERT_EQ(r.status, 0) << Describe(r);
  fs::path deb;
  for (const auto& e : fs::directory_iterator(tmp.path / "package"))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << "no .deb made";
  EXPECT_EQ(deb.filename().string().rfind("sonaris_", 0), 0u) << deb;

  r = RunProcess({dpkgDeb, "--field", deb.string(), "Depends"}, {}, 60);
  ASSERT_EQ(r.status, 0) << Describe(r);
  for (const char* dep : {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-image-2.0-0", "libsqlite3-0", "librtmidi6", "fonts-dejavu-core"})
    EXPECT_NE(r.out.find(dep), std::string::npos) << dep << " missing from Depends: " << r.out;

  const fs::path root = tmp.path / "root";
  r = RunProcess({dpkgDeb, "-x", deb.string(), root.string()}, {}, 60);
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ExecLine(root / "usr/share/applications/sonaris.desktop"), "Exec=/usr/bin/sonaris");
  EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/256x256/apps/sonaris.png"));
  EXPECT_TRUE(fs::exists(root / "usr/share/doc/sonaris/copyright"));
  ExpectPlaysTheDemo(root / "usr", tmp.path);

  // Debian's policy checks: no error (a copyright file, a changelog, a stripped program).
  const std::string lintian = Which("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (scripts/setup.sh installs it)";
  r = RunProcess({lintian, "--tag-display-limit", "0", deb.string()}, {}, 240);
  std::string errors;
  for (size_t at = 0; at < r.out.size();) {
    size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    if (r.out.compare(at, 3, "E: ") == 0) errors += r.out.substr(at, end - at) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(errors, "") << Describe(r);
}

}  // namespace
