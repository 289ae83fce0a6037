#include "options.h"

#include <charconv>
#include <string_view>

namespace vexakey::getweb {

const char* const kUsage =
    "usage: getweb [-t tries] [-T seconds] [-o log-file] -O document-file URL\n"
    "       getweb [-t tries] [-T seconds] [-o log-file] -O document-file -u descriptor\n"
    "  URL: http:// or https://, optionally user:password@ before the host, optional :port\n"
    "  -u: the URL is read as one line (at most 4096 bytes and a line end) from that open\n"
    "      descriptor (0, or 3 and above), which is then closed; so neither the password\n"
    "      nor the query shows in the command line\n";

namespace {

constexpr int kMaxTries = 100;
constexpr int kMaxTimeoutSeconds = 3600;
constexpr int kMaxDescriptor = 65535;
constexpr std::string_view kDescriptorOption = "-u";

struct NumberOption {
  std::string_view name;
  int Options::*field;
  int max;
};
constexpr NumberOption kNumberOptions[] = {
    {"-t", &Options::tries, kMaxTries},
    {"-T", &Options::timeout_seconds, kMaxTimeoutSeconds},
};

struct TextOption {
  std::string_view name;
  std::string Options::*field;
};
constexpr TextOption kTextOptions[] = {
    {"-o", &Options::log_file},
    {"-O", &Options::document_file},
};

bool ReadNumber(std::string_view text, int max, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= max;
}

// A value given where a number belongs, as the error quotes it. A long one or one with a
// user part (the URL moved up by a missing number, say) is not repeated: it may carry the
// router password.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kQuotedMax = 12;
  if (text.size() > kQuotedMax || text.find_first_of("@:") != std::string_view::npos) return "that value";
  return "\"" + std::string(text) + "\"";
}

// Standard input, or a descriptor beyond the standard ones: getweb's own output and
// errors are never taken for the URL.
bool ReadDescriptor(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
         (value == 0 || (value >= 3 && value <= kMaxDescriptor));
}

// Reads the option at argv[i] (and its value); returns an error text or "".
std::string ReadOption(int argc, const char* const* argv, int& i, Options& options) {
  const std::string_view name = argv[i];
  const bool has_value = i + 1 < argc;
  if (name == kDescriptorOption) {
    const std::string wanted = "-u needs a descriptor number: 0, or 3 to " + std::to_string(kMaxDescriptor);
    if (!has_value) return wanted;
    const std::string_view text = argv[++i];
    if (ReadDescriptor(text, options.url_descriptor)) return "";
    options.url_descriptor = -1;
    return wanted + ", not " + Quoted(text);
  }
  for (const auto& option : kNumberOptions) {
    if (name != option.name) continue;
    if (!has_value) return std::string(name) + " needs a number";
    const std::string_view text = argv[++i];
    if (!ReadNumber(text, option.max, options.*option.field)) {
      return std::string(name) + " needs a number from 1 to " + std::to_string(option.max) + ", not " + Quoted(text);
    }
    return "";
  }
  for (const auto& option : kTextOptions) {
    if (name != option.name) continue;
    if (!has_value || argv[i + 1][0] == '\0') return std::string(name) + " needs a file name";
    options.*option.field = argv[++i];
    return "";
  }
  return "unknown option " + std::string(name);
}

bool IsOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (IsOption(argv[i])) {
      error = ReadOption(argc, argv, i, options);
    } else if (options.url_index != 0) {
      error = "only one URL may be given";
    } else {
      options.url = argv[i];
      options.url_index = i;
    }
    if (!error.empty() && parsed.error.empty()) parsed.error = error;
  }
  if (parsed.error.empty() && options.document_file.empty()) parsed.error = "-O document-file is missing";
  const bool url_given = options.url_index != 0;
  const bool url_handed_over = options.url_descriptor >= 0;
  if (parsed.error.empty() && url_given && url_handed_over) parsed.error = "a URL and -u may not both be given";
  if (parsed.error.empty() && !url_given && !url_handed_over) parsed.error = "the URL is missing";
  return parsed;
}

}  // namespace vexakey::getweb