// Draws and measures the items of CMessageListBox.
#pragma once

#include <QStyledItemDelegate>

namespace client {

class MessageItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Nothing for an invalid index. Fills the item, draws the focus frame when the item has
  // focus, then the text on one line, vertically centred, tabs expanded.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Every item: MessageItemHeight high, as wide as its text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace client
