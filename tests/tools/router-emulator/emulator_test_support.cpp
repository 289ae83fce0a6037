#include "emulator_test_support.h"

#include <fstream>
#include <memory>
#include <vector>

namespace vexakey::router_emulator::testing {

Config TestConfig() {
  Config config;
  std::string error;
  const std::string text = std::string("admin ") + kAdminUser + " " + kAdminPassword + "\n" + "account " +
                           kAccountUser + " " + kAccountPassword + "\n" +
                           "group Sales\n"
                           "group Service\n" +
                           "key " + kSerial + " " + kAccessCode + " Sales\n" + "psk " + kPsk + "\n";
  // The error text is dropped here: if the parser refuses the text, the caller gets a default
  // Config and no test failure at this point.
  if (!ParseConfig(text, config, error)) return {};
  FinishConfig(config, "127.0.0.5", "127.0.0.6", "CERTTEXT");
  return config;
}

std::optional<Credentials> Login(std::string_view user, std::string_view password) {
  return Credentials{std::string(user), SecretText(password)};
}

std::optional<Credentials> AdminLogin() { return Login(kAdminUser, kAdminPassword); }

Outcome Send(Emulator& emulator, Service service, std::string_view path_and_query,
             const std::optional<Credentials>& login) {
  const std::size_t question = path_and_query.find('?');
  Request request;
  request.service = service;
  request.path = path_and_query.substr(0, question);
  // "/a?b=1" gives path "/a" and query "b=1". Without "?", substr(0, npos) has already taken the
  // whole text as the path, and the query keeps its default.
  if (question != std::string_view::npos) request.query = path_and_query.substr(question + 1);
  request.login = login;
  return emulator.Handle(request);
}

Outcome KeyRequest(Emulator& emulator, std::string_view path_and_query, const std::optional<Credentials>& login) {
  return Send(emulator, Service::kKeyInterface, path_and_query, login);
}

std::string FieldOf(std::string_view reply, std::string_view key) {
  const std::string needle = std::string(key) + "=";
  std::size_t at = reply.find(needle);
  // A key must start the reply or follow "&", so that "status=" is not found in "xstatus=".
  while (at != std::string_view::npos && at != 0 && reply[at - 1] != '&') at = reply.find(needle, at + 1);
  // The marker lets a comparison tell an absent field from one present with an empty value.
  if (at == std::string_view::npos) return "<missing>";
  const std::string_view value = reply.substr(at + needle.size());
  return std::string(value.substr(0, value.find_first_of("&\r\n")));
}

std::string StartQuery(std::string_view serial, std::string_view group, std::string_view version) {
  return "/usbStartConnection.htm?version=" + std::string(version) + "&grpname=" + std::string(group) +
         "&usbsn=" + std::string(serial) + "&os=other";
}

std::string ResponseQuery(std::string_view response, std::string_view serial, std::string_view group) {
  return "/usbResponse.htm?grpname=" + std::string(group) + "&usbsn=" + std::string(serial) +
         "&response=" + std::string(response) + "&hostip=192.168.0.10";
}

std::string ReadmeConfigExample() {
  std::ifstream in(VEXAKEY_EMULATOR_README);
  std::string line, block;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) {
      if (!block.empty()) break;
      in_section = line == "## Configuration";
    } else if (in_section && line.starts_with("    ")) {
      // Blank lines inside the block match no branch, so they neither end it nor appear in the
      // result.
      block += line.substr(4) + "\n";
    } else if (!block.empty() && !line.empty()) {
      break;  // the first text after the block
    }
  }
  return block;
}

Outcome Connect(Emulator& emulator, std::string_view access_code, std::string_view serial, std::string_view group) {
  const Outcome start = KeyRequest(emulator, StartQuery(serial, group));
  // If the start reply has no challenge, the text "<missing>" is what gets answered.
  const std::string challenge = FieldOf(start.reply, "challenge");
  return KeyRequest(emulator, ResponseQuery(IndependentAnswer(access_code, challenge), serial, group));
}

}  // namespace router_emulator::testing