// CMessageListBox: lines with their colours, wrapped to the visible width, the last one
// selected, one item height, and what a paint puts on screen.
#include "vexakey/message_list_box/message_list_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "vexakey/messages/append_message.h"
#include "vexakey/texts/dlg_page.h"

namespace vexakey::message_list_box {
namespace {

using vexakey::messages::ItemColour;
using vexakey::messages::Rgb;

constexpr messages::ItemColour kBlue = messages::Rgb(0, 0, 255);
constexpr messages::ItemColour kRed = messages::Rgb(255, 0, 0);

// Shows the list offscreen, a few lines high, and lets it lay out its items.
void ShowSmall(message_list_box::CMessageListBox& list) {
  list.resize(320, 120);
  list.show();
  QApplication::processEvents();
}

TEST(CMessageListBox, AddLineKeepsTheTextAndTheColourAsItemData) {
  struct Line {
    std::string text;
    messages::ItemColour colour;
  };
  const std::vector<Line> lines = {
      {"[12:34:56] Connecting", 0}, {"VPN connection OK.", kBlue}, {"Connect failed.", kRed}, {"中文", 0}, {"", kBlue}};
  message_list_box::CMessageListBox list;
  for (const Line& line : lines) list.AddLine(line.text, line.colour);

  ASSERT_EQ(list.count(), static_cast<int>(lines.size()));
  for (int row = 0; row < list.count(); ++row) {
    const Line& line = lines[static_cast<std::size_t>(row)];
    EXPECT_EQ(list.item(row)->text().toStdString(), line.text) << "row " << row;
    EXPECT_EQ(list.ItemData(row), line.colour) << "row " << row;
  }
  EXPECT_EQ(list.ItemData(list.count()), 0u);  // no such row
}

TEST(CMessageListBox, SelectLastItemSelectsItAloneAndScrollsToTheEnd) {
  message_list_box::CMessageListBox list;
  ShowSmall(list);
  for (int i = 0; i < 100; ++i) list.AddLine("line " + std::to_string(i), kBlue);
  list.setCurrentRow(3);
  list.SelectLastItem();
  QApplication::processEvents();

  EXPECT_EQ(list.currentRow(), 99);
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems().front(), list.item(99));
  EXPECT_GT(list.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
  EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(99))));
}

TEST(CMessageListBox, SelectLastItemOnAnEmptyListDoesNothing) {
  message_list_box::CMessageListBox list;
  list.SelectLastItem();
  EXPECT_EQ(list.currentRow(), -1);
}

TEST(CMessageListBox, EveryItemHasTheFixedHeight) {
  // A tiny font leaves the indicator height; a large one needs a whole font line.
  for (int pixelSize : {4, 40}) {
    message_list_box::CMessageListBox list;
    QFont font = list.font();
    font.setPixelSize(pixelSize);
    list.setFont(font);
    ShowSmall(list);
    list.AddLine("short", 0);
    list.AddLine(std::string(99, '-'), 0);
    list.AddLine("", kRed);
    QApplication::processEvents();

    const int indicator = list.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &list);
    const int expected = std::max(indicator, list.fontMetrics().height());
    EXPECT_EQ(list.ItemHeight(), expected) << "font " << pixelSize;
    if (pixelSize == 4) {
      EXPECT_EQ(expected, indicator);
    }
    for (int row = 0; row < list.count(); ++row)
      EXPECT_EQ(list.visualItemRect(list.item(row)).height(), expected) << "font " << pixelSize << ", row " << row;
  }
}

// The rows of the list joined: the lines as they were added, without the separators.
std::string JoinedRows(const message_list_box::CMessageListBox& list) {
  QString joined;
  for (int row = 0; row < list.count(); ++row) joined += list.item(row)->text();
  return joined.toStdString();
}

const std::string kLongLine =
    "[12:34:56] Connection fail from program to router with a reply that could not be read, please try again";
const std::string kChineseLine = "[12:34:56] 连接路由器失败，请检查路由器的地址与网络连线后再试一次，或联系管理员";

TEST(CMessageListBox, WrapsALongLineAtWordsInsideTheVisibleWidth) {
  for (const std::string& line : {kLongLine, kChineseLine}) {
    message_list_box::CMessageListBox list;
    ShowSmall(list);
    list.AddLine(line, kRed);
    QApplication::processEvents();

    // The visible width: the viewport, which the always-present scroll bar leaves.
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.WrapWidth(), list.viewport()->width() - 2 * message_list_box::kMessageTextMargin);
    ASSERT_GT(list.count(), 1) << line;
    EXPECT_EQ(JoinedRows(list), line);
    for (int row = 0; row < list.count(); ++row) {
      const QString text = list.item(row)->text();
      EXPECT_LE(list.fontMetrics().horizontalAdvance(text.trimmed()), list.WrapWidth()) << text.toStdString();
      EXPECT_LE(list.visualItemRect(list.item(row)).right(), list.viewport()->rect().right()) << row;
      EXPECT_EQ(list.ItemData(row), kRed) << row;
      if (row + 1 < list.count() && line == kLongLine) {
        EXPECT_TRUE(text.endsWith(u' ')) << "a word cut at row " << row << ": " << text.toStdString();
      }
    }
  }
}

TEST(CMessageListBox, KnowsItsVisibleWidthBeforeItIsShown) {
  message_list_box::CMessageListBox list;
  list.setGeometry(20, 188, 430, 110);  // as the dialog places it, before the window shows
  list.AddLine(kLongLine, 0);
  QStringList before;
  for (int row = 0; row < list.count(); ++row) before << list.item(row)->text();
  list.show();
  QApplication::processEvents();

  EXPECT_EQ(list.WrapWidth(), list.viewport()->width() - 2 * message_list_box::kMessageTextMargin);
  QStringList after;
  for (int row = 0; row < list.count(); ++row) after << list.item(row)->text();
  EXPECT_EQ(after, before);
}

TEST(CMessageListBox, WrapsItsLinesAgainAtANewWidthOrFont) {
  message_list_box::CMessageListBox list;
  list.resize(600, 120);
  list.show();
  QApplication::processEvents();
  list.AddLine(kLongLine, kBlue);
  list.AddLine(std::string(99, '-'), 0);
  list.SelectLastItem();
  const int wide_rows = list.count();

  list.resize(240, 120);
  QApplication::processEvents();
  const int narrow_rows = list.count();
  EXPECT_GT(narrow_rows, wide_rows);
  EXPECT_EQ(JoinedRows(list), kLongLine + std::string(99, '-'));
  EXPECT_EQ(list.currentRow(), list.count() - 1);  // the selection stays on the last item
  EXPECT_EQ(list.ItemData(0), kBlue);

  QFont large = list.font();
  large.setPixelSize(list.fontMetrics().height() * 2);
  list.setFont(large);
  QApplication::processEvents();
  EXPECT_GT(list.count(), narrow_rows);
  EXPECT_EQ(JoinedRows(list), kLongLine + std::string(99, '-'));
}

TEST(CMessageListBox, KeepsTheSeparatorOnOneRowWhateverTheWidth) {
  message_list_box::CMessageListBox list;
  list.resize(120, 120);
  list.AddLine(std::string(99, '-'), 0);
  EXPECT_EQ(list.count(), 1);
}

QImage Render(message_list_box::CMessageListBox& list) {
  QImage image(list.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  list.render(&image);
  return image;
}

// The rectangle of `row` in the list's own coordinates.
QRect RowRect(message_list_box::CMessageListBox& list, int row) {
  const QRect inViewport = list.visualItemRect(list.item(row));
  return inViewport.translated(list.viewport()->mapTo(&list, QPoint(0, 0)));
}

bool RowContains(const QImage& image, const QRect& rect, const QColor& colour) {
  // QRect's bottom and right are the last pixels inside the rectangle, hence the inclusive bounds.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

TEST(CMessageListBox, PaintsTheSelectedLineInItsColourWithTheTextInverse) {
  struct Case {
    messages::ItemColour colour;
    QColor fill;
    QColor text;  // only for lines in a colour; system-colour lines use the palette
  };
  const Case cases[] = {
      {kBlue, QColor(0, 0, 255), QColor(255, 255, 0)},
      {kRed, QColor(255, 0, 0), QColor(0, 255, 255)},
      {0, QColor(0, 0, 0), QColor()},
  };
  for (const Case& c : cases) {
    message_list_box::CMessageListBox list;
    QFont font = list.font();
    font.setStyleStrategy(QFont::NoAntialias);  // glyph pixels in the pen colour exactly
    list.setFont(font);
    ShowSmall(list);
    list.AddLine("MMMMMMMM", 0);
    list.AddLine("MMMMMMMM", c.colour);
    list.SelectLastItem();
    QApplication::processEvents();

    const QImage image = Render(list);
    const QRect selected = RowRect(list, 1);
    const QRect other = RowRect(list, 0);
    const int right = selected.right() - 4;  // right of the text, inside the item
    EXPECT_EQ(image.pixelColor(right, selected.center().y()), c.fill) << std::hex << c.colour;
    EXPECT_EQ(image.pixelColor(right, other.center().y()), list.palette().color(QPalette::Base))
        << std::hex << c.colour;
    const QColor text = c.text.isValid() ? c.text : list.palette().color(QPalette::HighlightedText);
    EXPECT_TRUE(RowContains(image, selected, text)) << std::hex << c.colour;
  }
}

TEST(CMessageListBox, PaintsTheSelectedSeparatorAsNotSelected) {
  message_list_box::CMessageListBox list;
  QFont font = list.font();
  font.setStyleStrategy(QFont::NoAntialias);  // the dashes in the pen colour exactly
  list.setFont(font);
  ShowSmall(list);
  list.AddLine("MMMMMMMM", 0);
  list.AddLine(std::string(99, '-'), 0);
  list.SelectLastItem();
  list.clearFocus();
  QApplication::processEvents();
  ASSERT_EQ(list.currentRow(), 1);

  const QImage image = Render(list);
  const QRect separator = RowRect(list, 1);
  const QColor base = list.palette().color(QPalette::Base);
  EXPECT_EQ(image.pixelColor(separator.left() + 1, separator.top() + 1), base);
  EXPECT_EQ(image.pixelColor(separator.right() - 1, separator.bottom() - 1), base);
  EXPECT_TRUE(RowContains(image, separator, list.palette().color(QPalette::Text)));  // the dashes, as unselected
}

TEST(CMessageListBox, DrawsNothingForAnInvalidItem) {
  message_list_box::CMessageListBox list;
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.rect = image.rect();
  option.state |= QStyle::State_Selected;
  {
    QPainter painter(&image);
    list.itemDelegate()->paint(&painter, option, QModelIndex());
  }
  EXPECT_TRUE(RowContains(image, image.rect(), Qt::magenta));
  EXPECT_FALSE(RowContains(image, image.rect(), QColor(0, 0, 0)));
}

TEST(CMessageListBox, ShowsWhatAppendMessageSendsOnTheConnectionPage) {
  test_support::TempDir dir;
  message_list_box::CMessageListBox list;
  int repaints = 0;
  const messages::MessageReporter reporter([] { return int{texts::PAGE_CONNECTION}; }, list,
                                           [&repaints] { ++repaints; }, messages::MessageLog(dir.path()),
                                           [] {
                                             return messages::TimeOfDay{12, 34, 56};
                                           });
  reporter.AppendMessage("VPN connection OK.", messages::MESSAGE_SUCCESS);
  reporter.AppendMessage("Connect failed.", messages::MESSAGE_FAILURE);

  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("[12:34:56] VPN connection OK."));
  EXPECT_EQ(list.ItemData(0), kBlue);
  EXPECT_EQ(list.item(1)->text(), QString(99, u'-'));
  EXPECT_EQ(list.ItemData(1), 0u);
  EXPECT_EQ(list.ItemData(2), kRed);
  EXPECT_EQ(list.currentRow(), 3);
  EXPECT_EQ(repaints, 2);
}

}  // namespace
}  // namespace vexakey::message_list_box
