#include "vexakey/key/secret_text.h"

#include "vexakey/state/program_state.h"

namespace vexakey::key {

void SecretText::Set(std::string_view text) {
  Wipe();
  text_.reserve(text.size());  // wiped first, so a reallocation leaves no copy behind
  text_.assign(text);
}

void SecretText::Wipe() { state::WipeText(text_); }

}  // namespace vexakey::key