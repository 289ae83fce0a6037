#include "vexakey/message_list_box/message_list_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>

#include "message_item_delegate.h"
#include "wrap_lines.h"
#include "vexakey/messages/display_lines.h"

namespace vexakey::message_list_box {
namespace {

QListWidgetItem* Row(const QString& text, messages::ItemColour colour) {
  auto* row = new QListWidgetItem(text);
  row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  row->setData(kItemColourRole, QVariant::fromValue(colour));
  return row;
}

bool IsSeparator(const QString& line) {
  const std::string_view separator = messages::SeparatorText();
  return line == QLatin1StringView(separator.data(), static_cast<qsizetype>(separator.size()));
}

struct Line {
  QString text;
  messages::ItemColour colour;
};

}  // namespace

int MessageItemHeight(const QStyle& style, const QFontMetrics& metrics, const QWidget* widget) {
  // With an indicator of 13 pixels and a font line of 17, the result is 17.
  return std::max(style.pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget), metrics.height());
}

CMessageListBox::CMessageListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new MessageItemDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);  // every row has the same height
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

CMessageListBox::~CMessageListBox() = default;

int CMessageListBox::WrapWidth() const {
  return contentsRect().width() - verticalScrollBar()->sizeHint().width() - 2 * kMessageTextMargin;
}

void CMessageListBox::AddLine(std::string_view text, messages::ItemColour colour) {
  RewrapIfNeeded();
  AddRows(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), colour);
}

void CMessageListBox::AddRows(const QString& line, messages::ItemColour colour) {
  if (IsSeparator(line)) {
    QListWidgetItem* row = Row(line, colour);
    row->setData(kLineTextRole, line);
    row->setData(kSeparatorRole, true);
    addItem(row);  // the list takes ownership
    return;
  }
  const QStringList rows = WrapLines(line, WrapWidth(), fontMetrics());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    QListWidgetItem* row = Row(rows[i], colour);
    if (i == 0) row->setData(kLineTextRole, line);
    addItem(row);
  }
}

void CMessageListBox::RewrapIfNeeded() {
  const int width = WrapWidth();
  if (width == wrapped_width_) return;
  wrapped_width_ = width;
  if (count() == 0) return;
  std::vector<Line> lines;
  int current_line = -1;
  for (int row = 0; row < count(); ++row) {
    const QVariant line = item(row)->data(kLineTextRole);
    if (line.isValid()) lines.push_back({line.toString(), ItemData(row)});
    if (row == currentRow()) current_line = static_cast<int>(lines.size()) - 1;
  }
  const bool last_was_current = currentRow() == count() - 1;
  clear();
  int current_row = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<int>(i) == current_line) current_row = count();
    AddRows(lines[i].text, lines[i].colour);
  }
  if (last_was_current) {
    SelectLastItem();
  } else if (current_row >= 0) {
    setCurrentRow(current_row);
  }
}

void CMessageListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  RewrapIfNeeded();
}

void CMessageListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    wrapped_width_ = -1;  // the same width holds other rows in another font
    RewrapIfNeeded();
  }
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

}  // namespace vexakey::message_list_box