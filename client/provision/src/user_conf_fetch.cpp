/*
 * Fetches one group's configuration for a key. Login and host name are checked before any request;
 * then a loop builds the command, runs it through RunPrivilegePass and interprets the reply, going
 * round again for a port change or a version downgrade. `session` carries port and version between
 * rounds and is returned with each result. The reply file and its raw text are disposed of on the
 * way, and the access code goes on in the returned reply.
 */
#include "vexakey/provision/user_conf_fetch.h"

#include "vexakey/router/router_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"

namespace vexakey::provision {

namespace {

UserConfResult Failed(Outcome outcome, Message message, const RouterSession& session) {
  UserConfResult result;
  result.outcome = outcome;
  result.message = std::move(message);
  result.session = session;
  return result;
}

std::optional<router::GetwebCommand> UserConfCommand(const RouterLogin& login, const RouterSession& session,
                                                     std::string_view key_serial, const GroupPageValues& page) {
  const MacBindingValues& binding = page.mac_binding;
  // Unlike in MacBindingValues::Parameter, a count of any other text becomes -1 here and is not
  // mistaken for "0".
  const int bound = binding.count == "2" ? 2 : binding.count == "1" ? 1 : binding.count == "0" ? 0 : -1;
  const auto url = router::UserConfUrl({{login.user_name, login.password},
                                        {login.address, session.port},
                                        session.version,
                                        {bound, binding.mac1, binding.mac2},
                                        page.group_name,
                                        key_serial,
                                        page.host_name});
  if (!url) return std::nullopt;
  return router::ComposeGetwebCommand(router::WebRequest::kUserConf, *url);
}

// The reply text holds the access code: it is wiped, and its file deleted, once read.
router::UserConfReply TakeReply(router::WebRequestRunner& runner, router::RunResult& pass,
                                std::string_view retry_marker) {
  // Comes first so that it also happens when there is no reply; the text is already in `pass`.
  runner.DeleteFile(router::ReplyFileOf(router::WebRequest::kUserConf));
  router::UserConfReply reply;
  if (pass.reply) {
    reply = router::InterpretUserConfReply(*pass.reply, retry_marker);
    state::WipeText(*pass.reply);
  }
  return reply;
}

}  // namespace

UserConfResult FetchUserConf(const RouterLink& link, const RouterLogin& login, const RouterSession& start,
                             std::string_view key_serial, const GroupPageValues& page) {
  RouterSession session = start;
  if (auto refused = CheckRouterLogin(login)) return Failed(Outcome::kInputRefused, std::move(*refused), session);
  if (auto refused = CheckHostName(page.host_name)) return Failed(Outcome::kInputRefused, std::move(*refused), session);
  router::WebRequestRunner runner(link.launcher, link.work_folder);
  // Tells whether a downgrade was made, not which version is offered: a session may start with
  // version "1" while this is still "2".
  std::string retry_marker = "2";
  bool login_refused = false;
  for (;;) {
    const auto command = UserConfCommand(login, session, key_serial, page);
    if (!command) return Failed(Outcome::kInputRefused, Message::Of(router::kAccountDataFail), session);
    router::RunResult pass = RunPrivilegePass(runner, *command, session.port, link.notice);
    if (!pass.wait_succeeded) {
      // TakeReply is not reached on this path, so the file is deleted here.
      runner.DeleteFile(router::ReplyFileOf(router::WebRequest::kUserConf));
      login_refused = login_refused || pass.login_refused;
      // The opposite way from FetchGroupList, which goes from kFirstPort to kSecondPort. A session
      // that starts on kFirstPort has no other port to try.
      if (session.port == kSecondPort) {
        session.port = kFirstPort;
        continue;
      }
      if (login_refused) {
        return Failed(Outcome::kRouterRefused, Message::Of(texts::kRouterLoginRefused), session);
      }
      UserConfResult result;
      result.session = session;
      return result;  // what the wait found was a notice
    }
    // A reply missing or too short reads as kFailed.
    router::UserConfReply reply = TakeReply(runner, pass, retry_marker);
    // Set before the switch, so a downgrade asks again with the version the router just named.
    if (reply.version) session.version = *reply.version;
    switch (reply.outcome) {
      case router::PrivilegeReplyOutcome::kVersionDowngrade:
        // A second refusal then reads as kVersionFail, which ends the loop.
        retry_marker = "1";
        continue;
      case router::PrivilegeReplyOutcome::kVersionFail:
        return Failed(Outcome::kRouterRefused, Message::Of(router::kHttpsVersionFail), session);
      case router::PrivilegeReplyOutcome::kAccepted:
        break;
      // Takes kFailed and also kNoGroups, which belongs to the group list.
      default:
        return Failed(Outcome::kRouterRefused, Message::Of(router::kAccountDataFail), session);
    }
    UserConfResult result;
    result.outcome = Outcome::kDone;
    result.reply = std::move(reply);
    result.session = session;
    return result;
  }
}

}  // namespace vexakey::provision
