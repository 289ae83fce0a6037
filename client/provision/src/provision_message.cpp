/*
 * Builds operator messages by copying the texts of the three languages into strings the Message
 * owns, and picks one back out by language number.
 */
#include "vexakey/provision/provision_message.h"

#include "vexakey/texts/key_messages.h"

namespace vexakey::provision {

Message Message::Of(const texts::Triple& triple) {
  return {std::string(triple.en), std::string(triple.zh_CN), std::string(triple.zh_TW)};
}

Message Message::RefusedPassword() {
  return {texts::RefusedPasswordMessage(texts::LANGUAGE_ENGLISH),
          texts::RefusedPasswordMessage(texts::LANGUAGE_SIMPLIFIED_CHINESE),
          texts::RefusedPasswordMessage(texts::LANGUAGE_TRADITIONAL_CHINESE)};
}

// The view points into this Message and ends with it, so do not keep one taken from a temporary.
std::string_view Message::In(int language) const {
  switch (language) {
    case texts::LANGUAGE_ENGLISH:
      return en;
    case texts::LANGUAGE_SIMPLIFIED_CHINESE:
      return zh_CN;
    case texts::LANGUAGE_TRADITIONAL_CHINESE:
      return zh_TW;
    default:
      return {};
  }
}

}  // namespace vexakey::provision
