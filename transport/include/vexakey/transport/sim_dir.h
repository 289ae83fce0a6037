// The simulation directory: which readers exist and what is inserted in each.
// Slot N is the entry "slotN"; a symbolic link there to a token image means inserted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexakey::transport {

inline constexpr int kDefaultSlots = 2;
inline constexpr int kMaxSlots = 10;

// Tells one insertion from another: a token pulled and put back is a new insertion.
struct Insertion {
  long long link_inode = -1;
  long long link_ctime_ns = -1;
  std::filesystem::path image;
  bool operator==(const Insertion&) const = default;
};

class SimDirectory {
 public:
  // From $VEXAKEY_SIM_DIR and $VEXAKEY_SIM_SLOTS, read when called.
  static SimDirectory FromEnvironment();
  SimDirectory(std::filesystem::path root, int slots);

  const std::filesystem::path& root() const { return root_; }
  int slot_count() const { return slots_; }
  std::string ReaderName(int slot) const;
  std::optional<int> SlotOfReader(const std::string& name) const;
  std::filesystem::path SlotLink(int slot) const;

  // The token in the slot, or nullopt when the slot is empty (or its image is gone).
  std::optional<Insertion> Inserted(int slot) const;

 private:
  std::filesystem::path root_;
  int slots_;
};

// $VEXAKEY_SIM_DIR, else $XDG_DATA_HOME/vexakey/sim, else ~/.local/share/vexakey/sim.
std::filesystem::path DefaultSimRoot();

}  // namespace vexakey::transport