// The message list as AppendMessage sees it: the list box 1037 implements this.
#pragma once

#include <string_view>

#include "vexakey/messages/item_colour.h"

namespace vexakey::messages {

class MessageListSink {
 public:
  virtual ~MessageListSink() = default;

  // Adds one display line at the end; `colour` becomes its item data.
  virtual void AddLine(std::string_view text, ItemColour colour) = 0;

  // Selects the last item, which scrolls the list to its end.
  virtual void SelectLastItem() = 0;
};

}  // namespace vexakey::messages
