// vexakey-provision: the administrator edition's provisioning from a terminal. It logs in
// to the router's privilege interface, lists its group accounts, fetches a group's user
// configuration and writes the account profile and access code to a key, running the
// same provisioning core as the administrator dialog.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "secret_input.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/secret_text.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/provision/group_list_fetch.h"
#include "vexakey/provision/key_export.h"
#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/provision_texts.h"
#include "vexakey/provision/user_conf_fetch.h"
#include "vexakey/provision_tool/provision_options.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/texts/messages.h"
#include "vexakey/work_folder/work_folder.h"
#include "UTAPI.h"

namespace {

using namespace vexakey::provision;
using vexakey::provision_tool::Command;
using vexakey::provision_tool::Options;

enum ExitCode : int {
  kExitDone = 0,
  kExitUsage = 2,
  kExitInput = 3,
  kExitNoAnswer = 4,
  kExitRouter = 5,
  kExitKey = 6,
  kExitTools = 7,
};

int g_language = 0;

void Tell(std::string_view text) {
  std::fprintf(stderr, "vexakey-provision: %.*s\n", static_cast<int>(text.size()), text.data());
}
void Tell(const Message& message) { Tell(message.In(g_language)); }

int ExitOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return kExitDone;
    case Outcome::kInputRefused:
      return kExitInput;
    case Outcome::kNoAnswer:
      return kExitNoAnswer;
    case Outcome::kRouterRefused:
      return kExitRouter;
    case Outcome::kKeyFailed:
      return kExitKey;
  }
  return kExitKey;
}

// Tells the step's message, or for a router that never answered (whose notices were
// told on the way) what that means here.
int Fail(Outcome outcome, const std::optional<Message>& message) {
  if (message) {
    Tell(*message);
  } else if (outcome == Outcome::kNoAnswer) {
    Tell("the router did not answer on port 443 or 10443");
  }
  return ExitOf(outcome);
}

// Whether the tools folder beside this program is there: getweb and its trust file are
// in it (getweb runs in the work folder, and the launcher finds it in the tools folder).
bool ToolsFolderPresent() {
  std::error_code error;
  const std::filesystem::path tools = vexakey::platform::ToolsFolder();
  return !tools.empty() && std::filesystem::is_directory(tools, error);
}

// Several runs may provision at once: each has a work folder of its own.
constexpr std::string_view kRunFolderPrefix = "vexakey-provision";

std::vector<std::string> Readers() {
  std::uint32_t length = 0;
  std::vector<std::string> readers;
  if (UT_ListReaders(nullptr, &length, nullptr) != UT_OK || length == 0) return readers;
  std::vector<char> names(length);
  if (UT_ListReaders(names.data(), &length, nullptr) != UT_OK) return readers;
  for (const char* p = names.data(); p < names.data() + length && *p; p += std::strlen(p) + 1) readers.emplace_back(p);
  return readers;
}

std::optional<std::string> FirstReaderWithKey() {
  for (const std::string& reader : Readers()) {
    std::uint32_t state = 0;
    if (UT_GetDevState(reader.c_str(), &state) == UT_OK && state == UT_DEV_STATE_PRESENT) return reader;
  }
  return std::nullopt;
}

bool ReadSecret(const std::optional<int>& fd, const char* prompt, const char* what, vexakey::key::SecretText& secret) {
  const bool read = fd ? vexakey::provision_tool::ReadSecretLine(*fd, secret)
                       : vexakey::provision_tool::AskSecretOnTerminal(prompt, secret);
  if (!read) {
    Tell(fd ? std::string("could not read the ") + what + " from descriptor " + std::to_string(*fd)
            : std::string("the ") + what + " is read from the terminal: run in one or give a descriptor");
  }
  return read;
}

// The group page's values from the command line; a refused one is told.
std::optional<GroupPageValues> PageValues(const Options& options) {
  GroupPageValues page;
  page.group_name = options.group;
  page.host_name = options.host_name;
  if (auto refused = CheckHostName(page.host_name)) {
    Tell(*refused);
    return std::nullopt;
  }
  const auto mac1 = options.mac1 ? ParseMacAddress(*options.mac1) : MacAddress{};
  const auto mac2 = options.mac2 ? ParseMacAddress(*options.mac2) : MacAddress{};
  if (!mac1 || !mac2) {
    Tell(Message::Of(kMacOutOfRange));
    return std::nullopt;
  }
  page.mac_binding = CollectMacBinding(options.mac1 || options.mac2, *mac1, *mac2);
  const auto port = ParseSslPort(options.port);
  if (!port) {
    Tell("--port takes 443 or 10443");
    return std::nullopt;
  }
  page.ssl_port = *port;
  const auto wins = ParseWinsAddress(options.wins);
  if (!wins) {
    Tell(Message::Of(kIpOutOfRange));
    return std::nullopt;
  }
  page.wins_server = *wins;
  return page;
}

// What both commands do first: the login, the tools and work folders, the key's serial
// and the group list.
struct Session {
  RouterLogin login;
  std::unique_ptr<vexakey::work_folder::RunFolder> work;
  std::string reader;
  std::string serial;
  GroupListResult groups;

  RouterLink Link() const {
    return {vexakey::platform::SystemLauncher(), work->prepared().folder, [](const Message& m) { Tell(m); }};
  }
};

int OpenSession(const Options& options, const vexakey::key::SecretText& password, Session& session) {
  session.login.address = options.router;
  session.login.user_name = options.user;
  session.login.password = password.str();
  if (auto refused = CheckRouterLogin(session.login)) {
    Tell(*refused);
    return kExitInput;
  }
  if (!ToolsFolderPresent()) {
    Tell(Message::Of(vexakey::texts::kCantOpenTools));
    return kExitTools;
  }
  session.work = std::make_unique<vexakey::work_folder::RunFolder>(kRunFolderPrefix);
  if (!session.work->prepared().ready()) {
    Tell(session.work->prepared().Problem());
    return kExitTools;
  }
  const auto reader = options.reader ? options.reader : FirstReaderWithKey();
  if (!reader) {
    Tell(Message::Of(vexakey::texts::kFindKeyFail));
    return kExitKey;
  }
  session.reader = *reader;
  const KeySerialResult serial = ReadSerialOfKey(session.reader);
  if (serial.outcome != Outcome::kDone) return Fail(serial.outcome, serial.message);
  session.serial = serial.serial;
  session.groups = FetchGroupList(session.Link(), session.login, session.serial);
  if (session.groups.outcome != Outcome::kDone) return Fail(session.groups.outcome, session.groups.message);
  return kExitDone;
}

int ListGroups(const Options& options) {
  vexakey::key::SecretText password;
  if (!ReadSecret(options.password_fd, "Router password: ", "router password", password)) return kExitInput;
  Session session;
  if (const int failed = OpenSession(options, password, session)) return failed;
  for (const std::string& group : session.groups.groups) std::printf("%s\n", group.c_str());
  return kExitDone;
}

bool Listed(const std::vector<std::string>& groups, const std::string& group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

int ProvisionKey(const Options& options) {
  const auto page = PageValues(options);
  if (!page) return kExitInput;
  // The PIN is asked for after the password, so one descriptor may carry both.
  vexakey::key::SecretText password;
  vexakey::key::SecretText pin;
  if (!ReadSecret(options.password_fd, "Router password: ", "router password", password)) return kExitInput;
  if (!ReadSecret(options.pin_fd, "New user PIN of the key: ", "PIN", pin)) return kExitInput;
  if (pin.empty()) {
    Tell(Message::Of(vexakey::texts::kInputPin));
    return kExitInput;
  }
  vexakey::key::LoadDefaultPin();
  Session session;
  if (const int failed = OpenSession(options, password, session)) return failed;
  if (!Listed(session.groups.groups, page->group_name)) {
    Tell("the router has no group account \"" + page->group_name + "\"; it has:");
    for (const std::string& group : session.groups.groups) Tell("  " + group);
    return kExitRouter;
  }
  const UserConfResult conf =
      FetchUserConf(session.Link(), session.login, session.groups.session, session.serial, *page);
  if (conf.outcome != Outcome::kDone) return Fail(conf.outcome, conf.message);
  vexakey::profile::AccountProfile profile = vexakey::provision::ProvisionedProfile(session.login, conf.reply, *page);
  const KeyWriteResult written = WriteProfileToKey(session.reader, profile, conf.reply.access_code, pin.str());
  vexakey::state::WipeText(profile.password);
  if (written.outcome != Outcome::kDone) return Fail(written.outcome, written.message);
  const Message question = Message::Of(kExportDone);
  const std::string_view done = question.In(g_language);
  std::printf("%s\n", std::string(done.substr(0, done.find('\r'))).c_str());
  std::printf("key %s in \"%s\": group %s, host name %s\n", session.serial.c_str(), session.reader.c_str(),
              conf.reply.group_name.c_str(), page->host_name.c_str());
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  const vexakey::provision_tool::ParsedOptions parsed = vexakey::provision_tool::ParseOptions({argv + 1, argv + argc});
  if (!parsed.options) {
    Tell(parsed.error);
    Tell("see vexakey-provision --help");
    return kExitUsage;
  }
  const Options& options = *parsed.options;
  g_language = options.language;
  vexakey::state::g_nLanguage = options.language;
  switch (options.command) {
    case Command::kHelp:
      std::fputs(vexakey::provision_tool::HelpText(), stdout);
      return kExitDone;
    case Command::kGroups:
      return ListGroups(options);
    case Command::kKey:
      return ProvisionKey(options);
  }
  return kExitUsage;
}
