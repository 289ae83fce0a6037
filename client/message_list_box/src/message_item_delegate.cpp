#include "message_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "message_item_colours.h"
#include "vexakey/message_list_box/message_list_box.h"

namespace vexakey::message_list_box {
namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;

// An option without a widget falls back to the application's style, so the reference is valid
// either way.
const QStyle& StyleOf(const QStyleOptionViewItem& option) {
  return option.widget != nullptr ? *option.widget->style() : *QApplication::style();
}

messages::ItemColour ItemColourAt(const QModelIndex& index) {
  // A row without this data yields 0, the system colours.
  return index.data(kItemColourRole).value<messages::ItemColour>();
}

void DrawFocusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QColor& background) {
  QStyleOptionFocusRect focus;
  // Copies just the base part, such as rectangle, state and palette; the frame's background is a
  // field of the focus option and is set separately.
  focus.QStyleOption::operator=(option);
  focus.backgroundColor = background;
  StyleOf(option).drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
}

}  // namespace

void MessageItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  if (!index.isValid()) return;
  const messages::ItemColour colour = ItemColourAt(index);
  const bool selected = option.state.testFlag(QStyle::State_Selected) && !index.data(kSeparatorRole).toBool();
  const bool enabled = option.state.testFlag(QStyle::State_Enabled);
  const QColor fill = ItemFillColour(colour, selected, option.palette);

  painter->save();
  painter->fillRect(option.rect, fill);
  if (option.state.testFlag(QStyle::State_HasFocus)) DrawFocusFrame(painter, option, fill);
  painter->setFont(option.font);
  painter->setPen(ItemTextColour(colour, selected, enabled, option.palette));
  const QRect text_rect = option.rect.adjusted(kMessageTextMargin, 0, -kMessageTextMargin, 0);
  painter->drawText(text_rect, kTextFlags, index.data(Qt::DisplayRole).toString());
  painter->restore();
}

QSize MessageItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* list = dynamic_cast<const CMessageListBox*>(option.widget);
  const int width = list != nullptr ? list->WrapWidth()
                                    : option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
  return {width + 2 * kMessageTextMargin, MessageItemHeight(StyleOf(option), option.fontMetrics, option.widget)};
}

}  // namespace vexakey::message_list_box