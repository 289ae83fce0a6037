// The version label 1061: "v3.0.8", right-aligned at x 463 by a fixed table of character
// widths rather than by measuring a font, so it sits where it always sat.
#pragma once

#include <string>
#include <string_view>

#include "client/texts/help_lines.h"

namespace client {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionBuild = 8;

// "v%d.%d" of major and minor followed by ".%d" of the build.
std::string VersionText();

// Pixels of one character; 6 for every character the table does not list.
int CharPixelWidth(char c);

// The sum of CharPixelWidth over the text.
int TextPixelWidth(std::string_view text);

// x = 463 − width, y = 345, that width, height 12.
texts::Rect VersionLabelRect(std::string_view text);

}  // namespace client
