#include "run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "document_file.h"
#include "fetch.h"
#include "log_file.h"
#include "options.h"
#include "platform/clock.h"
#include "trust.h"
#include "url_parts.h"

namespace getweb {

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

bool InsecureRequested(const Options& options) {
  const char* setting = std::getenv(kInsecureVariable);
  return options.insecure || (setting && std::string_view(setting) == "1");
}

std::string HostAndPort(const UrlParts& parts) {
  const std::string_view default_port = parts.scheme == "https" ? "443" : "80";
  return parts.host + ":" + (parts.port.empty() ? std::string(default_port) : parts.port);
}

// The address as it goes into the log: no credentials, and the password masked even
// where the query carries it, before percent-encoding could disguise it.
std::string AddressForLog(const UrlParts& parts) {
  UrlParts shown = parts;
  shown.target = MaskSecret(parts.target, parts.password);
  return AddressWithoutCredentials(shown);
}

void LogTry(LogFile& log, const UrlParts& parts, int attempt, int tries, const FetchResult& result,
            const Verdict& verdict) {
  log.Line("Connecting to " + HostAndPort(parts) + " (try " + std::to_string(attempt) + " of " +
           std::to_string(tries) + ")...");
  if (result.http_status > 0) log.Line("HTTP request sent, awaiting response... " + StatusText(result));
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
  fetch.verify_peer = !InsecureRequested(options);
  return fetch;
}

// Certificates from the trust file for https; a warning instead when verification is
// off. False when the trust file is present but unusable.
bool PrepareVerification(LogFile& log, const UrlParts& parts, FetchRequest& fetch, ExtraTrust& trust) {
  if (parts.scheme != "https") return true;
  if (!fetch.verify_peer) {
    log.Line("WARNING: certificate verification is off (--insecure or " + std::string(kInsecureVariable) +
             "=1): the server's identity is not checked.");
    return true;
  }
  std::string error;
  if (!trust.Load(TrustFileBesideProgram(), error)) {
    log.Line("getweb: " + error);
    return false;
  }
  fetch.extra_trust = &trust;
  return true;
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
    log.Line("--" + Now() + "--  " + AddressForLog(parts));
    if (!document.Begin(error)) return Refuse(log, ExitStatus::kFile, error);
    const FetchResult result = FetchOnce(fetch, document);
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
  log.Line("Giving up after " + std::to_string(options.tries) + (options.tries == 1 ? " try." : " tries."));
  return verdict.status;
}

}  // namespace

ExitStatus Run(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(argc, argv);
  const Options& options = parsed.options;
  LogFile log;
  if (!options.log_file.empty() && !log.Open(options.log_file)) {
    std::fprintf(stderr, "getweb: cannot write the log file %s: %s\n", options.log_file.c_str(),
                 std::strerror(errno));
    return parsed.error.empty() ? ExitStatus::kFile : ExitStatus::kUsage;
  }
  // Before anything can fail: a reply left from an earlier run must not pass for the
  // answer to this one.
  DocumentFile document(options.document_file);
  std::string error;
  if (!options.document_file.empty() && !document.RemoveOld(error)) return Refuse(log, ExitStatus::kFile, error);
  if (!parsed.error.empty()) return UsageError(log, parsed.error);

  const std::optional<UrlParts> parts = ParseUrl(options.url);
  if (!parts) return UsageError(log, "the URL is not of the form http[s]://[user:password@]host[:port][/path]");
  HidePasswordInArguments(argv[options.url_index], parts->password);
  log.SetSecrets({parts->password, EncodeUnsafeBytes(parts->password)});

  FetchRequest fetch = MakeFetchRequest(options, *parts);
  ExtraTrust trust;
  if (!PrepareVerification(log, *parts, fetch, trust)) return ExitStatus::kCertificate;
  return Fetch(log, options, *parts, fetch, document);
}

}  // namespace getweb
