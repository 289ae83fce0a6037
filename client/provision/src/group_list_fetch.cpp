/*
 * Asks the router for the group list: it builds a URL, runs it through RunPrivilegePass and
 * interprets the reply. One session carries port and version through the loop; a pass without an
 * answer moves the port, a version refusal changes the version, and either goes round again. The
 * session is returned with the result, success or not, so FetchUserConf can start where this
 * ended.
 */
#include "vexakey/provision/group_list_fetch.h"

#include "vexakey/provision/provision_texts.h"
#include "vexakey/router/privilege_replies.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/texts/messages.h"

namespace vexakey::provision {

namespace {

GroupListResult Failed(Outcome outcome, const texts::Triple& text, const RouterSession& session) {
  GroupListResult result;
  result.outcome = outcome;
  result.message = Message::Of(text);
  result.session = session;
  return result;
}

std::optional<router::GetwebCommand> GroupListCommand(const RouterLogin& login, const RouterSession& session,
                                                      std::string_view key_serial) {
  const auto url = router::GroupListUrl(
      {{login.user_name, login.password}, {login.address, session.port}, session.version, key_serial});
  // No URL means a value it cannot carry; the caller then ends with kInputRefused and runs
  // nothing.
  if (!url) return std::nullopt;
  return router::ComposeGetwebCommand(router::WebRequest::kGroupList, *url);
}

}  // namespace

GroupListResult FetchGroupList(const RouterLink& link, const RouterLogin& login, std::string_view key_serial) {
  RouterSession session;
  if (auto refused = CheckRouterLogin(login)) {
    GroupListResult result;
    result.outcome = Outcome::kInputRefused;
    result.message = std::move(refused);
    return result;
  }
  router::WebRequestRunner runner(link.launcher, link.work_folder);
  std::string requested_version = session.version;
  bool login_refused = false;
  for (;;) {
    const auto command = GroupListCommand(login, session, key_serial);
    if (!command) return Failed(Outcome::kInputRefused, router::kAccountDataFail, session);
    const router::RunResult pass = RunPrivilegePass(runner, *command, session.port, link.notice);
    if (!pass.wait_succeeded) {
      // Gathered over both ports: a login refused on the first still decides the result when the
      // second gives no answer.
      login_refused = login_refused || pass.login_refused;
      if (session.port == kFirstPort) {
        session.port = kSecondPort;
        continue;
      }
      if (login_refused) return Failed(Outcome::kRouterRefused, texts::kRouterLoginRefused, session);
      GroupListResult result;
      result.session = session;
      return result;  // what the wait found was a notice
    }
    if (!pass.reply) return Failed(Outcome::kRouterRefused, router::kAccountDataFail, session);
    router::GroupListReply reply = router::InterpretGroupListReply(*pass.reply, requested_version);
    // Taken before the switch, so that failed results report the router's version too.
    if (reply.version) session.version = *reply.version;
    switch (reply.outcome) {
      case router::PrivilegeReplyOutcome::kVersionDowngrade:
        // The router named "1", so the next round asks with "1" and tells the interpreter so; a
        // second refusal then reads as kVersionFail, which ends the loop.
        requested_version = session.version;
        continue;
      case router::PrivilegeReplyOutcome::kVersionFail:
        return Failed(Outcome::kRouterRefused, router::kHttpsVersionFail, session);
      case router::PrivilegeReplyOutcome::kNoGroups:
        return Failed(Outcome::kRouterRefused, kNoGroupSetting, session);
      case router::PrivilegeReplyOutcome::kFailed:
        return Failed(Outcome::kRouterRefused, router::kAccountDataFail, session);
      case router::PrivilegeReplyOutcome::kAccepted:
        break;
    }
    GroupListResult result;
    // Done does not promise a group: the list may be empty.
    result.outcome = Outcome::kDone;
    result.groups = std::move(reply.groups);
    result.session = session;
    return result;
  }
}

}  // namespace vexakey::provision
