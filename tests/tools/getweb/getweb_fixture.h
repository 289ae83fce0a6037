// What the tests of the real getweb share: a working directory like the client's tools
// folder, the client's command line, and reading back what getweb left there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "getweb_process.h"
#include "temp_dir.h"
#include "test_certificates.h"

namespace getweb_test {

inline constexpr const char* kPassword = "S3cret-Pw!";
inline constexpr const char* kLogName = "getweb.log";
inline constexpr const char* kReplyName = "startvpn.txt";
inline constexpr const char* kSavedLine = "`startvpn.txt' saved";

// The start request of the soft-key mode, which carries the password in its query too.
std::string StartUrl(const std::string& scheme, const std::string& authority, const std::string& user = "admin",
                     const std::string& password = kPassword);

// The getweb of this build.
const std::filesystem::path& BuiltProgram();

// "-t tries -T seconds -o getweb.log -O startvpn.txt url", as typed by hand.
std::vector<std::string> ClientArguments(int tries, int timeout_seconds, const std::string& url);

// "-t tries -T seconds -o getweb.log -O startvpn.txt -u 3", as the client composes it;
// the URL goes on descriptor 3 (HandedOverUrl).
std::vector<std::string> HandOverArguments(int tries, int timeout_seconds);
DescriptorText HandedOverUrl(const std::string& url);

// kUnopenable: a name that cannot be opened (a symbolic link to itself).
enum class TrustFile { kNone, kServerAuthority, kOtherAuthority, kNoCertificate, kUnopenable };

// getweb copied into a directory of its own, with the trust file asked for beside it
// (getweb looks for it beside its own program).
class ProgramCopy {
 public:
  ProgramCopy(TrustFile trust, const test_support::TestCertificates& server_authority);
  std::filesystem::path program() const { return dir_.path() / "getweb"; }

 private:
  test_support::TempDir dir_;
};

class GetwebTest : public ::testing::Test {
 protected:
  Finished Run(const std::vector<std::string>& arguments, const DescriptorText* input = nullptr) const;
  Finished RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) const;

  const std::filesystem::path& work() const { return work_.path(); }
  std::string Log() const;
  std::optional<std::string> Reply() const;
  // A file in the working directory; nothing when it does not exist.
  std::optional<std::string> FileText(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& text) const;
  // The names of the files in the working directory, sorted.
  std::vector<std::string> FileNames() const;

 private:
  test_support::TempDir work_;
};

std::size_t CountOf(const std::string& text, const std::string& part);

}  // namespace getweb_test
