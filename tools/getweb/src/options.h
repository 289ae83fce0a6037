// The command line of getweb:
//   getweb [-t tries] [-T seconds] [-o log-file] -O document-file URL
//   getweb [-t tries] [-T seconds] [-o log-file] -O document-file -u descriptor
#pragma once

#include <string>

namespace vexakey::getweb {

struct Options {
  int tries = 1;             // -t: tries on connection failures and time-outs
  int timeout_seconds = 30;  // -T: limit for connecting and for the whole transfer, per try
  std::string log_file;      // -o: written afresh; empty: messages go to standard error
  std::string document_file; // -O: where the reply goes
  std::string url;
  int url_index = 0;         // where the URL stands in argv; 0: not there
  int url_descriptor = -1;   // -u: the URL is read from this descriptor; -1: from argv
};

struct ParsedOptions {
  Options options;    // as far as they could be read, so a usage error can still be logged
  std::string error;  // empty when the command line is well formed
};

ParsedOptions ParseOptions(int argc, const char* const* argv);

extern const char* const kUsage;

}  // namespace vexakey::getweb