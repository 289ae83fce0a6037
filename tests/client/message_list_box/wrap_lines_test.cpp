// Wrapping a message-list line into rows: where it breaks, and that nothing is lost.
#include "wrap_lines.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace vexakey::message_list_box {
namespace {

// A font of fixed cells: one unit for a Latin character, two for a Chinese one, as
// monospaced fonts draw them.
int CellWidth(QStringView text) {
  int width = 0;
  for (const QChar c : text) width += c.unicode() >= 0x2E80 ? 2 : 1;
  return width;
}

struct Case {
  const char* name;
  QString text;
  int width;
  QStringList rows;
};

TEST(WrapLines, BreaksBetweenWordsAndChineseCharactersAndJoinsBackToTheText) {
  const Case cases[] = {
      {"fits on one row", "Connecting to router", 40, {"Connecting to router"}},
      {"English words", "the quick brown fox jumps", 10, {"the quick ", "brown fox ", "jumps"}},
      {"a row exactly full", "abcde fghij", 5, {"abcde ", "fghij"}},
      {"trailing spaces do not count", "abcde     fghij", 5, {"abcde     ", "fghij"}},
      {"a word longer than the width", "abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},
      {"a long word after a short one", "ab cdefghijkl", 5, {"ab ", "cdefg", "hijkl"}},
      {"Chinese by character", "中文的消息", 4, {"中文", "的消", "息"}},
      {"Chinese punctuation stays with its character", "连线失败，请重试", 8, {"连线失", "败，请重", "试"}},
      {"mixed", "[12:34:56] 连接路由器 OK", 16, {"[12:34:56] 连接", "路由器 OK"}},
      {"mixed, a word before Chinese", "VPN 连接路由器失败了", 10, {"VPN 连接路", "由器失败了"}},
      {"a character wider than the width", "中", 1, {"中"}},
      {"a line end breaks the row", "one\ntwo three", 20, {"one\n", "two three"}},
      {"empty", "", 10, {""}},
      {"no width at all", "ab", 0, {"a", "b"}},
  };
  for (const Case& c : cases) {
    const QStringList rows = message_list_box::WrapLines(c.text, c.width, CellWidth);
    EXPECT_EQ(rows, c.rows) << c.name << ": " << rows.join(u'|').toStdString();
    EXPECT_EQ(rows.join(QString()), c.text) << c.name;
  }
}

TEST(WrapLines, EveryRowFitsTheWidthInARealFont) {
  QFont font;
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral(
      "[12:34:56] Connection fail from program to router with a reply the client could not read: "
      "连接路由器失败，请检查路由器的地址 and try again");
  for (const int width : {60, 150, 300}) {
    const QStringList rows = message_list_box::WrapLines(text, width, metrics);
    EXPECT_GT(rows.size(), 1) << width;
    for (const QString& row : rows) EXPECT_LE(metrics.horizontalAdvance(row.trimmed()), width) << row.toStdString();
    EXPECT_EQ(rows.join(QString()), text) << width;
  }
}

}  // namespace
}  // namespace vexakey::message_list_box
