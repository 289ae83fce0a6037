// CMessageListBox: the message list 1037 of the connection page.
//
// Each line added is shown in as many rows as it needs at the list's visible width,
// wrapped at word boundaries (Chinese text between characters); the item data of every
// row (kItemColourRole) is its line's colour. The separator line is one row, cut at the
// edge, and never drawn as selected: selecting the last item after a message would
// otherwise paint a bar of the line's colour across the list. The list draws every row
// itself, all at one fixed height: the height of the style's check-box indicator, Qt's
// nearest kin of a menu check mark, or one line of the list's font when that is taller,
// so that text is never clipped. The vertical scroll bar is always there, so the width
// the rows are wrapped to does not change as the list fills.
#pragma once

#include <string_view>

#include <QListWidget>

#include "vexakey/messages/item_colour.h"
#include "vexakey/messages/message_list_sink.h"

class QFontMetrics;
class QStyle;

namespace vexakey::message_list_box {

// The item-data role that holds a row's colour (messages::ItemColour as unsigned int).
inline constexpr int kItemColourRole = Qt::UserRole;
// On the first row of a line: the whole line, so the rows can be wrapped again.
inline constexpr int kLineTextRole = Qt::UserRole + 1;
// True on the row of a separator line.
inline constexpr int kSeparatorRole = Qt::UserRole + 2;

// Pixels left free between a row's text and each side of the list.
inline constexpr int kMessageTextMargin = 3;

// The fixed height of every item: the style's indicator height, at least one font line.
int MessageItemHeight(const QStyle& style, const QFontMetrics& metrics, const QWidget* widget = nullptr);

class CMessageListBox : public QListWidget, public messages::MessageListSink {
 public:
  explicit CMessageListBox(QWidget* parent = nullptr);
  ~CMessageListBox() override;

  // Adds a line at the end, in as many rows as it takes, each with `colour` as its item data.
  void AddLine(std::string_view text, messages::ItemColour colour) override;

  // Selects the last item and scrolls the list to it; nothing when the list is empty.
  void SelectLastItem() override;

  // The item data of `row`; 0 for a row that does not exist.
  messages::ItemColour ItemData(int row) const;

  // The fixed height of every item with the list's current style and font.
  int ItemHeight() const;

  // The width a row's text may take: the list inside its frame, less the vertical
  // scroll bar and the text margins. Known from the list's geometry before it is shown.
  int WrapWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AddRows(const QString& line, messages::ItemColour colour);
  // Wraps every line again when the width or the font has changed since they were wrapped.
  void RewrapIfNeeded();

  int wrapped_width_ = -1;
};

}  // namespace vexakey::message_list_box