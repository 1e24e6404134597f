// A small HTTP/1.1 server on 127.0.0.1 for tests of the web layer and the adverts: a
// table of paths, each with a status, a body and a content type; an answer can be held
// back until the test releases it. One thread accepts and answers one connection at a
// time and closes it after the answer. No test reaches outside this machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  bool hold = false;      // wait for Release() before answering
  bool noLength = false;  // no Content-Length: the body ends when the connection closes
};

class HttpServer {
 public:
  HttpServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 16);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpServer() {
    stop_ = true;
    Release();
    thread_.join();
    close(fd_);
  }

  // "http://127.0.0.1:PORT", the value for `http-base`.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  void Route(const std::string& path, HttpAnswer answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }
  // Answers `path` with a redirect (`status` 3xx) to `location`.
  void Redirect(const std::string& path, int status, const std::string& location) {
    std::lock_guard lock(mutex_);
    routes_[path] = {status, "", "text/plain"};
    locations_[path] = location;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }
  // Paths asked for, in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }

  void Answer(int client) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return;
      ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    std::string path = request.substr(4, request.find(' ', 4) - 4);  // "GET /path HTTP/1.1"
    HttpAnswer answer{404, "not found", "text/plain"};
    std::string location;
    {
      std::unique_lock lock(mutex_);
      requests_.push_back(path);
      if (auto it = routes_.find(path); it != routes_.end()) answer = it->second;
      if (auto it = locations_.find(path); it != locations_.end()) location = it->second;
      if (answer.hold) released_cv_.wait(lock, [&] { return released_ || stop_.load(); });
    }
    const char* reason = answer.status == 200 ? "OK" : answer.status == 404 ? "Not Found" : "Error";
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason + "\r\nContent-Type: " +
                       answer.contentType +
                       (answer.noLength ? "" : "\r\nContent-Length: " + std::to_string(answer.body.size())) +
                       (location.empty() ? "" : "\r\nLocation: " + location) +
                       "\r\nConnection: close\r\n\r\n";
    std::string out = head + answer.body;
    size_t sent = 0;
    while (sent < out.size()) {
      ssize_t n = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::map<std::string, HttpAnswer> routes_;
  std::map<std::string, std::string> locations_;
  std::vector<std::string> requests_;
};

}  // namespace test_support
