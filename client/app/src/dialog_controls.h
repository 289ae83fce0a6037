// The controls of the main dialog (template 102) as data: kind, place and template text
// of each, and which of them each page shows.
#pragma once

#include <span>
#include <string_view>

#include "vexakey/texts/help_lines.h"

namespace vexakey::app {

enum class ControlKind { kButton, kCheckBox, kLabel, kEdit, kMaskedEdit, kComboBox, kMessageList };

struct ControlSpec {
  int id;
  ControlKind kind;
  texts::Rect rect;           // client pixels of the window
  std::string_view text;      // the template's own text
  int max_length;             // edits: characters the field takes (0: no limit)
};

// The window is as wide as its 480 × 370 skin and 20 rows taller: the window region cuts
// off the bottom 20 rows, so the whole skin shows.
inline constexpr int kWindowWidth = 480;
inline constexpr int kWindowHeight = 390;

// Every control of the template that the user edition uses (1059 included: it exists,
// stays hidden, and is enabled with a token present).
std::span<const ControlSpec> DialogControlSpecs();

// Controls that only some pages show; the dialog hides those a page does not list.
std::span<const int> PageSpecificControls();

// The page-specific controls `page` shows; the administrator edition's PIN page shows
// 1059 instead of the auto-connect box and its note. Empty for a page outside 0–5.
std::span<const int> PageControls(int page, bool administrator);

// The focus a page takes when it is entered; 0 for none.
int PageFocus(int page);

}  // namespace vexakey::app