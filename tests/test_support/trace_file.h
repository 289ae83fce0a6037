// Points $UTCOMMAND_TRACE at a temporary file and reads back what the transport wrote.
#pragma once

#include <string>
#include <vector>

#include "temp_dir.h"

namespace test_support {

class TraceFile {
 public:
  TraceFile();
  std::vector<std::string> Lines() const;
  // Only the command ("> ...") and answer ("< ...") lines.
  std::vector<std::string> Exchanges() const;
  std::string Text() const;

 private:
  TempDir dir_;
  std::string path_;
  ScopedEnv env_;
};

}  // namespace test_support
