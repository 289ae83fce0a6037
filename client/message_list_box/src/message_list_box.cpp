/*
 * Sets up the list widget behind the message list and adds lines to it with their colours. A
 * line's text and colour are stored in its item, where MessageItemDelegate reads them back when
 * painting. The delegate and ItemHeight both use MessageItemHeight, which keeps the two heights in
 * agreement.
 */
#include "client/message_list_box/message_list_box.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStyle>

#include "message_item_delegate.h"

namespace client {

int MessageItemHeight(const QStyle& style, const QFontMetrics& metrics, const QWidget* widget) {
  // With an indicator of 13 pixels and a font line of 17, the result is 17.
  return std::max(style.pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget), metrics.height());
}

CMessageListBox::CMessageListBox(QWidget* parent) : QListWidget(parent) {
  // The view does not own its delegate; passing this as parent gets it deleted with the list.
  setItemDelegate(new MessageItemDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);  // every item has the same height; long lines are cut at the edge
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CMessageListBox::~CMessageListBox() = default;

void CMessageListBox::AddLine(std::string_view text, messages::ItemColour colour) {
  // The length is passed along because a string_view need not end in a null character.
  auto* line = new QListWidgetItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  line->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  line->setData(kItemColourRole, QVariant::fromValue(colour));
  addItem(line);  // the list takes ownership
}

void CMessageListBox::SelectLastItem() {
  if (count() == 0) return;
  setCurrentRow(count() - 1);
  scrollToItem(item(count() - 1));
}

messages::ItemColour CMessageListBox::ItemData(int row) const {
  const QListWidgetItem* line = item(row);
  // item() returns null for a negative row or one past the end.
  return line != nullptr ? line->data(kItemColourRole).value<messages::ItemColour>() : messages::kSystemColours;
}

int CMessageListBox::ItemHeight() const { return MessageItemHeight(*style(), fontMetrics(), this); }

}  // namespace client
