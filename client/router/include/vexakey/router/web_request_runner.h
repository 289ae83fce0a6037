// Running getweb: every request to the router is one run of it. The client starts it
// hidden with a log file and a reply file, hands it the URL on a descriptor, polls the
// log until it shows the reply saved or a time budget runs out, and reads the reply file
// whole.
//
// File names are relative to a working directory: the current directory by default,
// which the dialog makes the user's work folder at login. The log is "getweb.log"; getweb
// writes the line "`<reply file>' saved" into it once the reply is saved, and then ends
// with status 0. A reply counts as saved only when both are true: a line in the log alone
// is no proof, whoever may have written it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vexakey/platform/launcher.h"
#include "vexakey/router/getweb_stop.h"
#include "vexakey/router/router_requests.h"

class QObject;

namespace vexakey::router {

inline constexpr std::string_view kGetwebLog = "getweb.log";

// A reply larger than this is not read: a router cannot make the client hold more.
inline constexpr std::size_t kMaxReplySize = 64 * 1024;
// Only this much of the log is searched for the saved line.
inline constexpr std::size_t kMaxLogSize = 1024 * 1024;

// The wait request record of the threaded wait, filled by the echo monitor before it
// starts the waiting thread. The thread copies everything but the result when it
// starts, and writes only the result. Each echo fills a record of its own; the dialog
// reads the outcome from the process-wide one.
struct WaitRequest {
  std::string reply_file;            // at most 31 characters
  std::int32_t attempt = 0;
  std::int32_t last_attempt = 0;
  std::int32_t timeout_s = 0;
  std::int32_t language = 0;         // language of the failure texts
  std::atomic<std::int32_t> result{0};  // 0 until the thread ends, then 1 done or 0 failed
  QObject* dialog = nullptr;         // the main dialog
  std::filesystem::path directory;   // where the log and reply live; empty: current
  std::shared_ptr<platform::StartedProgram> getweb;  // the run waited for; null: none started

  // Empties the record: every field back to its initial value.
  void Clear();
  // Sets the reply file name, cut to 31 characters.
  void SetReplyFile(std::string_view name);

  // The process-wide record tells the dialog the outcome of the newest echo only: an
  // echo the monitor gave up on may still be waiting when the next one starts, and its
  // late outcome must not count for the new one. Begin() starts a new echo (result back
  // to 0) and returns its number; Publish() stores an outcome if that echo is still the
  // newest.
  std::uint64_t Begin();
  void Publish(std::uint64_t echo, std::int32_t outcome);

 private:
  std::mutex echo_mutex_;
  std::uint64_t newest_echo_ = 0;
};

// The process-wide record of the echo monitor, owned by the dialog.
extern WaitRequest g_EchoWait;

// Polls the log at most 10 times, pausing a tenth of the time-out between polls, until it
// holds the saved line for `reply_file` and `getweb`, the run that writes it, has ended
// with status 0: returns 1 then, else 0. getweb ends right after it writes the line, so a
// poll that finds the line gives it up to a tenth of the time-out to do so; a line with
// getweb still running after that, ended otherwise or never started (null) does not
// count, and the polls go on as if the log did not show it. A pause ends as soon as
// getweb has ended, and a getweb that has ended without the reply saved ends the wait at
// once, as the tenth poll would: nothing will write the line any more. (A getweb never
// started is polled all ten times.) Empties g_szMsgBoxText and g_szProgressText first;
// only when attempt >= last_attempt does a failure leave a text in them (localized and
// English): "The necessary driver or file didn't exist." without a log, "Connection fail
// from program to router with HTTPS." with a log that never showed the reply saved.
// Texts in the language g_nLanguage.
int WaitForGetweb(std::string_view reply_file, int attempt, int last_attempt, int timeout_s,
                  const std::filesystem::path& directory, platform::StartedProgram* getweb);

// Thread entry of the echo monitor's wait, with the same polling (the getweb run is the
// record's), ended at once as well by a getweb that has ended. It differs in three
// points: the language comes from the record; a log that never showed the reply saved on
// the last attempt gives the driver message too; and before the last attempt the tenth
// poll (or the end of getweb) ends the thread with result 1 whatever the log said (the
// echo monitor then judges the reply itself). Stores the result in the record and
// returns it.
int WaitForGetwebThread(WaitRequest* request);

// A whole reply file: nothing when it cannot be read, is shorter than 5 bytes or larger
// than kMaxReplySize. The file is left in place.
std::optional<std::string> ReadReplyFile(const std::filesystem::path& directory, std::string_view reply_file);

// How one request ended.
struct RunResult {
  bool wait_succeeded = false;      // the log showed the reply saved and getweb ended with status 0
  std::optional<std::string> reply; // the reply text when it was saved and is usable
  bool certificate_refused = false; // the wait failed and getweb's log says it refused the router's certificate
  bool login_refused = false;       // the wait failed and getweb ended with its status for HTTP 401: the
                                    // router refused the user name or password
};

// The caller's try: its number, the number of its last try and the wait's time-out.
struct WaitPlan {
  int attempt = 1;
  int last_attempt = 1;
  int timeout_s = 0;
};

// What a getweb run finds on its descriptor kGetwebUrlDescriptor: the URL and a line end.
platform::DescriptorInput GetwebInput(const GetwebCommand& command);

// Starts getweb runs in one working directory through a launcher, each watched, with
// its URL on its descriptor (GetwebInput), never in its command line.
//
// A key's profile may carry its router's certificate; the runner then pins every getweb
// run to it, through getweb's environment (getweb/router_certificate.h), so getweb takes
// that certificate and no other from the router. The command lines stay as they are.
class WebRequestRunner {
 public:
  explicit WebRequestRunner(platform::Launcher& launcher, std::filesystem::path directory = {});

  // The certificate text later runs are pinned to; empty (the start): none, and getweb
  // checks the router's certificate as it always does. Every run states the value, the
  // empty one too, so a value in the client's own environment never pins a run.
  void PinRouterCertificate(std::string certificate_text) { router_certificate_ = std::move(certificate_text); }

  // Later runs obey `stop`, which must outlive the runner: once it is stopped Run starts
  // nothing and returns a failed wait at once, and the run being waited for is ended.
  void ObeyStop(GetwebStop& stop) { stop_ = &stop; }

  // One request, in this order: start the command hidden without waiting for it, pause
  // 1000 ms (ended early by getweb's end), wait for the reply (WaitForGetweb), end getweb
  // when the wait failed (so the request cannot reach the router later), delete the log,
  // read the reply when the wait succeeded. Deleting the reply file is the caller's choice.
  RunResult Run(const GetwebCommand& command, const WaitPlan& plan);

  // The first two steps of Run: getweb started for `command`, then the pause of 1000 ms,
  // which ends early when getweb has ended. The run, for the wait; null when getweb
  // could not be started, or the stop obeyed came first. The stop learns of the run
  // before the pause.
  std::shared_ptr<platform::StartedProgram> StartAndGiveTime(const GetwebCommand& command);

  // The stolen-key report: started and not waited for; the log is deleted at once and
  // the reply file neither read nor deleted.
  void StartUnwaited(const GetwebCommand& command);

  // Deletes a file of the working directory; false when it was not there.
  bool DeleteFile(std::string_view name) const;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::unique_ptr<platform::StartedProgram> StartWatched(const GetwebCommand& command);

  platform::Launcher& launcher_;
  std::filesystem::path directory_;
  std::string router_certificate_;
  GetwebStop* stop_ = nullptr;
};

}  // namespace vexakey::router
