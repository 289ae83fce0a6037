/*
 * Reads the trace file afresh on each call, so lines written between two calls show up in the
 * second.
 */
#include "trace_file.h"

#include <fstream>
#include <sstream>

namespace test_support {

// Relies on the declaration order of the members: the directory must exist before the path, and
// the path before the variable set to it.
TraceFile::TraceFile() : path_((dir_.path() / "trace.txt").string()), env_("UTCOMMAND_TRACE", path_) {}

std::vector<std::string> TraceFile::Lines() const {
  std::ifstream in(path_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> TraceFile::Exchanges() const {
  std::vector<std::string> exchanges;
  for (const std::string& line : Lines()) {
    if (line.starts_with("> ") || line.starts_with("< ")) exchanges.push_back(line);
  }
  return exchanges;
}

std::string TraceFile::Text() const {
  std::ifstream in(path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test_support
