#include "run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "document_file.h"
#include "fetch.h"
#include "log_file.h"
#include "options.h"
#include "pin.h"
#include "status_text.h"
#include "stop_signal.h"
#include "trust.h"
#include "vexakey/getweb/url_input.h"
#include "vexakey/getweb/url_parts.h"
#include "vexakey/platform/clock.h"

namespace vexakey::getweb {

namespace {

constexpr int kPauseBetweenTriesMs = 1000;

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

ExitStatus Refuse(LogFile& log, ExitStatus status, const std::string& message) {
  log.Line("getweb: " + message);
  return status;
}

ExitStatus UsageError(LogFile& log, const std::string& message) {
  std::fprintf(stderr, "getweb: %s\n%s", message.c_str(), kUsage);
  return Refuse(log, ExitStatus::kUsage, message);
}

// The URL carries the password (in the authority, and in the query of some requests),
// so it stands in /proc/<pid>/cmdline from the start of the program until here;
// overwriting it in place ends that.
void HidePasswordInArguments(char* url_argument, const std::string& password) {
  if (password.empty()) return;
  const char* secret = password.c_str();
  for (char* at = std::strstr(url_argument, secret); at; at = std::strstr(at + password.size(), secret)) {
    std::fill_n(at, password.size(), '*');
  }
}

std::string HostAndPort(const UrlParts& parts) {
  const std::string_view default_port = parts.scheme == "https" ? "443" : "80";
  return parts.host + ":" + (parts.port.empty() ? std::string(default_port) : parts.port);
}

// The address as it goes into the log: no credentials, and the password masked even
// where the query carries it, before percent-encoding could disguise it.
std::string AddressForLog(const LogFile& log, const UrlParts& parts) {
  UrlParts shown = parts;
  shown.target = MaskSecret(parts.target, parts.password);
  return log.outside()(AddressWithoutCredentials(shown));
}

void LogTry(LogFile& log, const UrlParts& parts, int attempt, int tries, const FetchResult& result,
            const Verdict& verdict) {
  log.Line("Connecting to " + log.outside()(HostAndPort(parts)) + " (try " + std::to_string(attempt) + " of " +
           std::to_string(tries) + ")...");
  if (result.http_status > 0) {
    log.Line("HTTP request sent, awaiting response... " + StatusText(result.http_status));
  }
  if (verdict.reason.empty()) {
    log.Line("Length: " + std::to_string(result.body_bytes));
  } else {
    log.Line("ERROR: " + verdict.reason);
  }
}

FetchRequest MakeFetchRequest(const Options& options, const UrlParts& parts) {
  FetchRequest fetch;
  fetch.address = AddressWithoutCredentials(parts);
  fetch.has_credentials = parts.has_credentials;
  fetch.user = parts.user;
  fetch.password = parts.password;
  fetch.timeout_seconds = options.timeout_seconds;
  return fetch;
}

// The pin from the environment, else the certificates of the trust file, for https. The
// pin's value is checked whatever the scheme, so a wrong one never goes unnoticed; an
// http request (through the tunnel) has no certificate to compare it with. False when
// the pin's value or the trust file is unusable.
bool PrepareVerification(LogFile& log, const UrlParts& parts, FetchRequest& fetch, CertificatePin& pin,
                         ExtraTrust& trust) {
  std::string error;
  if (!pin.LoadFromEnvironment(error)) {
    log.Line("getweb: " + error);
    return false;
  }
  if (parts.scheme != "https") return true;
  if (pin.active()) {
    fetch.pin = &pin;
    return true;
  }
  if (!trust.Load(TrustFileBesideProgram(), error)) {
    log.Line("getweb: " + error);
    return false;
  }
  fetch.extra_trust = &trust;
  return true;
}

void ComplainAboutLog(const std::string& path, int error) {
  if (error == ELOOP) {
    std::fprintf(stderr, "getweb: will not write the log file %s: it is a symbolic link\n", path.c_str());
  } else {
    std::fprintf(stderr, "getweb: cannot write the log file %s: %s\n", path.c_str(), std::strerror(error));
  }
}

ExitStatus Fetch(LogFile& log, const Options& options, const UrlParts& parts, const FetchRequest& fetch,
                 DocumentFile& document) {
  std::string error;
  Verdict verdict;
  for (int attempt = 1; attempt <= options.tries; ++attempt) {
    if (attempt > 1) {
      log.Line("Retrying.");
      platform::Pause(kPauseBetweenTriesMs);
    }
    if (StopSignal() != 0) break;
    log.Line("--" + Now() + "--  " + AddressForLog(log, parts));
    if (!document.Begin(error)) return Refuse(log, ExitStatus::kFile, error);
    FetchResult result = FetchOnce(fetch, document);
    result.stopped = result.stopped || StopSignal() != 0;  // also when it came after the last byte
    verdict = Judge(result);
    LogTry(log, parts, attempt, options.tries, result, verdict);
    if (verdict.reason.empty()) {
      if (!document.Commit(error)) return Refuse(log, ExitStatus::kFile, error);
      log.Line(Now() + " - `" + options.document_file + "' saved [" + std::to_string(result.body_bytes) + "]");
      return ExitStatus::kSaved;
    }
    document.Discard();
    if (!verdict.retry) return verdict.status;
  }
  if (StopSignal() != 0) return Refuse(log, ExitStatus::kStopped, "stopped by a signal; nothing saved");
  log.Line("Giving up after " + std::to_string(options.tries) + (options.tries == 1 ? " try." : " tries."));
  return verdict.status;
}

}  // namespace

ExitStatus Run(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(argc, argv);
  const Options& options = parsed.options;
  LogFile log;
  if (!options.log_file.empty() && !log.Open(options.log_file)) {
    ComplainAboutLog(options.log_file, errno);
    return parsed.error.empty() ? ExitStatus::kFile : ExitStatus::kUsage;
  }
  // Before anything can fail: a reply left from an earlier run must not pass for the
  // answer to this one.
  DocumentFile document(options.document_file);
  std::string error;
  if (!options.document_file.empty() && !document.RemoveOld(error)) return Refuse(log, ExitStatus::kFile, error);
  if (!parsed.error.empty()) return UsageError(log, parsed.error);

  std::string url = options.url;
  if (options.url_descriptor >= 0) {
    UrlInput input = ReadUrlFromDescriptor(options.url_descriptor, [] { return StopSignal() != 0; });
    if (StopSignal() != 0) return Refuse(log, ExitStatus::kStopped, "stopped by a signal; nothing saved");
    if (!input.url) return UsageError(log, input.error);
    url = std::move(*input.url);
  }
  const std::optional<UrlParts> parts = ParseUrl(url);
  if (!parts) return UsageError(log, "the URL is not of the form http[s]://[user:password@]host[:port][/path]");
  if (options.url_index != 0) HidePasswordInArguments(argv[options.url_index], parts->password);
  log.SetSecrets({parts->password, EncodeUnsafeBytes(parts->password)});

  FetchRequest fetch = MakeFetchRequest(options, *parts);
  CertificatePin pin;
  ExtraTrust trust;
  if (!PrepareVerification(log, *parts, fetch, pin, trust)) return ExitStatus::kCertificate;
  return Fetch(log, options, *parts, fetch, document);
}

}  // namespace vexakey::getweb