// DialogFeatures for tests: every call is recorded by name (with its argument where it
// has one, never a PIN), and answers what the test scripted (success by default). With
// key_jobs set, the key jobs and the soft-key login are passed on to it instead, and
// with host_network set the network check.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vexakey/app/dialog_features.h"

namespace client_test {

using vexakey::app::AdapterState;
using vexakey::app::FeatureResult;

// One object stands in for the five feature interfaces a dialog is built from, so a test can
// script and inspect them in one place. Calls that return a FeatureResult go through Answer, which
// logs the call and looks up the scripted result; the others log or answer by themselves. The
// delegates, when set, receive the call after it is logged, and their result replaces the scripted
// one. The object keeps plain pointers to the tray host and the delegates and owns none of them.
class ScriptedFeatures final : public vexakey::app::KeyJobFeatures,
                               public vexakey::app::HostNetworkFeatures,
                               public vexakey::app::ConnectionFeatures,
                               public vexakey::app::TrayFeatures,
                               public vexakey::app::AdminFeatures {
 public:
  // Every part of the dialog answered by this one script.
  vexakey::app::DialogFeatures Parts() { return vexakey::app::DialogFeatures{this, this, this, this, this}; }

  // Returned by GetAdapterList while host_network is null.
  AdapterState adapter = AdapterState::kPresent;
  bool tray_exists = true;
  vexakey::app::TrayHost* tray_host = nullptr;  // the dialog, as the tray sees it
  // Keyed by the bare method name without its argument: an entry "LoginWithPin" covers every
  // reader, while one for "ApplyIpsecPolicy 2" would never match.
  std::map<std::string, FeatureResult> results;  // by name; absent: kSuccess
  // In call order, arguments included, with repeated calls kept.
  std::vector<std::string> calls;

  // Compares the whole entry, so a call logged with an argument must be asked for with it:
  // "UpdateTrayIcon 2", not "UpdateTrayIcon".
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

  // Logs by itself because Answer yields a FeatureResult; an entry in results has no effect here.
  AdapterState GetAdapterList() override {
    calls.push_back("GetAdapterList");
    return host_network ? host_network->GetAdapterList() : adapter;
  }
  // Keeps two facts about the arguments for tests to check: whether the PIN was empty and whether
  // the last-try warning was requested. Both are set before the delegate runs.
  FeatureResult LoginWithPin(vexakey::key::KeyJobWindow& window, const std::string& reader, const std::string& pin,
                             vexakey::key::RefusalWarning warning) override {
    last_pin_was_empty = pin.empty();
    last_login_warned = warning == vexakey::key::RefusalWarning::kLastTry;
    // Answer runs even when a delegate is set, so the call is logged either way; its result is
    // then dropped.
    const FeatureResult scripted = Answer("LoginWithPin " + reader);
    return key_jobs ? key_jobs->LoginWithPin(window, reader, pin, warning) : scripted;
  }
  FeatureResult ChangeUserPin(vexakey::key::KeyJobWindow& window, const std::string& reader, const std::string& old_pin,
                              const std::string& new_pin, const std::string& confirm) override {
    const FeatureResult scripted = Answer("ChangeUserPin");
    return key_jobs ? key_jobs->ChangeUserPin(window, reader, old_pin, new_pin, confirm) : scripted;
  }
  FeatureResult EraseKeyToFactory(vexakey::key::KeyJobWindow& window, const std::string& reader) override {
    const FeatureResult scripted = Answer("EraseKeyToFactory");
    return key_jobs ? key_jobs->EraseKeyToFactory(window, reader) : scripted;
  }
  FeatureResult AnswerChallenge(vexakey::key::KeyJobWindow& window, const std::string& reader) override {
    const FeatureResult scripted = Answer("AnswerChallenge");
    return key_jobs ? key_jobs->AnswerChallenge(window, reader) : scripted;
  }
  FeatureResult SoftKeyLogin(vexakey::key::KeyJobWindow& window, const std::string& router_ip, const std::string& user,
                             const std::string& password) override {
    const FeatureResult scripted = Answer("SoftKeyLogin");
    return key_jobs ? key_jobs->SoftKeyLogin(window, router_ip, user, password) : scripted;
  }
  FeatureResult ConnectWorker(vexakey::app::ConnectionWindow&) override { return Answer("ConnectWorker"); }
  FeatureResult DisconnectWorker(vexakey::app::ConnectionWindow&) override { return Answer("DisconnectWorker"); }
  FeatureResult CancelConnect(vexakey::app::ConnectionWindow&) override { return Answer("CancelConnect"); }
  // Done at once, unless a test holds it back to finish it itself.
  FeatureResult DisconnectBeforeEnd(vexakey::app::ConnectionWindow&, std::function<void()> finished) override {
    // Logged before finished runs, so whatever finished triggers comes later in calls. The
    // scripted result does not decide whether finished is called.
    const FeatureResult result = Answer("DisconnectBeforeEnd");
    if (hold_disconnect_before_end) {
      // The test must call this itself to let the end go on; a second held call replaces the
      // first.
      held_disconnect_end = std::move(finished);
    } else {
      // Runs inside this call, so the caller's continuation is over before it gets the result.
      finished();
    }
    return result;
  }
  FeatureResult OnVpnResult(vexakey::app::ConnectionWindow&, std::intptr_t connected) override {
    return Answer("OnVpnResult " + std::to_string(connected));
  }
  FeatureResult OnEchoTimer(vexakey::app::ConnectionWindow&, int timer) override {
    return Answer("OnEchoTimer " + std::to_string(timer));
  }
  void EchoTimersStopped() override { calls.push_back("EchoTimersStopped"); }
  // The handler is ignored, so no worker request is ever reported through it.
  FeatureResult ApplyIpsecPolicy(int mode, vexakey::worker::WorkerRequestHandler&) override {
    return Answer("ApplyIpsecPolicy " + std::to_string(mode));
  }
  void AttachHost(vexakey::app::TrayHost& host) override {
    calls.push_back("AttachHost");
    tray_host = &host;
  }
  // Not logged, unlike its neighbours: asking leaves no trace in calls.
  bool TrayExists() override { return tray_exists; }
  FeatureResult UpdateTrayIcon(int operation) override {
    return Answer("UpdateTrayIcon " + std::to_string(operation));
  }
  FeatureResult OnTrayNotify(std::intptr_t, std::intptr_t) override { return Answer("OnTrayNotify"); }
  FeatureResult KeepAutoConnectPin(const std::string&) override { return Answer("KeepAutoConnectPin"); }
  FeatureResult ForgetAutoConnectPin() override { return Answer("ForgetAutoConnectPin"); }
  // The output string is left untouched, even when the answer is kSuccess.
  FeatureResult StoredAutoConnectPin(std::string*) override { return Answer("StoredAutoConnectPin"); }
  vexakey::admin::AdminSession& Session() override { return admin_session; }
  FeatureResult StartGroupListWorker(QObject*) override { return Answer("StartGroupListWorker"); }
  FeatureResult StartUserConfWorker(QObject*) override { return Answer("StartUserConfWorker"); }

  vexakey::admin::AdminSession admin_session;
  bool hold_disconnect_before_end = false;
  std::function<void()> held_disconnect_end;
  // Also true before the first login, so check Called as well before relying on it.
  bool last_pin_was_empty = true;
  bool last_login_warned = false;  // the dialog asked for the last-try warning
  vexakey::app::KeyJobFeatures* key_jobs = nullptr;
  vexakey::app::HostNetworkFeatures* host_network = nullptr;

 private:
  // Logs the full call, then looks up the part before the first space: "OnEchoTimer 3" is logged
  // whole and looked up as "OnEchoTimer". Without a space, find returns npos and substr keeps the
  // whole string.
  FeatureResult Answer(const std::string& call) {
    calls.push_back(call);
    const auto name = call.substr(0, call.find(' '));
    const auto found = results.find(name);
    return found == results.end() ? FeatureResult::kSuccess : found->second;
  }
};

}  // namespace client_test
