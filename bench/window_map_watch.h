// The top-level windows an X server maps, as they are mapped: a watch made before a
// program starts sees its window appear from the server's own event, without polling.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace bench {

class WindowMapWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WindowMapWatch(const std::string& display);
  ~WindowMapWatch();
  WindowMapWatch(const WindowMapWatch&) = delete;
  WindowMapWatch& operator=(const WindowMapWatch&) = delete;

  bool connected() const { return connection_ != nullptr; }
  // Waits until a top-level window titled `title` is mapped: the moment its map event
  // came in, or nothing after `timeout`.
  std::optional<Clock::time_point> WaitForMap(const std::string& title, std::chrono::milliseconds timeout);
  // Forgets the events so far (the windows of an earlier run).
  void Drain();

 private:
  std::string Title(std::uint32_t window);
  std::string TextProperty(std::uint32_t window, std::uint32_t property, std::uint32_t type);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t net_wm_name_ = 0;
  std::uint32_t utf8_string_ = 0;
};

}  // namespace bench
