// The text fetcher against a server on 127.0.0.1: the body, an error status, no server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/Web.h"
#include "shell/OVNetwork.h"
#include "support/ShellFixture.h"
#include "support/HttpServer.h"

namespace {

class OVNetworkTest : public shell_test::ShellFixture {
 protected:
  // Fetches `url` from a fresh component; the component's lines.
  std::vector<std::string> Fetch(const std::string& url) {
    engine::Engine& eng = engine::Engine::Get();
    engine::Web::current().lockstep = true;
    eng.RegisterScene("net", [this](engine::Scene& s) { net = s.CreateObject("Net")->AddComponent<OV::OVNetwork>(); });
    eng.LoadScene("net");
    log.clear();
    EXPECT_EQ(net->GetJSON(url), "");  // at once, before any answer
    for (int i = 0; i < 200 && net->routineCount() > 0; ++i) Frames(1);
    EXPECT_EQ(net->routineCount(), 0u);
    std::vector<std::string> lines;
    for (const auto& l : log)
      if (l.rfind("OV_LOG: <OVNetwork> ", 0) == 0) lines.push_back(l.substr(20));
    return lines;
  }
  OV::OVNetwork* net = nullptr;
};

TEST_F(OVNetworkTest, LogsTheBodyOrTheErrorText) {
  test_support::HttpServer server;
  server.Route("/a.json", {200, "{\"ok\":true}"});
  server.Route("/missing", {404, "not here"});
  EXPECT_EQ(Fetch(server.base() + "/a.json"), std::vector<std::string>{"{\"ok\":true}"});

  std::vector<std::string> failed = Fetch(server.base() + "/missing");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find("404"), std::string::npos) << failed[0];  // the error text, not the body
  EXPECT_EQ(failed[0].find("not here"), std::string::npos) << failed[0];
}

TEST_F(OVNetworkTest, NoServerIsAnErrorLineToo) {
  int port = 0;
  {
    test_support::HttpServer gone;
    port = gone.port();
  }
  std::vector<std::string> lines = Fetch("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].empty());
}

}  // namespace
