// The web layer and the JSON reader on the main thread: what a frame costs while
// requests wait on a server that does not answer (the frame must not wait), parsing
// the advertising configuration, and decoding an advert picture.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/json/Json.h"
#include "platform/net/Web.h"
#include "platform/net/WebRequest.h"

namespace {

// A port that takes connections into its backlog and never answers them.
struct SilentServer {
  // Nothing here calls accept: the kernel completes the handshake for a listening socket, so a
  // client can connect and send, then waits for a reply that never comes.
  SilentServer() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname below
    // reads it back for the URL.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 64);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/r/velmora/ads_config.json";
  }
  ~SilentServer() { close(fd); }
  int fd = -1;
  std::string url;
};

void BM_FrameWithRequestsInFlight(benchmark::State& state) {
  engine::AppLog::SetSink([](std::string_view) {});
  engine::Engine::Reset();
  engine::Engine& eng = engine::Engine::Get();
  // Declared before the requests, so it is destroyed after them and its port stays open as long as
  // they exist.
  SilentServer server;
  std::vector<std::shared_ptr<engine::WebRequest>> requests;
  for (int i = 0; i < state.range(0); ++i) {
    requests.push_back(engine::WebRequest::Get(server.url));
    requests.back()->Send();
  }
  // The requests were sent before this loop, so only the frames are timed, not the sending.
  for (auto _ : state) eng.RunFrame(1.0 / 60);
  for (const auto& r : requests)
    if (r->isDone()) state.SkipWithError("a request ended while the server stayed silent");
  engine::Engine::Reset();
}
// Zero requests gives the baseline frame cost that 1 and 8 are compared with.
BENCHMARK(BM_FrameWithRequestsInFlight)->Arg(0)->Arg(1)->Arg(8);

// The padding lengthens one string value at the end, so a larger document has more bytes to scan
// but no more keys.
std::string Config(size_t padding) {
  return R"({"isInterstitialAdEnabled":true,"isBannerAdEnabled":"TRUE","isAppOpenAdEnabled":false,)"
         R"("isHomeScreenAdEnabled":true,"homeScreenAdInfo":{"link":"https://play.google.com/store/apps/)"
         R"(details?id=com.velmora.other","imgUrl":"https://velmora.github.io/r/velmora/ad.png"},"pad":")" +
         std::string(padding, 'x') + R"("})";
}

void BM_ParseConfig(benchmark::State& state) {
  const std::string text = Config(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Both locals die inside the iteration, so destroying them counts in the time as well.
    std::string why;
    auto node = engine::JsonNode::Parse(text, why);
    benchmark::DoNotOptimize((*node)["homeScreenAdInfo"]["link"].Value());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseConfig)->Arg(0)->Arg(1 << 20);

void BM_DecodeAdvertPicture(benchmark::State& state) {
  const int w = 1024, h = 512;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // Colour ramps that repeat every 256 pixels: x = 300, y = 5 gives red 44, green 5, blue 41.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<uint32_t*>(s->pixels)[y * w + x] = SDL_MapRGBA(s->format, x & 255, y & 255, (x ^ y) & 255, 255);
  const std::string path = "/tmp/web_bench_" + std::to_string(getpid()) + ".png";
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  // The PNG is read into memory and its file removed before the loop, so no disk access is timed.
  std::string bytes(static_cast<size_t>(SDL_RWsize(rw)), '\0');
  SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  unlink(path.c_str());
  for (auto _ : state) {
    std::string why;
    benchmark::DoNotOptimize(engine::DecodeTexture(bytes, engine::WebRequest::kMaxTextureSide, why));
  }
}
BENCHMARK(BM_DecodeAdvertPicture)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main for the benchmarks linked with it; window_latency_bench.cpp defines its own, so
// the two cannot share a binary.
BENCHMARK_MAIN();
