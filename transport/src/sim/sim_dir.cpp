#include "vexakey/transport/sim_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vexakey::transport {

namespace {
constexpr const char* kReaderNamePrefix = "VexaKey Virtual Reader ";

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

int SlotsFromEnvironment() {
  const char* text = std::getenv("VEXAKEY_SIM_SLOTS");
  if (!text || !*text) return kDefaultSlots;
  char* end = nullptr;
  const long slots = std::strtol(text, &end, 10);
  if (*end != '\0' || slots < 1 || slots > kMaxSlots) return kDefaultSlots;
  return static_cast<int>(slots);
}
}  // namespace

std::filesystem::path DefaultSimRoot() {
  if (const char* dir = std::getenv("VEXAKEY_SIM_DIR"); dir && *dir) return dir;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    return std::filesystem::path(data) / "vexakey" / "sim";
  }
  return HomeDirectory() / ".local" / "share" / "vexakey" / "sim";
}

SimDirectory SimDirectory::FromEnvironment() { return SimDirectory(DefaultSimRoot(), SlotsFromEnvironment()); }

SimDirectory::SimDirectory(std::filesystem::path root, int slots) : root_(std::move(root)), slots_(slots) {}

std::string SimDirectory::ReaderName(int slot) const { return kReaderNamePrefix + std::to_string(slot); }

std::optional<int> SimDirectory::SlotOfReader(const std::string& name) const {
  for (int slot = 0; slot < slots_; ++slot) {
    if (ReaderName(slot) == name) return slot;
  }
  return std::nullopt;
}

std::filesystem::path SimDirectory::SlotLink(int slot) const { return root_ / ("slot" + std::to_string(slot)); }

std::optional<Insertion> SimDirectory::Inserted(int slot) const {
  const auto link = SlotLink(slot);
  struct stat link_st {}, image_st {};
  if (::lstat(link.c_str(), &link_st) != 0 || !S_ISLNK(link_st.st_mode)) return std::nullopt;
  if (::stat(link.c_str(), &image_st) != 0) return std::nullopt;
  std::error_code ec;
  auto target = std::filesystem::read_symlink(link, ec);
  if (ec) return std::nullopt;
  if (target.is_relative()) target = root_ / target;
  return Insertion{static_cast<long long>(link_st.st_ino),
                   link_st.st_ctim.tv_sec * 1000000000LL + link_st.st_ctim.tv_nsec, target};
}

}  // namespace vexakey::transport