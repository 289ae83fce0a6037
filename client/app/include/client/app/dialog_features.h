// The work the dialog hands to other parts of the client: the key's PIN jobs, the
// adapter check, the connect and disconnect workers, the IPsec policy, the tray icon and
// the auto-connect PIN. Each operation carries the name the rest of the client knows it
// by. Until a part is in place its operation answers kNotAvailable, and the dialog says
// so instead of going on as if it had worked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "client/key/pin_jobs.h"
#include "request_dispatch.h"

namespace platform {
class AdapterTable;
}

namespace client {

enum class FeatureResult { kSuccess, kFailure, kNotAvailable };

// The network as the login pages see it: the adapter a connection would use.
enum class AdapterState { kPresent, kNoNic, kDisconnected, kNotAvailable };

// UpdateTrayIcon operations.
enum TrayOperation : int {
  TRAY_ADD = 1,
  TRAY_DELETE = 2,
  TRAY_CONNECTED = 3,
  TRAY_DISCONNECTED = 4,
  TRAY_IDLE = 5,
  TRAY_LINK_FAIL = 6,
};

class DialogFeatures {
 public:
  virtual ~DialogFeatures() = default;

  virtual AdapterState GetAdapterList() = 0;  // kDisconnected: adapters, none with an address
  // Key jobs on the key in `reader`; they tell their outcome through `window`. The
  // PINs are the caller's to wipe.
  virtual FeatureResult LoginWithPin(vexakey::KeyJobWindow& window, const std::string& reader,
                                     const std::string& pin) = 0;
  virtual FeatureResult ChangeUserPin(vexakey::KeyJobWindow& window, const std::string& reader,
                                      const std::string& old_pin, const std::string& new_pin,
                                      const std::string& confirm_pin) = 0;
  virtual FeatureResult EraseKeyToFactory(vexakey::KeyJobWindow& window, const std::string& reader) = 0;
  // WM_TOKEN_CHALLENGE: the answer to g_szChallenge into g_szResponse.
  virtual FeatureResult AnswerChallenge(vexakey::KeyJobWindow& window, const std::string& reader) = 0;
  // Page 5: checks the router address, user name and password and hands them to the
  // connect procedure in place of a key's profile.
  virtual FeatureResult SoftKeyLogin(vexakey::KeyJobWindow& window, const std::string& router_ip,
                                     const std::string& user, const std::string& password) = 0;
  virtual FeatureResult ConnectWorker() = 0;     // starts it
  virtual FeatureResult DisconnectWorker() = 0;  // starts it
  virtual FeatureResult OnVpnResult(std::intptr_t connected) = 0;
  virtual FeatureResult OnEchoTimer(int timer_id) = 0;
  // On the dialog's thread: `dialog` does the policy's requests at once.
  virtual FeatureResult ApplyIpsecPolicy(int mode, vexakey::WorkerRequestHandler& dialog) = 0;
  virtual FeatureResult UpdateTrayIcon(int operation) = 0;
  virtual FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) = 0;
  virtual FeatureResult KeepAutoConnectPin(const std::string& pin) = 0;
  virtual FeatureResult ForgetAutoConnectPin() = 0;
  // The PIN kept for auto connect into *pin; kFailure when none is kept.
  virtual FeatureResult StoredAutoConnectPin(std::string* pin) = 0;
  // The administrator edition's pages 1 and 2 and its requests 13 and 14.
  virtual FeatureResult AdminPages(std::string_view operation, std::intptr_t argument) = 0;
};

// Where a feature that is not available yet is reported (one line per call).
using FeatureLog = std::function<void(std::string_view line)>;

// Every operation answers kNotAvailable (GetAdapterList: AdapterState::kNotAvailable)
// and logs "<name>: not available yet". The log defaults to standard error.
class NotYetAvailableFeatures : public DialogFeatures {
 public:
  explicit NotYetAvailableFeatures(FeatureLog log = {});

  AdapterState GetAdapterList() override;
  FeatureResult LoginWithPin(vexakey::KeyJobWindow& window, const std::string& reader,
                             const std::string& pin) override;
  FeatureResult ChangeUserPin(vexakey::KeyJobWindow& window, const std::string& reader, const std::string& old_pin,
                              const std::string& new_pin, const std::string& confirm_pin) override;
  FeatureResult EraseKeyToFactory(vexakey::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult AnswerChallenge(vexakey::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult SoftKeyLogin(vexakey::KeyJobWindow& window, const std::string& router_ip, const std::string& user,
                             const std::string& password) override;
  FeatureResult ConnectWorker() override;
  FeatureResult DisconnectWorker() override;
  FeatureResult OnVpnResult(std::intptr_t connected) override;
  FeatureResult OnEchoTimer(int timer_id) override;
  FeatureResult ApplyIpsecPolicy(int mode, vexakey::WorkerRequestHandler& dialog) override;
  FeatureResult UpdateTrayIcon(int operation) override;
  FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) override;
  FeatureResult KeepAutoConnectPin(const std::string& pin) override;
  FeatureResult ForgetAutoConnectPin() override;
  FeatureResult StoredAutoConnectPin(std::string* pin) override;
  FeatureResult AdminPages(std::string_view operation, std::intptr_t argument) override;

 private:
  FeatureResult Report(std::string_view name) const;

  FeatureLog log_;
};

// The features that are in place: the network check, the IPsec policy, the key jobs and
// the soft-key login. The others are not available yet.
class ClientFeatures : public NotYetAvailableFeatures {
 public:
  // `adapters` must outlive the features; by default the system's.
  explicit ClientFeatures(FeatureLog log = {}, platform::AdapterTable* adapters = nullptr);

  AdapterState GetAdapterList() override;
  FeatureResult ApplyIpsecPolicy(int mode, vexakey::WorkerRequestHandler& dialog) override;
  FeatureResult LoginWithPin(vexakey::KeyJobWindow& window, const std::string& reader,
                             const std::string& pin) override;
  FeatureResult ChangeUserPin(vexakey::KeyJobWindow& window, const std::string& reader, const std::string& old_pin,
                              const std::string& new_pin, const std::string& confirm_pin) override;
  FeatureResult EraseKeyToFactory(vexakey::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult AnswerChallenge(vexakey::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult SoftKeyLogin(vexakey::KeyJobWindow& window, const std::string& router_ip, const std::string& user,
                             const std::string& password) override;

 private:
  platform::AdapterTable& adapters_;
};

// The message a user sees when an action needs a feature that is not available yet.
std::string NotAvailableText(std::string_view feature, int language);

}  // namespace client
