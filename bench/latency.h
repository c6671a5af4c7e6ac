// A PostgreSQL server as a client across a LAN meets it: a proxy on a Unix socket of its own
// that hands every byte on to the server's socket and back, each way half a round trip's
// added time later, in the order it came. Benchmarks reach the server through url().
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::bench {

class LatencyProxy {
 public:
  // A proxy for the server of connection string url (host=DIR port=N), adding roundTrip to
  // every round trip; url() is empty when it cannot listen.
  LatencyProxy(const std::string& url, std::chrono::microseconds roundTrip)
      : half_(roundTrip / 2) {
    const std::string host = field(url, "host"), port = field(url, "port");
    if (host.empty()) return;
    server_ = host + "/.s.PGSQL." + (port.empty() ? "5432" : port);
    char tmpl[] = "/tmp/orv-proxyXXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = address(dir_ + "/.s.PGSQL." + (port.empty() ? "5432" : port));
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_, 64) != 0)
      return;
    given_ = url_ = url;
    url_.replace(url_.find("host=") + 5, host.size(), dir_);
    acceptor_ = std::thread([this] { acceptAll(); });
  }
  ~LatencyProxy() {
    stopping_ = true;
    if (listen_ >= 0) shutdown(listen_, SHUT_RDWR), close(listen_);
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& l : links_) l->stop();
    links_.clear();
    std::error_code ec;  // a directory left behind in /tmp is no fault of the run
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  const std::string& url() const { return url_; }
  // What clients sent so far, counted as the server gets it: one send a round trip, as each
  // waits for its answer before the next.
  uint64_t sends() const { return sends_; }
  // Rewrites the installation file at toml so that it reaches the server through the proxy.
  void route(const std::string& toml) const {
    std::string text;
    {
      std::ifstream in(toml);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (size_t at = text.find(given_); at != std::string::npos)
      text.replace(at, given_.size(), url_);
    std::ofstream(toml) << text;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static std::string field(const std::string& url, const std::string& name) {
    size_t at = url.find(name + "=");
    if (at == std::string::npos) return "";
    at += name.size() + 1;
    return url.substr(at, url.find(' ', at) - at);
  }
  static sockaddr_un address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    return a;
  }

  // One way of one connection: what is read from `from` is written to `to` half a round trip
  // after it came.
  struct Way {
    int from, to;
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<Clock::time_point, std::string>> queue;
    bool closed = false;
    std::thread reader, writer;
    std::atomic<uint64_t>* reads = nullptr;  // counted when given
    void run(std::chrono::microseconds delay) {
      reader = std::thread([this] {
        char buf[65536];
        for (ssize_t n; (n = read(from, buf, sizeof buf)) > 0;) {
          if (reads) ++*reads;
          std::lock_guard<std::mutex> g(m);
          queue.emplace_back(Clock::now(), std::string(buf, size_t(n)));
          cv.notify_one();
        }
        std::lock_guard<std::mutex> g(m);
        closed = true;
        cv.notify_one();
      });
      writer = std::thread([this, delay] {
        for (;;) {
          std::unique_lock<std::mutex> g(m);
          cv.wait(g, [&] { return closed || !queue.empty(); });
          if (queue.empty()) break;
          auto [at, bytes] = std::move(queue.front());
          queue.pop_front();
          g.unlock();
          std::this_thread::sleep_until(at + delay);
          for (size_t done = 0; done < bytes.size();) {
            ssize_t n = send(to, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += size_t(n);
          }
        }
        shutdown(to, SHUT_WR);
      });
    }
  };
  struct Link {
    int client, server;
    Way up, down;
    void stop() {
      shutdown(client, SHUT_RDWR);
      shutdown(server, SHUT_RDWR);
      for (Way* w : {&up, &down}) {
        if (w->reader.joinable()) w->reader.join();
        if (w->writer.joinable()) w->writer.join();
      }
      close(client);
      close(server);
    }
  };

  void acceptAll() {
    for (;;) {
      int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (stopping_) return;
        continue;
      }
      int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a = address(server_);
      if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(c);
        if (s >= 0) close(s);
        continue;
      }
      auto l = std::make_unique<Link>();
      l->client = c, l->server = s;
      l->up.from = c, l->up.to = s;
      l->down.from = s, l->down.to = c;
      l->up.reads = &sends_;
      l->up.run(half_);
      l->down.run(half_);
      links_.push_back(std::move(l));
    }
  }

  std::chrono::microseconds half_;
  std::string server_, dir_, url_, given_;
  int listen_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> sends_{0};
  std::thread acceptor_;
  std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace orv::bench
