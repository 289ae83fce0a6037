/*
 * Runs one getweb command up to three times on one port and returns the first run whose wait
 * succeeded, else the last. Choosing another port is left to the callers, and so is checking for a
 * reply, which a successful wait does not promise.
 */
#include "vexakey/provision/privilege_pass.h"

#include "vexakey/platform/clock.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/texts/messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::provision {

namespace {

constexpr int kTries = 3;
// For each try: three that run out take 3 * 45 = 135 seconds.
constexpr int kWaitTimeoutS = 45;
constexpr int kBeforeFirstTryMs = 500;

// The wait leaves its English text in g_szProgressText on the last try.
void TellWhatTheWaitFound(std::string_view port, const NoticeSink& notice) {
  // Calling an empty std::function would throw.
  if (!notice) return;
  const std::string found = worker::g_szProgressText.Get();
  if (found == texts::kDriverMissing.en) {
    notice(Message::Of(texts::kDriverMissing));
  } else if (found == router::kHttpsConnectionFail.en && port == kSecondPort) {
    notice(Message::Of(router::kHttpsConnectionFail));
  }
}

}  // namespace

router::RunResult RunPrivilegePass(router::WebRequestRunner& runner, const router::GetwebCommand& command,
                                   std::string_view port, const NoticeSink& notice) {
  platform::Pause(kBeforeFirstTryMs);
  router::RunResult result;
  bool login_refused = false;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    result = runner.Run(command, {attempt, kTries, kWaitTimeoutS});
    if (result.wait_succeeded) return result;
    login_refused = login_refused || result.login_refused;
  }
  // The last result alone would lose a refusal on try 1 followed by two timeouts.
  result.login_refused = login_refused;
  if (!login_refused) TellWhatTheWaitFound(port, notice);
  return result;
}

}  // namespace vexakey::provision
