#include "pcscd_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winscard.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "vexakey/vexatoken/token_store.h"

extern char** environ;

namespace test_support {

namespace {

using namespace std::chrono_literals;

constexpr int kNoNamespace = 111;  // the child could not make pcscd a folder of its own
constexpr const char* kSystemFolder = "/run/pcscd";

std::optional<std::filesystem::path> FirstExisting(std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (std::filesystem::exists(path)) return std::filesystem::path(path);
  }
  return std::nullopt;
}

// The folder pcscd's socket is in, the same for every pcscd of this process: pcsc-lite
// reads $PCSCLITE_CSOCK_NAME once per process. Removed when the process ends.
const std::filesystem::path& ProcessSocketFolder() {
  struct Folder {
    // The pid in the name keeps test processes that run side by side apart.
    Folder() : path(std::filesystem::temp_directory_path() / ("vexakey-pcscd-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      // The error_code overload is used because an exception leaving a destructor would end the
      // process.
      std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

bool PortFree(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // Binding to the wildcard address makes a port count as taken even if its listener sits on a
  // single local address.
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

// Two free ports in a row: vpcd's readers listen on a port each.
std::uint16_t FreePortPair() {
  for (int tries = 0; tries < 200; ++tries) {
    const auto port = static_cast<std::uint16_t>(20000 + (::getpid() * 7919 + tries * 104729) % 40000);
    if (PortFree(port) && PortFree(static_cast<std::uint16_t>(port + 1))) return port;
  }
  // 0 means that no pair was found in 200 tries; Start turns it into a skip reason.
  return 0;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// In the child, before exec: only system calls. Gives pcscd a mount namespace where
// /run/pcscd is `folder` (as root, or as root of a user namespace of its own).
bool MakeOwnRunFolder(const char* folder, const std::string& uid_map, const std::string& gid_map) {
  // Works straight away with enough privilege. Otherwise a user namespace is made along with the
  // mount namespace, which grants the rights to mount inside it.
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto write_to = [](const char* path, const std::string& text) {
      const int fd = ::open(path, O_WRONLY);
      const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    // The order matters: without privilege, the kernel accepts a gid_map only after setgroups has
    // been denied. A map such as "0 1000 1" makes user 1000 appear as root inside. Each text goes
    // out in a single write, as the kernel requires for the maps.
    if (!write_to("/proc/self/setgroups", "deny") || !write_to("/proc/self/uid_map", uid_map) ||
        !write_to("/proc/self/gid_map", gid_map)) {
      return false;
    }
  }
  // Cuts mount propagation for the whole tree, so that the mounts below stay in this namespace and
  // do not reach the host.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // An existing folder will do, since it only serves as a mount point. If it cannot be made, for
  // want of rights on the host's /run, an empty tmpfs is laid over /run in this namespace and the
  // folder is made there.
  if (::mkdir(kSystemFolder, 0755) != 0 && errno != EEXIST) {
    if (::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0 || ::mkdir(kSystemFolder, 0755) != 0) return false;
  }
  return ::mount(folder, kSystemFolder, nullptr, MS_BIND, nullptr) == 0;
}

// Owns a PC/SC context for one scope. The release is tied to ok_, so a context that was not
// established is not released.
class Context {
 public:
  Context() { ok_ = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_) == SCARD_S_SUCCESS; }
  ~Context() {
    if (ok_) SCardReleaseContext(context_);
  }
  bool ok() const { return ok_; }
  SCARDCONTEXT get() const { return context_; }

 private:
  SCARDCONTEXT context_ = 0;
  bool ok_ = false;
};

bool ReaderListed(const std::string& name) {
  Context context;
  if (!context.ok()) return false;
  DWORD length = 0;
  // The first call asks for the length alone. Should the readers change before the second call,
  // that one may fail and the answer is false; WaitForReaders simply asks again.
  if (SCardListReaders(context.get(), nullptr, nullptr, &length) != SCARD_S_SUCCESS) return false;
  std::vector<char> names(length);
  if (SCardListReaders(context.get(), nullptr, names.data(), &length) != SCARD_S_SUCCESS) return false;
  // The names come one after another, each ended by a NUL, and an empty name closes the list:
  // "A\0B\0\0" gives A, then B, then stops.
  for (const char* p = names.data(); p < names.data() + names.size() && *p; p += std::strlen(p) + 1) {
    if (name == p) return true;
  }
  return false;
}

}  // namespace

PcscdWithVirtualReaders::PcscdWithVirtualReaders() {
  if (!Start()) {
    // A start that failed late may have left a child running and the variables set. Both are
    // undone here so that tests which skip leave nothing behind.
    Stop();
    transport_env_.reset();
    socket_env_.reset();
  }
}

PcscdWithVirtualReaders::~PcscdWithVirtualReaders() {
  // The log lies in dir_, so it has to be copied out now. Appending lets several fixtures share
  // one file.
  if (const char* keep = std::getenv("VEXAKEY_PCSCD_LOG"); keep && *keep) {
    std::ofstream(keep, std::ios::app) << Log();
  }
  // Cards go before the daemon they are connected to, and each is waited for so that no zombie
  // stays behind.
  for (auto& [slot, pid] : players_) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  Stop();
}

// The text before the numbers must match FRIENDLYNAME in the configuration Start writes. Slot 1
// gives "Virtual PCD 00 01"; the fixed 0 holds for one-digit slots only.
std::string PcscdWithVirtualReaders::ReaderName(int slot) { return "Virtual PCD 00 0" + std::to_string(slot); }

bool PcscdWithVirtualReaders::Start() {
  const auto pcscd = FirstExisting({"/usr/sbin/pcscd", "/usr/local/sbin/pcscd", "/sbin/pcscd"});
  if (!pcscd) {
    skip_reason_ = "pcscd is not installed (scripts/install-deps installs it)";
    return false;
  }
  const auto driver = FirstExisting({"/usr/lib/pcsc/drivers/serial/libifdvpcd.so",
                                     "/usr/lib64/pcsc/drivers/serial/libifdvpcd.so",
                                     "/usr/local/lib/pcsc/drivers/serial/libifdvpcd.so"});
  if (!driver) {
    skip_reason_ = "vsmartcard-vpcd is not installed (scripts/install-deps installs it)";
    return false;
  }
  base_port_ = FreePortPair();
  if (base_port_ == 0) {
    skip_reason_ = "no two free TCP ports in a row for vpcd's readers";
    return false;
  }
  const auto conf = dir_.path() / "reader.conf.d";
  std::filesystem::create_directories(conf);
  readers_conf_ = conf;
  no_readers_conf_ = dir_.path() / "no-reader.conf.d";
  std::filesystem::create_directories(no_readers_conf_);
  const std::string port = std::to_string(base_port_);
  WriteFile(conf / "vpcd", "FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:" + port + "\nLIBPATH " +
                               driver->string() + "\nCHANNELID " + port + "\n");

  pcscd_argv_ = {pcscd->string(), "--foreground", "--config", conf.string()};  // [3]: the folder
  // $VEXAKEY_PCSCD_DEBUG=1 makes pcscd log every step to the fixture's log.
  if (const char* debug = std::getenv("VEXAKEY_PCSCD_DEBUG"); debug && *debug == '1') {
    pcscd_argv_.push_back("--debug");
  }

  socket_ = ProcessSocketFolder() / "pcscd.comm";
  pcscd_ = Launch(true);
  // A child that cannot make a namespace says so at once.
  std::this_thread::sleep_for(100ms);
  int status = 0;
  if (::waitpid(pcscd_, &status, WNOHANG) == pcscd_) {
    pcscd_ = -1;
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)) {
      skip_reason_ = "pcscd did not start: " + Log();
      return false;
    }
    if (std::filesystem::exists(std::string(kSystemFolder) + "/pcscd.comm")) {
      skip_reason_ = "another pcscd runs, and this one cannot have a socket of its own (needs root or user namespaces)";
      return false;
    }
    own_folder_ = false;
    socket_ = std::string(kSystemFolder) + "/pcscd.comm";
    pcscd_ = Launch(false);
  }
  transport_env_.emplace("VEXAKEY_TRANSPORT", "pcsc");
  socket_env_.emplace("PCSCLITE_CSOCK_NAME", socket_.string());
  return WaitForReaders();
}

pid_t PcscdWithVirtualReaders::Launch(bool own_folder) {
  // Everything the child needs is made before the fork.
  const std::string folder = ProcessSocketFolder().string();
  const std::string uid_map = "0 " + std::to_string(::getuid()) + " 1";
  const std::string gid_map = "0 " + std::to_string(::getgid()) + " 1";
  const std::string log = (dir_.path() / "pcscd.log").string();
  std::vector<char*> argv;
  // The pointers lead into pcscd_argv_, whose strings stay put; the forked child sees them through
  // its copy of the memory.
  for (std::string& arg : pcscd_argv_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  // The parent returns here with the child's pid, or with -1 if the fork failed. The child goes on
  // below and never returns.
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies takes its pcscd along
  // Appending keeps the output of earlier launches when pcscd is restarted. The descriptor itself
  // closes on exec, while its copies on stdout and stderr stay open.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  // _exit skips the static destructors copied from the parent; a plain exit would remove the
  // socket folder the test still uses.
  if (own_folder && !MakeOwnRunFolder(folder.c_str(), uid_map, gid_map)) ::_exit(kNoNamespace);
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

bool PcscdWithVirtualReaders::WaitForReaders() {
  int status = 0;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    if (::waitpid(pcscd_, &status, WNOHANG) == pcscd_) {
      // The child has been reaped, so its pid must be forgotten before Stop could signal it.
      pcscd_ = -1;
      skip_reason_ = "pcscd stopped at once: " + Log();
      return false;
    }
    // The socket is looked for first, which spares the client calls until there is something to
    // connect to.
    if (std::filesystem::exists(socket_) && ReaderListed(ReaderName(0)) && ReaderListed(ReaderName(1))) return true;
  }
  skip_reason_ = "pcscd did not list vpcd's readers: " + Log();
  return false;
}

void PcscdWithVirtualReaders::Restart() {
  Stop();
  pcscd_argv_[3] = readers_conf_.string();
  pcscd_ = Launch(own_folder_);
  ASSERT_TRUE(WaitForReaders()) << skip_reason_;
}

void PcscdWithVirtualReaders::RestartWithoutReaders() {
  Stop();
  pcscd_argv_[3] = no_readers_conf_.string();
  pcscd_ = Launch(own_folder_);
  ASSERT_TRUE(WaitForNoReaders()) << "pcscd without readers did not answer: " << Log();
}

bool PcscdWithVirtualReaders::WaitForNoReaders() {
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    Context context;
    DWORD length = 0;
    if (context.ok() && SCardListReaders(context.get(), nullptr, nullptr, &length) == SCARD_E_NO_READERS_AVAILABLE) {
      return true;
    }
  }
  return false;
}

void PcscdWithVirtualReaders::Stop() {
  if (pcscd_ <= 0) return;
  ::kill(pcscd_, SIGTERM);
  int status = 0;
  // Allows 500 steps of 10 ms, about five seconds, for an orderly end. The loop's own waitpid
  // reaps the child; the check after it then gets -1, not 0, and the SIGKILL is skipped.
  for (int i = 0; i < 500 && ::waitpid(pcscd_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
  if (::waitpid(pcscd_, &status, WNOHANG) == 0) {
    ::kill(pcscd_, SIGKILL);
    ::waitpid(pcscd_, &status, 0);
  }
  pcscd_ = -1;
}

void PcscdWithVirtualReaders::Insert(const std::filesystem::path& image, int slot) {
  Play(slot, {"vpcd", std::filesystem::absolute(image).string()});
}

std::filesystem::path PcscdWithVirtualReaders::InsertForeignCard(int slot, const std::string& atr_hex) {
  const auto record = dir_.path() / ("foreign" + std::to_string(slot) + ".txt");
  std::filesystem::remove(record);  // the card appends: a record of this card only
  std::vector<std::string> arguments = {"foreign-card", "--record", record.string()};
  if (!atr_hex.empty()) arguments.insert(arguments.end(), {"--atr", atr_hex});
  Play(slot, arguments);
  return record;
}

void PcscdWithVirtualReaders::InsertUnreadableCard(int slot) { Play(slot, {"foreign-card", "--atr", "FF00"}); }

void PcscdWithVirtualReaders::Play(int slot, std::vector<std::string> arguments) {
  ASSERT_TRUE(players_.find(slot) == players_.end()) << "reader " << slot << " already holds a card";
  arguments.insert(arguments.begin(), VEXAKEY_VEXATOKEN_PROGRAM);
  arguments.insert(arguments.end(), {"--port", std::to_string(Port(slot))});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string log = (dir_.path() / ("player" + std::to_string(slot) + ".log")).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no card is left playing after the test
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0) << argv[0];
  players_[slot] = pid;
  ASSERT_TRUE(WaitForCard(slot, true)) << "pcscd did not see the card in reader " << slot << "\n" << Log();
}

// Ends the card abruptly: SIGKILL leaves the program no chance to finish its work, and its exit
// status is not looked at. An empty reader is accepted.
void PcscdWithVirtualReaders::Pull(int slot) {
  const auto it = players_.find(slot);
  if (it == players_.end()) return;
  ::kill(it->second, SIGKILL);
  ::waitpid(it->second, nullptr, 0);
  players_.erase(it);
  EXPECT_TRUE(WaitForCard(slot, false)) << "pcscd still sees a card in reader " << slot;
}

// The orderly counterpart of Pull: the program gets SIGTERM and must exit with 0, and an empty
// reader fails the test.
void PcscdWithVirtualReaders::Remove(int slot) {
  const auto it = players_.find(slot);
  ASSERT_TRUE(it != players_.end()) << "reader " << slot << " holds no card";
  ::kill(it->second, SIGTERM);
  int status = 0;
  ::waitpid(it->second, &status, 0);
  players_.erase(it);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vexatoken vpcd did not stop cleanly";
  ASSERT_TRUE(WaitForCard(slot, false)) << "pcscd still sees a card in reader " << slot;
}

std::filesystem::path PcscdWithVirtualReaders::ImagePath(const std::string& name) const {
  return dir_.path() / "tokens" / (name + ".vxt");
}

std::vector<std::uint8_t> PcscdWithVirtualReaders::ImageBytes(const std::string& name) const {
  std::ifstream in(ImagePath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path PcscdWithVirtualReaders::Store(const std::string& name,
                                                     const vexakey::tokensim::TokenImage& image) {
  const vexakey::vexatoken::TokenStore store(vexakey::transport::SimDirectory(dir_.path(), 2));
  const auto path = ImagePath(name);
  EXPECT_EQ(store.Create(path, image), "");
  return path;
}

void PcscdWithVirtualReaders::ResetFromAnotherProgram(int slot, CardReset way) {
  SCARDCONTEXT context = 0;
  ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context), SCARD_S_SUCCESS);
  SCARDHANDLE card = 0;
  DWORD protocol = 0;
  const DWORD protocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
  const LONG connected =
      SCardConnect(context, ReaderName(slot).c_str(), SCARD_SHARE_SHARED, protocols, &card, &protocol);
  EXPECT_EQ(connected, SCARD_S_SUCCESS);
  if (connected == SCARD_S_SUCCESS) {
    if (way == CardReset::kReconnect) {
      EXPECT_EQ(SCardReconnect(card, SCARD_SHARE_SHARED, protocols, SCARD_RESET_CARD, &protocol), SCARD_S_SUCCESS);
      EXPECT_EQ(SCardDisconnect(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);
    } else {
      EXPECT_EQ(SCardDisconnect(card, SCARD_RESET_CARD), SCARD_S_SUCCESS);
    }
  }
  SCardReleaseContext(context);
}

std::filesystem::path PcscdWithVirtualReaders::FactoryFresh(const std::string& name, int model,
                                                             const std::string& serial_hex) {
  const auto path = ImagePath(name);
  std::string program = VEXAKEY_VEXATOKEN_PROGRAM, create = "create", path_text = path.string(),
              model_option = "--model", model_text = std::to_string(model), serial_option = "--serial",
              serial = serial_hex;
  char* argv[] = {program.data(),    create.data(),        path_text.data(), model_option.data(),
                  model_text.data(), serial_option.data(), serial.data(),    nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << program;
  int status = 0;
  if (spawned == 0) ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vexatoken create " << name;
  return path;
}

bool PcscdWithVirtualReaders::WaitForCard(int slot, bool present, std::chrono::milliseconds limit) {
  Context context;
  if (!context.ok()) return false;
  const std::string reader = ReaderName(slot);
  SCARD_READERSTATE state{};
  state.szReader = reader.c_str();
  state.dwCurrentState = SCARD_STATE_UNAWARE;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    const LONG rv = SCardGetStatusChange(context.get(), static_cast<DWORD>(left.count()), &state, 1);
    if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT) return false;
    if (((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present) return true;
    state.dwCurrentState = state.dwEventState & ~DWORD{SCARD_STATE_CHANGED};
  }
}

// Gives an empty text while there is no log file, so the failure messages can append it without a
// check.
std::string PcscdWithVirtualReaders::Log() const {
  std::ifstream in(dir_.path() / "pcscd.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test_support
