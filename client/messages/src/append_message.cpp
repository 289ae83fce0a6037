/*
 * Sends one message to the log and, on the connection page, to the list. The clock is read once
 * per message, so the log record and the list line carry the same stamp.
 */
#include "vexakey/messages/append_message.h"

#include <string>
#include <utility>

#include "vexakey/messages/display_lines.h"
#include "vexakey/texts/dlg_page.h"

namespace vexakey::messages {

MessageReporter::MessageReporter(PageQuery page, MessageListSink& list, Repaint repaint, MessageLog log,
                                 TimeOfDayClock clock)
    : page_(std::move(page)),
      list_(list),
      repaint_(std::move(repaint)),
      log_(std::move(log)),
      clock_(std::move(clock)) {
  if (!clock_) clock_ = LocalTimeOfDay;
}

void MessageReporter::AppendMessage(std::string_view text, int colour) const {
  const std::string stamp = TimeStamp(clock_());
  log_.Append(stamp, text);  // a log that cannot be opened is skipped
  if (page_ && page_() == texts::PAGE_CONNECTION) ShowLines(stamp, text, colour);
  if (repaint_) repaint_();
}

void MessageReporter::ShowLines(std::string_view stamp, std::string_view text, int colour) const {
  // A colour value outside 0–2 still yields the separator, so at least one line is added before
  // the last item is selected.
  for (const DisplayLine& line : DisplayLines(stamp, text, colour)) list_.AddLine(line.text, line.colour);
  list_.SelectLastItem();
}

}  // namespace vexakey::messages
