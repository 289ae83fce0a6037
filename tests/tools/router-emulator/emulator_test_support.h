// What the emulator tests share: a configured router, requests built as the client
// builds them, reply fields looked up, and the key's answer computed independently of
// the emulator with OpenSSL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "challenge_answer.h"
#include "vexakey/router_emulator/emulator.h"

namespace vexakey::router_emulator::testing {

inline constexpr char kSerial[] = "0011223344556677";
// From tests/vectors/des-answers.json: 16 characters, so the whole text is the DES key.
inline constexpr char kAccessCode[] = "Xk3v9QpL2mN8rT5w";
inline constexpr char kAdminUser[] = "admin";
inline constexpr char kAdminPassword[] = "Adm1nPass";
inline constexpr char kAccountUser[] = "alice";
inline constexpr char kAccountPassword[] = "Al1cePass";
inline constexpr char kPsk[] = "TunnelPsk42";

// Two groups, one prepared key in group Sales, the administrator and one more account.
Config TestConfig();

std::optional<Credentials> Login(std::string_view user, std::string_view password);
std::optional<Credentials> AdminLogin();

// One request as the client sends it.
Outcome Send(Emulator& emulator, Service service, std::string_view path_and_query,
             const std::optional<Credentials>& login = AdminLogin());
Outcome KeyRequest(Emulator& emulator, std::string_view path_and_query,
                   const std::optional<Credentials>& login = AdminLogin());

// A reply field: up to "&", or to the line end for the last one.
std::string FieldOf(std::string_view reply, std::string_view key);

// The key's answer, computed with OpenSSL directly.
using test_support::IndependentAnswer;

std::string StartQuery(std::string_view serial = kSerial, std::string_view group = "Sales",
                       std::string_view version = "2");
std::string ResponseQuery(std::string_view response, std::string_view serial = kSerial,
                          std::string_view group = "Sales");

// The example configuration of the emulator's README: the indented block under
// "## Configuration", without its indent; empty when the README has none.
std::string ReadmeConfigExample();

// Start and response with the right answer; the response's outcome.
Outcome Connect(Emulator& emulator, std::string_view access_code = kAccessCode, std::string_view serial = kSerial,
                std::string_view group = "Sales");

}  // namespace router_emulator::testing