#include "vexakey/key/key_reach.h"

#include <cstring>

#include "token_session.h"
#include "vexakey/texts/key_messages.h"
#include "UTCommand.h"
#include "UTTokenCheck.h"

namespace vexakey::key {

namespace {

// A status word of the key, or 0 for a status that is none.
std::uint16_t StatusWordOf(UT_STATUS status) {
  if ((status & 0xFFFF0000u) != UT_ERR_STATUS_WORD_BASE) return 0;
  return static_cast<std::uint16_t>(status & 0xFFFFu);
}

// The names of a reader buffer: NUL-terminated names one after another, closed by an
// empty name (or by the end of the buffer).
std::vector<std::string> SplitReaderList(const std::vector<char>& buffer) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < buffer.size() && buffer[at] != '\0') {
    const std::size_t length = strnlen(buffer.data() + at, buffer.size() - at);
    names.emplace_back(buffer.data() + at, length);
    at += length + 1;
  }
  return names;
}

// What the readers hold now, or the status that kept the library from telling.
struct ReaderSurvey {
  UT_STATUS status = UT_OK;
  bool any_reader = false;
  bool any_key = false;
  bool any_foreign_card = false;
};

ReaderSurvey SurveyReaders() {
  ReaderSurvey survey;
  std::vector<std::string> readers;
  if ((survey.status = ListTokenReaders(&readers)) != UT_OK) return survey;
  survey.any_reader = !readers.empty();
  for (const std::string& reader : readers) {
    const ReaderCard card = CardInReader(reader);
    survey.any_key = survey.any_key || card == ReaderCard::kKey;
    survey.any_foreign_card = survey.any_foreign_card || card == ReaderCard::kForeignCard;
  }
  return survey;
}

}  // namespace

UT_STATUS ListTokenReaders(std::vector<std::string>* names) {
  std::uint32_t length = 0;
  if (const UT_STATUS status = UT_ListReaders(nullptr, &length, nullptr); status != UT_OK) return status;
  std::vector<char> buffer(length);
  if (const UT_STATUS status = UT_ListReaders(buffer.data(), &length, nullptr); status != UT_OK) return status;
  buffer.resize(length);
  *names = SplitReaderList(buffer);
  return UT_OK;
}

ReaderCard CardInReader(const std::string& reader) {
  std::uint32_t state = 0;
  if (UT_GetDevState(reader.c_str(), &state) != UT_OK || state != UT_DEV_STATE_PRESENT) return ReaderCard::kEmpty;
  // A job of ours holds it: asking would wait for that job (which may be waiting for the
  // caller), and the job's own open checked the card already.
  if (TokenSession::HeldInThisProcess(reader)) return ReaderCard::kKey;
  TokenSession session;
  const bool key = session.Open(reader) || session.open_status() != UT_NOT_OUR_TOKEN;
  return key ? ReaderCard::kKey : ReaderCard::kForeignCard;
}

bool PinRefused(UT_STATUS status) {
  const std::uint16_t sw = StatusWordOf(status);
  constexpr std::uint16_t kVerifyFailed = 0x63C0, kNoTriesTold = 0x6300, kBlocked = 0x6983;
  return (sw & 0xFFF0u) == kVerifyFailed || sw == kNoTriesTold || sw == kBlocked;
}

// No pcscd, or pcscd stopped while a context was open (passed on like every PC/SC status).
bool SmartCardServiceMissing(UT_STATUS status) {
  return status == UTC_E_NO_SERVICE || status == UTC_E_SERVICE_STOPPED;
}

const texts::Triple& KeyUnreachedText(UT_STATUS status) {
  if (SmartCardServiceMissing(status)) return texts::kNoSmartCardService;
  if (status == UT_NOT_OUR_TOKEN) return texts::kNotOurKey;
  const ReaderSurvey survey = SurveyReaders();
  if (SmartCardServiceMissing(survey.status)) return texts::kNoSmartCardService;
  if (survey.status != UT_OK || survey.any_key) return texts::kFindKeyFail;
  if (survey.any_foreign_card) return texts::kNotOurKey;
  return survey.any_reader ? texts::kNoKeyInReader : texts::kNoKeyReader;
}

}  // namespace vexakey::key