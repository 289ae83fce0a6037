// DialogFeatures for tests: every call is recorded by name (with its argument where it
// has one, never a PIN), and answers what the test scripted (success by default).
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "client/app/dialog_features.h"

namespace client_test {

using client::AdapterState;
using client::FeatureResult;

class ScriptedFeatures final : public client::DialogFeatures {
 public:
  AdapterState adapter = AdapterState::kPresent;
  std::map<std::string, FeatureResult> results;  // by name; absent: kSuccess
  std::vector<std::string> calls;

  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

  AdapterState GetAdapterList() override {
    calls.push_back("GetAdapterList");
    return adapter;
  }
  FeatureResult LoginWithPin(vexakey::KeyJobWindow&, const std::string& reader, const std::string& pin) override {
    last_pin_was_empty = pin.empty();
    return Answer("LoginWithPin " + reader);
  }
  FeatureResult ChangeUserPin(vexakey::KeyJobWindow&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override {
    return Answer("ChangeUserPin");
  }
  FeatureResult EraseKeyToFactory(vexakey::KeyJobWindow&, const std::string&) override {
    return Answer("EraseKeyToFactory");
  }
  FeatureResult AnswerChallenge(vexakey::KeyJobWindow&, const std::string&) override {
    return Answer("AnswerChallenge");
  }
  FeatureResult SoftKeyLogin(vexakey::KeyJobWindow&, const std::string&, const std::string&,
                             const std::string&) override {
    return Answer("SoftKeyLogin");
  }
  FeatureResult ConnectWorker() override { return Answer("ConnectWorker"); }
  FeatureResult DisconnectWorker() override { return Answer("DisconnectWorker"); }
  FeatureResult OnVpnResult(std::intptr_t connected) override {
    return Answer("OnVpnResult " + std::to_string(connected));
  }
  FeatureResult OnEchoTimer(int timer) override { return Answer("OnEchoTimer " + std::to_string(timer)); }
  FeatureResult ApplyIpsecPolicy(int mode) override { return Answer("ApplyIpsecPolicy " + std::to_string(mode)); }
  FeatureResult UpdateTrayIcon(int operation) override {
    return Answer("UpdateTrayIcon " + std::to_string(operation));
  }
  FeatureResult OnTrayNotify(std::intptr_t, std::intptr_t) override { return Answer("OnTrayNotify"); }
  FeatureResult KeepAutoConnectPin(const std::string&) override { return Answer("KeepAutoConnectPin"); }
  FeatureResult ForgetAutoConnectPin() override { return Answer("ForgetAutoConnectPin"); }
  FeatureResult StoredAutoConnectPin(std::string*) override { return Answer("StoredAutoConnectPin"); }
  FeatureResult AdminPages(std::string_view operation, std::intptr_t) override {
    return Answer("AdminPages " + std::string(operation));
  }

  bool last_pin_was_empty = true;

 private:
  FeatureResult Answer(const std::string& call) {
    calls.push_back(call);
    const auto name = call.substr(0, call.find(' '));
    const auto found = results.find(name);
    return found == results.end() ? FeatureResult::kSuccess : found->second;
  }
};

}  // namespace client_test
