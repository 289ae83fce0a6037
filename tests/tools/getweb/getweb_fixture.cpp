#include "getweb_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace getweb_test {

namespace {

// A file that cannot be opened gives nullopt, while an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The password goes in unescaped, once before the host and once in usbsn: user "admin" and
// password "pw" give "admin:pw@" and "softkey_admin_pw".
std::string StartUrl(const std::string& scheme, const std::string& authority, const std::string& user,
                     const std::string& password) {
  return scheme + "://" + user + ":" + password + "@" + authority +
         "/usbStartConnection.htm?version=2&grpname=101&usbsn=softkey_" + user + "_" + password + "&os=other";
}

std::vector<std::string> ClientArguments(int tries, int timeout_seconds, const std::string& url) {
  return {"-t", std::to_string(tries), "-T", std::to_string(timeout_seconds), "-o", kLogName, "-O", kReplyName, url};
}

std::vector<std::string> HandOverArguments(int tries, int timeout_seconds) {
  return {"-t", std::to_string(tries), "-T", std::to_string(timeout_seconds), "-o", kLogName, "-O", kReplyName,
          "-u", "3"};
}

DescriptorText HandedOverUrl(const std::string& url) { return {3, url + "\n"}; }

const std::filesystem::path& BuiltProgram() {
  static const std::filesystem::path program = VEXAKEY_GETWEB_PROGRAM;
  return program;
}

ProgramCopy::ProgramCopy(TrustFile trust, const test_support::TestCertificates& server_authority) {
  std::filesystem::copy_file(BuiltProgram(), program());
  const std::filesystem::path trust_file = dir_.path() / "getweb-trust.pem";
  switch (trust) {
    case TrustFile::kNone:
      break;
    case TrustFile::kServerAuthority:
      std::filesystem::copy_file(server_authority.ca_file(), trust_file);
      break;
    case TrustFile::kOtherAuthority:
      std::filesystem::copy_file(test_support::TestCertificates().ca_file(), trust_file);
      break;
    case TrustFile::kNoCertificate:
      std::ofstream(trust_file) << "not a certificate\n";
      break;
    case TrustFile::kUnopenable:
      std::filesystem::create_symlink(trust_file.filename(), trust_file);
      break;
  }
}

Finished GetwebTest::Run(const std::vector<std::string>& arguments, const DescriptorText* input) const {
  return RunGetweb(BuiltProgram(), arguments, work(), input);
}

Finished GetwebTest::RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) const {
  return RunGetweb(program, arguments, work());
}

// A missing log reads as empty here; Reply() keeps the two cases apart.
std::string GetwebTest::Log() const { return ReadFile(work() / kLogName).value_or(""); }

std::optional<std::string> GetwebTest::Reply() const { return FileText(kReplyName); }

std::optional<std::string> GetwebTest::FileText(const std::string& name) const { return ReadFile(work() / name); }

void GetwebTest::WriteFile(const std::string& name, const std::string& text) const {
  std::ofstream(work() / name, std::ios::binary) << text;
}

std::vector<std::string> GetwebTest::FileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(work())) names.push_back(entry.path().filename());
  // directory_iterator gives no fixed order, so comparing names needs the sort.
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Counts without overlap, as the search resumes behind each match: "aa" is found once in "aaa".
  // The part must not be empty, or the search would not advance.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace getweb_test
