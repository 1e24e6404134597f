// Runs the built app headless on a scenario written by the test, beside a web server on
// 127.0.0.1 that the scenario's `http-base` points at, and reads back its log lines and
// dumped states.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "support/HttpServer.h"

namespace ads_test {

struct AppRun {
  int status = -1;
  std::vector<std::string> lines;         // log lines, STATE lines left out
  std::vector<nlohmann::json> states;     // each dump, in order
  std::string err;

  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int CountPrefix(const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0;
    }));
  }
  // Index of the first line equal to `line` at or after `from`; -1 when none.
  int Find(const std::string& line, int from = 0) const {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }
  // The object named `name` in dump `i`.
  nlohmann::json Object(size_t i, const std::string& name) const {
    for (const auto& o : states.at(i)["objects"])
      if (o["name"] == name) return o;
    return nullptr;
  }
  std::string Dump() const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all + err;
  }
};

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(SONARIS_BINARY_DIR) / "tmp" / "ads_tests" /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs `scenario` with `http-base` set to the server (unless withServer is false).
  AppRun Run(const std::string& scenario, bool withServer = true) {
    ++runs_;
    auto file = dir_ / ("run" + std::to_string(runs_) + ".scenario");
    std::ofstream(file) << (withServer ? "http-base " + server.base() + "\n" : std::string()) << scenario;
    test_support::ProcessResult r =
        test_support::RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--headless", file.string(),
                                  "--data-dir", (dir_ / ("data" + std::to_string(runs_))).string()},
                                 {}, 120);
    AppRun run;
    run.status = r.status;
    run.err = r.err;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("STATE ", 0) == 0)
        run.states.push_back(nlohmann::json::parse(line.substr(6)));
      else
        run.lines.push_back(line);
    }
    return run;
  }

  test_support::HttpServer server;

 private:
  std::filesystem::path dir_;
  int runs_ = 0;
};

}  // namespace ads_test
