// The client's version, in its two forms: the version label 1061, "v3.0.8", right-aligned
// at x 463 by a fixed table of character widths rather than by measuring a font, so it
// sits where it always sat; and the About box's line, "VPN Client Version 3.0-RC8". Both
// come from the one version below, so they cannot tell different versions.
#pragma once

#include <string>
#include <string_view>

#include "vexakey/texts/help_lines.h"

namespace vexakey::app {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionBuild = 8;  // the release candidate the About box names

// "v%d.%d" of major and minor followed by ".%d" of the build.
std::string VersionText();

// The About box's version line in `language`: its format filled with major, minor and
// build.
std::string AboutVersionText(int language);

// Pixels of one character; 6 for every character the table does not list.
int CharPixelWidth(char c);

// The sum of CharPixelWidth over the text.
int TextPixelWidth(std::string_view text);

// x = 463 − width, y = 345, that width, height 12.
texts::Rect VersionLabelRect(std::string_view text);

}  // namespace vexakey::app