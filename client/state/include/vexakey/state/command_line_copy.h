// The copy of the process command line that start-up keeps, with the mark of an
// automatic start that goes with it.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "vexakey/state/shared_text.h"

namespace vexakey::state {

// Whether the start is automatic is decided once, from the whole arguments ("-A" among
// them), and kept beside the text rather than looked for in it: the text begins with the
// program's path, whose folders may be named anything. Clearing the copy ends automatic
// mode. The dialog and the workers share it, so every call is safe from any thread.
template <std::size_t N>
class CommandLineCopy {
 public:
  void Set(std::string_view text, bool automatic) {
    text_.Set(text);
    automatic_.store(automatic);
  }
  void Clear() {
    automatic_.store(false);
    text_.Clear();
  }
  std::string Get() const { return text_.Get(); }
  // An automatic start that nothing has ended yet.
  bool Automatic() const { return automatic_.load(); }

 private:
  SharedText<N> text_;
  std::atomic<bool> automatic_{false};
};

}  // namespace vexakey::state