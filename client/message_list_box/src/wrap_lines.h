// Wrapping a line of the message list into the rows it takes at the list's width.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QStringView>

class QFontMetrics;

namespace vexakey::message_list_box {

// The width in pixels that a piece of text takes, as a font draws it.
using TextWidth = std::function<int(QStringView)>;

// The rows `text` takes in `width` pixels. A row ends where the Unicode line-breaking rules
// allow a break (after the spaces between words, between two Chinese characters) and as
// late as the row still fits, its trailing spaces not counted; a word wider than `width`
// on its own is broken between characters, a character wider than `width` gets a row of
// its own. The spaces at a break stay at the end of the row before it, so the rows joined
// are the text again. An empty text is one empty row.
QStringList WrapLines(const QString& text, int width, const TextWidth& widthOf);

// The same, measured with `metrics`.
QStringList WrapLines(const QString& text, int width, const QFontMetrics& metrics);

}  // namespace vexakey::message_list_box