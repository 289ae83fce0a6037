#include "client/app/dialog_features.h"

#include <cstdio>
#include <string>

#include "client/texts/language.h"

namespace client {
namespace {

// "%s" is the feature's name.
constexpr texts::Triple kNotAvailableYet = {
    "%s: this function is not available yet.",
    "%s：此功能尚未提供。",
    "%s：此功能尚未提供。",
};

// A string_view need not end in a zero byte, so the length is passed as the precision, which
// printf expects as an int.
void LogToStandardError(std::string_view line) {
  std::fprintf(stderr, "VexaKey: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace

// An empty log function is replaced by the one for standard error, so Report can call log_ without
// testing it.
NotYetAvailableFeatures::NotYetAvailableFeatures(FeatureLog log)
    : log_(log ? std::move(log) : FeatureLog(LogToStandardError)) {}

FeatureResult NotYetAvailableFeatures::Report(std::string_view name) const {
  log_(std::string(name) + ": not available yet");
  return FeatureResult::kNotAvailable;
}

// Adapter checks have their own result type, so Report's answer is dropped and the equivalent
// AdapterState returned.
AdapterState NotYetAvailableFeatures::GetAdapterList() {
  Report("GetAdapterList");
  return AdapterState::kNotAvailable;
}

// The arguments stay unnamed here and in the other key jobs: only the feature's name is logged, no
// PIN or password.
FeatureResult NotYetAvailableFeatures::LoginWithPin(vexakey::KeyJobWindow&, const std::string&, const std::string&) {
  return Report("LoginWithPin");
}

FeatureResult NotYetAvailableFeatures::ChangeUserPin(vexakey::KeyJobWindow&, const std::string&, const std::string&,
                                                     const std::string&, const std::string&) {
  return Report("ChangeUserPin");
}

FeatureResult NotYetAvailableFeatures::EraseKeyToFactory(vexakey::KeyJobWindow&, const std::string&) {
  return Report("EraseKeyToFactory");
}

FeatureResult NotYetAvailableFeatures::AnswerChallenge(vexakey::KeyJobWindow&, const std::string&) {
  return Report("AnswerChallenge");
}

FeatureResult NotYetAvailableFeatures::SoftKeyLogin(vexakey::KeyJobWindow&, const std::string&, const std::string&,
                                                    const std::string&) {
  return Report("SoftKeyLogin");
}

FeatureResult NotYetAvailableFeatures::ConnectWorker() { return Report("ConnectWorker"); }

FeatureResult NotYetAvailableFeatures::DisconnectWorker() { return Report("DisconnectWorker"); }

FeatureResult NotYetAvailableFeatures::OnVpnResult(std::intptr_t) { return Report("OnVpnResult"); }

FeatureResult NotYetAvailableFeatures::OnEchoTimer(int) { return Report("OnEchoTimer"); }

FeatureResult NotYetAvailableFeatures::ApplyIpsecPolicy(int, vexakey::WorkerRequestHandler&) {
  return Report("ApplyIpsecPolicy");
}

FeatureResult NotYetAvailableFeatures::UpdateTrayIcon(int) { return Report("UpdateTrayIcon"); }

FeatureResult NotYetAvailableFeatures::OnTrayNotify(std::intptr_t, std::intptr_t) { return Report("OnTrayNotify"); }

FeatureResult NotYetAvailableFeatures::KeepAutoConnectPin(const std::string&) { return Report("KeepAutoConnectPin"); }

FeatureResult NotYetAvailableFeatures::ForgetAutoConnectPin() { return Report("ForgetAutoConnectPin"); }

// The string pointed to is left untouched, so a caller must look at the result before using it.
FeatureResult NotYetAvailableFeatures::StoredAutoConnectPin(std::string*) { return Report("StoredAutoConnectPin"); }

// The operation becomes part of the logged name, so one method can stand in for all the
// administrator pages and the log still tells them apart.
FeatureResult NotYetAvailableFeatures::AdminPages(std::string_view operation, std::intptr_t) {
  return Report(std::string("administrator edition ") + std::string(operation));
}

// Puts the feature's name in place of the first "%s"; in English "LoginWithPin" gives
// "LoginWithPin: this function is not available yet." A text without the mark comes back
// unchanged.
std::string NotAvailableText(std::string_view feature, int language) {
  std::string text(texts::Pick(kNotAvailableYet, language));
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, feature);
  return text;
}

}  // namespace client
