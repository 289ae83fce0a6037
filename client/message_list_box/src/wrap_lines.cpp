#include "wrap_lines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace vexakey::message_list_box {
namespace {

// The positions where a row may end, the end of the text last.
QList<qsizetype> BreakPositions(const QString& text, QTextBoundaryFinder::BoundaryType type) {
  QList<qsizetype> positions;
  QTextBoundaryFinder finder(type, text);
  while (finder.toNextBoundary() != -1) {
    if (finder.position() > 0) positions.append(finder.position());
  }
  if (positions.isEmpty() || positions.back() != text.size()) positions.append(text.size());
  return positions;
}

bool Fits(QStringView row, int width, const TextWidth& widthOf) {
  qsizetype end = row.size();
  while (end > 0 && row[end - 1].isSpace()) --end;
  return widthOf(row.first(end)) <= width;
}

// The end of the longest run of whole characters from `start` that fits, at least one
// character, never beyond `limit`.
qsizetype CharacterBreak(const QString& text, qsizetype start, qsizetype limit, int width, const TextWidth& widthOf) {
  const QString word = text.mid(start, limit - start);
  qsizetype end = 0;
  for (const qsizetype next : BreakPositions(word, QTextBoundaryFinder::Grapheme)) {
    if (end > 0 && !Fits(QStringView(word).first(next), width, widthOf)) break;
    end = next;
  }
  return start + end;
}

bool MandatoryBreakBefore(const QString& text, qsizetype position) {
  if (position <= 0 || position >= text.size()) return false;
  const QChar previous = text[position - 1];
  return previous == u'\n' || previous == u'\r' || previous == QChar::LineSeparator ||
         previous == QChar::ParagraphSeparator;
}

}  // namespace

QStringList WrapLines(const QString& text, int width, const TextWidth& widthOf) {
  QStringList rows;
  const QList<qsizetype> breaks = BreakPositions(text, QTextBoundaryFinder::Line);
  qsizetype start = 0;
  qsizetype fitting = 0;  // the last break after `start` up to which the row fits; 0: none yet
  for (qsizetype i = 0; i < breaks.size();) {
    const qsizetype position = breaks[i];
    if (position <= start) {  // a break the row has already passed
      ++i;
      continue;
    }
    if (Fits(QStringView(text).sliced(start, position - start), width, widthOf)) {
      fitting = position;
      ++i;
      if (!MandatoryBreakBefore(text, position)) continue;
    } else if (fitting <= start) {
      fitting = CharacterBreak(text, start, position, width, widthOf);  // one word wider than the row
    }
    rows.append(text.sliced(start, fitting - start));
    start = fitting;
  }
  if (start < text.size() || rows.isEmpty()) rows.append(text.sliced(start));
  return rows;
}

QStringList WrapLines(const QString& text, int width, const QFontMetrics& metrics) {
  return WrapLines(text, width, [&metrics](QStringView piece) { return metrics.horizontalAdvance(piece.toString()); });
}

}  // namespace vexakey::message_list_box