// Draws and measures the rows of CMessageListBox.
#pragma once

#include <QStyledItemDelegate>

namespace vexakey::message_list_box {

class MessageItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Nothing for an invalid index. Fills the row, draws the focus frame when the row has
  // focus, then the text on one line inside the text margins, vertically centred, tabs
  // expanded. A separator row is drawn as not selected.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Every row: MessageItemHeight high, as wide as the list's rows may be.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vexakey::message_list_box