#include "vexakey/key/key_profile_jobs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key_job_report.h"
#include "token_session.h"
#include "vexakey/key/key_state.h"
#include "vexakey/key/soft_key.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::key {

void SetFailureText(const texts::Triple& text, bool progress) {
  worker::g_szMsgBoxText.Set(std::string(texts::Pick(text, state::g_nLanguage)));
  if (progress) worker::g_szProgressText.Set(std::string(text.en));
}

void ShowFailureThroughDialog(const texts::Triple& text) {
  SetFailureText(text, false);
  worker::PostToDialog(worker::REQ_MESSAGE_BOX, 0);
}

namespace {

constexpr std::size_t kSerialBytes = 8;

// The profile file's bytes, wiped when they go: the record holds the router password.
class ProfileBuffer {
 public:
  ~ProfileBuffer() { state::WipeBytes(bytes_); }
  std::uint8_t* data() { return bytes_.data(); }
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  std::array<std::uint8_t, kProfileFileSize> bytes_{};
};

void ClearFieldsBeforeRead(profile::AccountProfile& profile, bool soft_key) {
  profile.version.clear();
  profile.group_name.clear();
  profile.host_name.clear();
  profile.port.clear();
  profile.server_certificate.clear();
  if (soft_key) return;  // the login page filled these
  state::WipeText(profile.user_name);
  state::WipeText(profile.password);
  for (auto& address : profile.router_address) address.clear();
}

// The key's serial number as 16 upper-case hex digits.
std::optional<std::string> ReadSerialText(UT_HANDLE handle) {
  std::uint8_t serial[kSerialBytes] = {};
  char text[2 * kSerialBytes + 1] = {};
  if (UT_GetSerialNum(handle, serial) != UT_OK) return std::nullopt;
  if (UT_HexToStr(serial, kSerialBytes, text) != UT_OK) return std::nullopt;
  return std::string(text).substr(0, kKeySerialMax);
}

bool ReadProfileFile(UT_HANDLE handle, ProfileBuffer& buffer) {
  if (UT_OpenFile(handle, kProfileFileId) != UT_OK) return false;
  std::uint32_t count = kProfileFileSize;
  return UT_ReadFile(handle, 0, buffer.data(), kProfileFileSize, &count) == UT_OK;
}

// Steps of the read with the key; the caller clears the fields and g_bPostPending.
int ReadProfileFromKey() {
  if (state::g_szReader.empty()) {
    SetFailureText(texts::kFindKeyFail, true);
    return 0;
  }
  TokenSession session;
  if (!session.Open(state::g_szReader)) {
    SetFailureText(texts::kFindKeyFail, true);
    return 0;
  }
  ProfileBuffer buffer;
  if (!ReadProfileFile(session.handle(), buffer)) {
    SetFailureText(texts::kGetAccountDataFail, true);
    return 0;
  }
  // A record that misses a closing comma fails without a text of its own.
  if (!profile::ParseProfileRecord(buffer.text(), key::g_AccountProfile)) return 0;
  const auto serial = ReadSerialText(session.handle());
  if (!serial) {
    SetFailureText(texts::kGetKeyDataFail, true);
    return 0;
  }
  g_szKeySerial = *serial;
  if (!session.EndTransaction()) {
    SetFailureText(texts::kFindKeyFail, true);
    return 0;
  }
  // The profile is read: a failed disconnect is told but does not undo that.
  if (!session.Disconnect()) SetFailureText(texts::kFindKeyFail, true);
  g_bProfileLoaded = true;
  return 1;
}

bool StoreProfileAndKey(UT_HANDLE handle, const std::string& record) {
  UT_FILEINFO info{kProfileFileId, 0, 0x0F, 0x0F, kProfileFileSize};
  if (UT_CreateFile(handle, &info) != UT_OK || UT_OpenFile(handle, kProfileFileId) != UT_OK) return false;
  std::uint32_t count = static_cast<std::uint32_t>(record.size());
  if (UT_WriteFile(handle, 0, reinterpret_cast<const std::uint8_t*>(record.data()), count, &count) != UT_OK) {
    return false;
  }
  return UT_WriteKey(handle, 1, kDesKeyId, 0x0F, 0x0F, g_AccessCode.bytes().data(), kDesKeySize) == UT_OK;
}

// The erase, format and writes of WriteKeyProfile; false once a failure was shown.
bool ProvisionKey(TokenSession& session, const std::string& record) {
  UT_Erase(session.handle(), g_DefaultPin.c_str());  // a blank key has nothing to erase
  if (UT_Format(session.handle(), kKeyLabel, g_DefaultPin.c_str(), g_RememberedUserPin.c_str(), kPinRetries,
                kPinRetries) != UT_OK) {
    ShowFailureThroughDialog(texts::kFormatKeyFail);
    return false;
  }
  if (!StoreProfileAndKey(session.handle(), record)) {
    ShowFailureThroughDialog(texts::kStoreAccountDataFail);
    return false;
  }
  return true;
}

}  // namespace

int ReadKeyProfile() {
  ClearFieldsBeforeRead(key::g_AccountProfile, state::g_bSoftKey);
  const int result = state::g_bSoftKey ? FillSoftKeyProfile() : ReadProfileFromKey();
  worker::g_bPostPending = false;
  return result;
}

int WriteKeyProfile() {
  if (state::g_szReader.empty()) {
    ShowFailureThroughDialog(texts::kFindKeyFail);
    return 0;
  }
  // A profile that cannot make a record is refused before the key is erased.
  std::optional<std::string> record = profile::BuildProfileRecord(key::g_AccountProfile);
  if (!record) {
    ShowFailureThroughDialog(texts::kStoreAccountDataFail);
    return 0;
  }
  TokenSession session;
  bool written = false;
  if (!session.Open(state::g_szReader)) {
    ShowFailureThroughDialog(texts::kFindKeyFail);
  } else {
    written = ProvisionKey(session, *record);
    // Once written, a failed end or disconnect is told but the key is provisioned.
    if (!session.Close() && written) ShowFailureThroughDialog(texts::kFindKeyFail);
  }
  state::WipeText(*record);
  return written ? 1 : 0;
}

int ReadKeySerial(int report) {
  const auto fail = [report](const texts::Triple& text) {
    if (report == 1) ShowFailureThroughDialog(text);
    return 0;
  };
  TokenSession session;
  if (!session.Open(state::g_szReader)) return fail(texts::kFindKeyFail);
  const auto serial = ReadSerialText(session.handle());
  if (!serial) return fail(texts::kGetAccountDataFail);
  g_szKeySerial = *serial;
  if (!session.EndTransaction() || !session.Disconnect()) return fail(texts::kFindKeyFail);
  return 1;
}

}  // namespace vexakey::key