/*
 * Connects to an X server and reports when a window with a given title is mapped. The constructor
 * subscribes to the root window's child events, so maps queue up from then on; Drain discards that
 * queue and WaitForMap consumes it, asking the server for the title of each mapped window. All of
 * this shares one connection, and the waiting calls need connected() to be true.
 */
#include "window_map_watch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace bench {
namespace {

// xcb hands out replies and events allocated with malloc, so they are released with free, not
// delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::uint32_t Atom(xcb_connection_t* connection, const std::string& name) {
  // The 0 lets the server create the atom if no client has used the name yet, so a program started
  // later gets the same number.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

}  // namespace

WindowMapWatch::WindowMapWatch(const std::string& display) {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen_number);
  // xcb_connect returns an object even on failure, and that object has to be disconnected too.
  // connection_ stays null.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number && screen.rem > 0; ++i) xcb_screen_next(&screen);
  connection_ = connection;
  root_ = screen.data->root;
  net_wm_name_ = Atom(connection_, "_NET_WM_NAME");
  utf8_string_ = Atom(connection_, "UTF8_STRING");
  // Every map of a child of the root window, that is of every top-level window.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  // Requests wait in xcb's buffer until flushed; otherwise a window could be mapped before the
  // server knows of the subscription.
  xcb_flush(connection_);
}

WindowMapWatch::~WindowMapWatch() {
  if (connection_) xcb_disconnect(connection_);
}

void WindowMapWatch::Drain() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

std::optional<WindowMapWatch::Clock::time_point> WindowMapWatch::WaitForMap(const std::string& title,
                                                                            std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      // Taken before the title is requested, so that round trip does not count in the result.
      const Clock::time_point seen = Clock::now();
      const Reply<xcb_generic_event_t> owned(event, &std::free);
      // The top bit only marks events sent by another client; the rest is the type.
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (Title(map->window) == title) return seen;
    }
    if (xcb_connection_has_error(connection_) != 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // poll sees only the socket, not events xcb has already queued, hence the emptied queue above.
    // The added millisecond makes up for truncation: 5.7 ms left becomes 5, then 6.
    pollfd server{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&server, 1, static_cast<int>(left.count()) + 1);
  }
}

std::string WindowMapWatch::Title(std::uint32_t window) {
  const std::string name = TextProperty(window, net_wm_name_, utf8_string_);
  return name.empty() ? TextProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
}

std::string WindowMapWatch::TextProperty(std::uint32_t window, std::uint32_t property, std::uint32_t type) {
  if (property == XCB_ATOM_NONE) return "";
  // Counted in 32-bit units, so at most 1024 bytes of a title are read.
  constexpr std::uint32_t kLongWords = 256;
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection_, 0, window, property, type, 0, kLongWords);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
  if (!reply || reply->format != 8) return "";
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace bench
