// AppendMessage: the one entry point for everything the client reports about a
// connection attempt. Every message goes to the log file; while the connection page is
// up it also goes to the message list, split into display lines.
//
// Runs on the dialog's thread only: workers post REQ_PROGRESS_LINE or REQ_DETAIL_LINE and
// the dialog calls AppendMessage for them. The text is logged as given, so it must never
// carry a secret (PIN, password, preshared key, access code).
#pragma once

#include <functional>
#include <string_view>

#include "vexakey/messages/message_list_sink.h"
#include "vexakey/messages/message_log.h"
#include "vexakey/messages/time_stamp.h"

namespace vexakey::messages {

class MessageReporter {
 public:
  using PageQuery = std::function<int()>;  // the dialog's g_nPage
  using Repaint = std::function<void()>;   // repaints the dialog window

  // `list` must outlive the reporter. An empty `page` counts as a page without the list,
  // an empty `repaint` repaints nothing and an empty `clock` is the local time.
  MessageReporter(PageQuery page, MessageListSink& list, Repaint repaint, MessageLog log = MessageLog(),
                  TimeOfDayClock clock = LocalTimeOfDay);

  // Logs `text` with colour value `colour` (0 ordinary, 1 success, 2 failure); on
  // PAGE_CONNECTION adds its display lines and the separator to the list and selects the
  // last item; then repaints.
  void AppendMessage(std::string_view text, int colour) const;

 private:
  void ShowLines(std::string_view stamp, std::string_view text, int colour) const;

  PageQuery page_;
  MessageListSink& list_;
  Repaint repaint_;
  MessageLog log_;
  TimeOfDayClock clock_;
};

}  // namespace vexakey::messages
