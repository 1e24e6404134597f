// The web layer against a server on 127.0.0.1: what a routine sees when it waits for a
// request, in which frame it resumes, the limits, and picture decoding.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/net/Web.h"
#include "platform/net/WebRequest.h"
#include "support/HttpServer.h"
#include "support/TestPng.h"
#include "support/EngineFixture.h"

namespace {

using engine::WebRequest;
using Result = engine::WebRequest::Result;
using test_support::HttpAnswer;
using test_support::PngBytes;

// Sends one request from its start step and notes the frame in which the routine resumed.
class Fetcher : public engine::Component {
  SONARIS_COMPONENT(Fetcher)
 public:
  std::shared_ptr<WebRequest> request;
  long long resumedFrame = -1;
  void Start() override { StartRoutine(Fetch()); }

 private:
  engine::Routine Fetch() {
    std::shared_ptr<WebRequest> r = request;
    r->Send();
    engine::WaitUntil done{[r] { return r->isDone(); }};
    co_await done;
    resumedFrame = engine::Engine::Get().clock().frameCount;
  }
};

class WebTest : public test_support::EngineFixture {
 protected:

  // A fresh engine with a scene whose one component sends `request` in frame 1; runs
  // frames until the routine resumed (at most `maxFrames`).
  Fetcher* Run(std::shared_ptr<WebRequest> request, bool lockstep = true, int maxFrames = 600) {
    engine::Engine::Reset();  // frames count from 1 again
    engine::Engine& eng = engine::Engine::Get();
    engine::Web::current().lockstep = lockstep;
    eng.RegisterScene("net", [&](engine::Scene& s) { fetcher = s.CreateObject("Fetcher")->AddComponent<Fetcher>(); });
    fetcher = nullptr;
    eng.LoadScene("net");
    fetcher->request = std::move(request);
    for (int i = 0; i < maxFrames && fetcher->resumedFrame < 0; ++i) {
      eng.RunFrame(1.0 / 60);
      if (!lockstep && fetcher->resumedFrame < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fetcher;
  }

  test_support::HttpServer server;
  Fetcher* fetcher = nullptr;
};

TEST_F(WebTest, TextRequestsEndAsARoutineSeesThem) {
  server.Route("/ok.json", {200, R"({"a":1})"});
  server.Route("/gone", {410, "gone", "text/plain"});
  // The edge of the error statuses: 400 is the first.
  server.Route("/399", {399, "odd", "text/plain"});
  server.Route("/400", {400, "bad", "text/plain"});
  server.Route("/401", {401, "who", "text/plain"});
  server.Route("/big", {200, std::string(WebRequest::kMaxTextBytes + 1, 'x')});
  server.Route("/big-unsized", {200, std::string(WebRequest::kMaxTextBytes + 1, 'x'), "text/plain", false, true});
  server.Route("/limit", {200, std::string(WebRequest::kMaxTextBytes, 'x')});

  struct Case {
    const char* path;
    Result result;
    long status;
    const char* errorHas;  // part of the error text; "" means the error is empty
    size_t bodySize;
  } cases[] = {
      {"/ok.json", Result::Success, 200, "", 7},
      {"/missing", Result::ProtocolError, 404, "HTTP/1.1 404 Not Found", 9},
      {"/gone", Result::ProtocolError, 410, "HTTP/1.1 410", 4},
      {"/399", Result::Success, 399, "", 3},
      {"/400", Result::ProtocolError, 400, "HTTP/1.1 400", 3},
      {"/401", Result::ProtocolError, 401, "HTTP/1.1 401", 3},
      {"/limit", Result::Success, 200, "", WebRequest::kMaxTextBytes},
      // Refused from the announced length, and while streaming when none is announced.
      {"/big", Result::DataProcessingError, 200, "larger than 1048576 bytes", 0},
      {"/big-unsized", Result::DataProcessingError, 200, "larger than 1048576 bytes", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Fetcher* f = Run(WebRequest::Get(server.base() + c.path));
    ASSERT_TRUE(f->request->isDone());
    EXPECT_EQ(f->request->result(), c.result);
    EXPECT_EQ(f->request->responseCode(), c.status);
    if (*c.errorHas)
      EXPECT_NE(f->request->error().find(c.errorHas), std::string::npos) << f->request->error();
    else
      EXPECT_EQ(f->request->error(), "");
    EXPECT_EQ(f->request->text().size(), c.bodySize);
    // Sent in frame 1, answered before frame 2 begins: the routine resumes in frame 2.
    EXPECT_EQ(f->resumedFrame, 2);
  }
  EXPECT_EQ(fetcher->request->text().size(), 0u);
}

TEST_F(WebTest, FailuresWithoutAnAnswerAreConnectionErrors) {
  // A port nobody listens on: bind one and close it again.
  int closedPort;
  {
    test_support::HttpServer gone;
    closedPort = gone.port();
  }
  struct Case {
    std::string url;
    const char* why;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", "connect"},
      // Only http and https are spoken: a link from outside cannot read a local file.
      {"file:///etc/hostname", "file"},
      {"ftp://127.0.0.1/x", "ftp"},
      {"not a url", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Fetcher* f = Run(WebRequest::Get(c.url));
    EXPECT_EQ(f->request->result(), Result::ConnectionError);
    EXPECT_FALSE(f->request->error().empty());
    EXPECT_NE(f->request->error().find(c.why), std::string::npos) << f->request->error();
    EXPECT_EQ(f->request->responseCode(), 0);
    EXPECT_TRUE(f->request->text().empty());
  }
}

TEST_F(WebTest, AnAnswerThatNeverComesEndsByItsTimeout) {
  server.Route("/slow", {200, "late", "text/plain", true});
  auto request = WebRequest::Get(server.base() + "/slow");
  request->timeoutMs = 200;
  Fetcher* f = Run(request);
  server.Release();
  EXPECT_EQ(f->request->result(), Result::ConnectionError);
  EXPECT_NE(f->request->error().find("timed out"), std::string::npos) << f->request->error();
  EXPECT_EQ(f->resumedFrame, 2);
}

TEST_F(WebTest, WithoutLockstepAFrameNeverWaitsForTheServer) {
  server.Route("/held", {200, "at last", "text/plain", true});
  auto request = WebRequest::Get(server.base() + "/held");
  Fetcher* f = Run(request, /*lockstep=*/false, /*maxFrames=*/20);
  engine::Engine& eng = engine::Engine::Get();  // Run made a fresh engine
  // Twenty frames went by while the server held its answer.
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(f->resumedFrame, -1);
  server.Release();
  for (int i = 0; i < 2000 && f->resumedFrame < 0; ++i) {
    eng.RunFrame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->text(), "at last");
  EXPECT_GE(f->resumedFrame, 21);
}

TEST_F(WebTest, InLockstepTheNextFrameWaitsForTheAnswer) {
  server.Route("/held", {200, "at last", "text/plain", true});
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Release();
  });
  Fetcher* f = Run(WebRequest::Get(server.base() + "/held"));
  releaser.join();
  EXPECT_EQ(f->request->text(), "at last");
  EXPECT_EQ(f->resumedFrame, 2);
}

TEST_F(WebTest, PicturesAreDecodedWithinTheirLimits) {
  std::string png = PngBytes(3, 2);
  std::string huge = png;  // the header of a 5000 x 5000 picture: refused before decoding
  huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = 0x88;
  huge[20] = 0, huge[21] = 0, huge[22] = 0x13, huge[23] = 0x88;
  std::string cut = png.substr(0, 40);
  server.Route("/a.png", {200, png, "image/png"});
  server.Route("/side.png", {200, PngBytes(4096, 1), "image/png"});
  server.Route("/huge.png", {200, huge, "image/png"});
  server.Route("/cut.png", {200, cut, "image/png"});
  server.Route("/text.png", {200, "<html>not a picture</html>", "text/html"});
  server.Route("/big.png", {200, png + std::string(WebRequest::kMaxTextureBytes, '\0'), "image/png"});

  struct Case {
    const char* path;
    Result result;
    int width, height;
    const char* errorHas;
  } cases[] = {
      {"/a.png", Result::Success, 3, 2, ""},
      {"/side.png", Result::Success, 4096, 1, ""},
      {"/huge.png", Result::DataProcessingError, 0, 0, "5000 x 5000"},
      {"/cut.png", Result::DataProcessingError, 0, 0, "cannot be decoded"},
      {"/text.png", Result::DataProcessingError, 0, 0, "not a PNG or JPEG"},
      {"/big.png", Result::DataProcessingError, 0, 0, "larger than 8388608 bytes"},
      {"/missing.png", Result::ProtocolError, 0, 0, "404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Fetcher* f = Run(WebRequest::GetTexture(server.base() + c.path));
    EXPECT_EQ(f->request->result(), c.result);
    auto texture = f->request->texture();
    if (c.width) {
      ASSERT_TRUE(texture);
      EXPECT_EQ(texture->width, c.width);
      EXPECT_EQ(texture->height, c.height);
      ASSERT_EQ(texture->rgba.size(), static_cast<size_t>(c.width) * c.height * 4);
      EXPECT_EQ(texture->rgba[0], 10);
      EXPECT_EQ(texture->rgba[1], 200);
      EXPECT_EQ(texture->rgba[2], 30);
      EXPECT_EQ(texture->rgba[3], 255);
    } else {
      EXPECT_FALSE(texture);
      EXPECT_NE(f->request->error().find(c.errorHas), std::string::npos) << f->request->error();
    }
  }
}

TEST(WebAddress, AConfiguredHostIsReplacedByTheOverrideAsAWholeHost) {
  engine::Web web;
  EXPECT_EQ(web.Address("https://cfg.example", "/r/a.json"), "https://cfg.example/r/a.json");
  EXPECT_EQ(web.Redirected("https://cfg.example", "https://cfg.example/i.png"), "https://cfg.example/i.png");
  web.baseOverride = "http://127.0.0.1:8000";
  struct Case {
    const char* url;
    const char* expected;
  } cases[] = {
      {"https://cfg.example/i.png", "http://127.0.0.1:8000/i.png"},
      {"https://cfg.example", "http://127.0.0.1:8000"},
      {"https://cfg.example?x=1", "http://127.0.0.1:8000?x=1"},
      // Another host that merely begins with the same letters is left alone.
      {"https://cfg.example.evil/i.png", "https://cfg.example.evil/i.png"},
      {"https://other.example/i.png", "https://other.example/i.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(web.Redirected("https://cfg.example", c.url), c.expected) << c.url;
  EXPECT_EQ(web.Address("https://cfg.example", "/r/a.json"), "http://127.0.0.1:8000/r/a.json");
}

// Headless runs reach the http-base server and nowhere else: a 302 to another port of
// 127.0.0.1 was followed and its configuration applied. Every hop is checked now.
TEST_F(WebTest, AHeadlessRunChecksEveryRedirectAgainstTheBaseServer) {
  test_support::HttpServer elsewhere;
  elsewhere.Route("/cfg", {200, R"({"theirs":1})"});
  const std::string away = elsewhere.base() + "/cfg";
  server.Route("/cfg", {200, R"({"ours":1})"});
  server.Redirect("/here", 302, server.base() + "/cfg");
  server.Redirect("/away", 302, away);
  server.Redirect("/twice", 301, server.base() + "/away");
  server.Redirect("/loop", 302, server.base() + "/loop");
  struct Case {
    const char* path;
    Result result;
    std::string errorHas;
    const char* body;
  } cases[] = {
      {"/here", Result::Success, "", R"({"ours":1})"},
      {"/away", Result::ConnectionError, "redirected to " + away + ", which a headless run does not reach", ""},
      {"/twice", Result::ConnectionError, "redirected to " + away, ""},
      {"/loop", Result::ConnectionError, "more than 5 redirects", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    engine::Engine::Reset();
    auto request = WebRequest::Get(server.base() + c.path);
    engine::Engine& eng = engine::Engine::Get();
    engine::Web& web = engine::Web::current();
    web.lockstep = true;
    web.onlyOverride = true;
    web.baseOverride = server.base();
    eng.RegisterScene("net", [&](engine::Scene& s) { fetcher = s.CreateObject("Fetcher")->AddComponent<Fetcher>(); });
    eng.LoadScene("net");
    fetcher->request = request;
    for (int i = 0; i < 60 && fetcher->resumedFrame < 0; ++i) eng.RunFrame(1.0 / 60);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), c.result) << request->error();
    if (c.errorHas.empty()) {
      EXPECT_EQ(request->error(), "");
    } else {
      EXPECT_NE(request->error().find(c.errorHas), std::string::npos) << request->error();
    }
    EXPECT_EQ(request->text(), c.body);
  }
  EXPECT_TRUE(elsewhere.requests().empty());
}

// A progressive JPEG of the size caps with 200,000 repeated scans took 414 s to decode
// on the main thread, and the window froze. Its scans are counted before it is decoded,
// and decoding runs off the frame with a time budget.
std::string ScanBombJpeg(int scans) {
  std::string j = "\xFF\xD8";
  // SOF2 (progressive): 8-bit, 64 x 64, one component.
  j += std::string("\xFF\xC2\x00\x0B\x08\x00\x40\x00\x40\x01\x01\x11\x00", 13);
  for (int i = 0; i < scans; ++i) {
    j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);  // SOS
    j += std::string("\x12\x34\xFF\x00\x56", 5);                          // entropy-coded bytes
  }
  return j + "\xFF\xD9";
}

TEST_F(WebTest, APictureOfTooManyScansIsRefusedBeforeItIsDecoded) {
  std::string why;
  EXPECT_EQ(engine::DecodeTexture(ScanBombJpeg(200000), 4096, why), nullptr);
  EXPECT_EQ(why, "picture is a JPEG of more than 100 scans; at most 100 are accepted");
  // From a server, as the house advert's picture: refused, the frames going on.
  server.Route("/bomb.jpg", {200, ScanBombJpeg(200000), "image/jpeg"});
  Fetcher* f = Run(WebRequest::GetTexture(server.base() + "/bomb.jpg"), false);
  EXPECT_EQ(f->request->result(), Result::DataProcessingError);
  EXPECT_NE(f->request->error().find("more than 100 scans"), std::string::npos) << f->request->error();
  // A real JPEG has a scan or a dozen: it decodes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
  const std::string path = (std::filesystem::temp_directory_path() / "web-test.jpg").string();
  ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  auto texture = engine::DecodeTexture(jpeg, 4096, why);
  ASSERT_TRUE(texture) << why;
  EXPECT_EQ(texture->width, 8);
}

TEST_F(WebTest, PicturesAreDecodedOffTheFrameWithinATimeBudget) {
  server.Route("/a.png", {200, PngBytes(3, 2), "image/png"});
  for (bool overBudget : {false, true}) {
    SCOPED_TRACE(overBudget ? "a decode over its budget" : "a slow decode");
    engine::Engine::Reset();
    engine::Engine& eng = engine::Engine::Get();
    engine::Web& web = engine::Web::current();
    std::atomic<bool> release{false};
    std::atomic<bool> decoding{false};
    web.decodeBudget = std::chrono::milliseconds(overBudget ? 100 : 60000);
    web.decoder = [&](const std::string& bytes, std::string& error) {
      decoding = true;
      // Bounded, so that a decode put back on the frame fails the test instead of hanging it.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return engine::DecodeTexture(bytes, 4096, error);
    };
    eng.RegisterScene("net", [&](engine::Scene& sc) { fetcher = sc.CreateObject("Fetcher")->AddComponent<Fetcher>(); });
    eng.LoadScene("net");
    fetcher->request = WebRequest::GetTexture(server.base() + "/a.png");
    // Frames go on while the decoder works.
    long long framesWhileDecoding = 0;
    for (int i = 0; i < 2000 && !fetcher->request->isDone(); ++i) {
      eng.RunFrame(1.0 / 60);
      if (decoding && !release) ++framesWhileDecoding;
      if (!overBudget && framesWhileDecoding >= 20) release = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(framesWhileDecoding, overBudget ? 2 : 20);
    ASSERT_TRUE(fetcher->request->isDone());
    if (overBudget) {
      EXPECT_EQ(fetcher->request->result(), Result::DataProcessingError);
      EXPECT_EQ(fetcher->request->error(), "picture took longer than 100 ms to decode");
      release = true;
    } else {
      EXPECT_EQ(fetcher->request->result(), Result::Success) << fetcher->request->error();
    }
    engine::Engine::Reset();  // the decode thread ends before the decoder's state goes
  }
}

}  // namespace
