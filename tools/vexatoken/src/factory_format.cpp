#include "factory_format.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "vexakey/transport/sim_dir.h"
#include "UTAPI.h"
#include "UTStatusName.h"

namespace vexakey::vexatoken {

namespace {

std::string StatusText(const char* step, UT_STATUS status) {
  char text[128];
  std::snprintf(text, sizeof text, "%s failed with status %s (0x%08X)", step, UT_StatusName(status), status);
  return text;
}

// Sets an environment variable while alive, then puts back what was there.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedSetting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Points the transport at a throw-away simulation directory while alive, whatever
// readers the user's transport otherwise talks to.
class PrivateReader {
 public:
  explicit PrivateReader(const std::filesystem::path& image) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexatoken-format-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    sim_dir_.emplace("VEXAKEY_SIM_DIR", root_.string());
    const transport::SimDirectory dir(root_, transport::kDefaultSlots);
    reader_ = dir.ReaderName(0);
    ok_ = ::symlink(std::filesystem::absolute(image).c_str(), dir.SlotLink(0).c_str()) == 0;
  }
  ~PrivateReader() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& reader() const { return reader_; }

 private:
  std::filesystem::path root_;
  ScopedSetting transport_{"VEXAKEY_TRANSPORT", "sim"};
  std::optional<ScopedSetting> sim_dir_;
  std::string reader_;
  bool ok_ = false;
};

}  // namespace

std::string FormatAsFactory(const std::filesystem::path& image) {
  PrivateReader reader(image);
  if (!reader.ok()) return "cannot prepare a reader to format the token in";
  UT_HANDLE handle = nullptr;
  if (UT_STATUS status = UT_ConnectDev(reader.reader().c_str(), &handle); status != UT_OK) {
    return StatusText("connecting to the new token", status);
  }
  std::string error;
  if (UT_STATUS status = UT_BeginTransaction(handle); status != UT_OK) {
    error = StatusText("taking the new token", status);
  } else {
    const UT_STATUS formatted =
        UT_Format(handle, kFactoryLabel, kFactoryPin, kFactoryPin, kFactoryRetries, kFactoryRetries);
    if (formatted != UT_OK) error = StatusText("formatting", formatted);
    UT_EndTransaction(handle);
  }
  UT_DisconnectDev(handle);
  return error;
}

}  // namespace vexakey::vexatoken