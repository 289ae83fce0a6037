// CMessageListBox: the message list 1037 of the connection page.
//
// Each item is one display line; its item data (kItemColourRole) is the line's colour.
// The list draws every item itself, all at one fixed height: the height of the style's
// check-box indicator, Qt's nearest kin of a menu check mark, or one line of the list's
// font when that is taller, so that text is never clipped.
#pragma once

#include <string_view>

#include <QListWidget>

#include "client/messages/item_colour.h"
#include "client/messages/message_list_sink.h"

class QFontMetrics;
class QStyle;

namespace client {

// The item-data role that holds a line's colour (messages::ItemColour as unsigned int).
inline constexpr int kItemColourRole = Qt::UserRole;

// The fixed height of every item: the style's indicator height, at least one font line.
int MessageItemHeight(const QStyle& style, const QFontMetrics& metrics, const QWidget* widget = nullptr);

class CMessageListBox : public QListWidget, public messages::MessageListSink {
 public:
  explicit CMessageListBox(QWidget* parent = nullptr);
  ~CMessageListBox() override;

  // Adds a line at the end with `colour` as its item data.
  void AddLine(std::string_view text, messages::ItemColour colour) override;

  // Selects the last item and scrolls the list to it; nothing when the list is empty.
  void SelectLastItem() override;

  // The item data of `row`; 0 for a row that does not exist.
  messages::ItemColour ItemData(int row) const;

  // The fixed height of every item with the list's current style and font.
  int ItemHeight() const;
};

}  // namespace client
