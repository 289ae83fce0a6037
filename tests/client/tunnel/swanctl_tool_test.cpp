// The "linux" class against a stand-in for swanctl and charon: the order of the swanctl
// commands, the connection file's rights and life, the preshared key kept out of every
// command line, and what a failed set-up says and leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "file_facts.h"
#include "temp_dir.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/tunnel/strongswan_setup.h"
#include "vexakey/tunnel/swanctl_tool.h"
#include "vexakey/tunnel/tunnel_guard.h"

namespace {

using namespace vexakey::tunnel;

// The connection file holds this key as hex, two digits a character: 'T' is 54, 'u' is 75, and so
// on to 54756e6e656c50736b3432. Tests below spell that hex form out, so it has to change together
// with this text.
constexpr const char* kPsk = "TunnelPsk42";

// Plays swanctl and a charon that holds the connections loaded through it (plus
// `foreign`, loaded by someone else). Notes each command's arguments, and the rights of
// the connection file whenever the initiate runs.
class FakeSwanctl final : public vexakey::platform::Launcher {
 public:
  // The folder must be the one VEXAKEY_TUNNEL_DIR names, because the answers depend on the files
  // the tool has written there.
  explicit FakeSwanctl(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::string initiate_output = "[IKE] CHILD_SA vexakey{1} established\ninitiate completed successfully\n";
  // When false, each captured command still counts as started but prints a connection error, and
  // neither `loaded_` nor `foreign` changes.
  bool reachable = true;
  // Emptied by any --load-conns, so a name still in here after a test shows that no load took
  // place.
  std::set<std::string> foreign;
  mode_t file_mode_at_initiate = 0;
  mode_t folder_mode_at_initiate = 0;
  std::string file_at_initiate;
  // Written only by a load whose file lacks our connection; the load that sets the tunnel up
  // leaves it alone.
  bool file_at_unload = false;  // the connection file was still there when the tunnel was unloaded

  std::vector<std::string> Commands() {
    const std::lock_guard lock(mutex_);
    return commands_;
  }
  // The full command lines of the captured commands, with program and --uri, where Commands() has
  // the shortened form. The start of the guard appears in Commands() alone.
  std::vector<std::string> Texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }
  bool Loaded() const { return loaded_; }

 protected:
  // Only the guard is started: noted in the order of the commands, with whether the
  // connection file was there by then.
  bool DoStart(std::string_view text, const std::filesystem::path&,
               const vexakey::platform::ExtraEnvironment&) override {
    const std::lock_guard lock(mutex_);
    const bool file = std::filesystem::exists(folder_ / kConnectionFileName);
    // Goes into the same list as the captured commands, so one comparison checks both that the
    // guard was started and where in the sequence.
    commands_.push_back("start " + std::string(text) + (file ? " (file written)" : " (no file)"));
    return true;
  }
  std::unique_ptr<vexakey::platform::StartedProgram> DoStartWatched(std::string_view, const std::filesystem::path&,
                                                           const vexakey::platform::ExtraEnvironment&) override {
    return nullptr;
  }
  vexakey::platform::CaptureResult DoCapture(std::string_view text, const vexakey::platform::CaptureLimits&,
                                    const std::filesystem::path&, const vexakey::platform::ExtraEnvironment&) override {
    const std::lock_guard lock(mutex_);
    texts_.emplace_back(text);
    const std::size_t program_end = text.find("\" ");
    std::string arguments(text.substr(program_end + 2));
    // Without a --uri the position is npos, and the substr below keeps the whole text.
    const std::size_t uri = arguments.find(" --uri ");
    arguments = arguments.substr(0, uri);
    // The folder in file arguments is the test's own: show only the file name.
    for (std::size_t at; (at = arguments.find(folder_.string() + "/")) != std::string::npos;) {
      // The one extra character is the slash after the folder. Answer() relies on this cut as
      // well: it joins the bare file name to the folder again to read the file.
      arguments.erase(at, folder_.string().size() + 1);
    }
    commands_.push_back(arguments);
    vexakey::platform::CaptureResult result;
    result.started = true;
    // The command is noted before it is answered, so commands that fail to reach charon are in the
    // list too.
    result.output = reachable ? Answer(arguments) : "connecting to 'unix:///x' failed: No such file or directory\n";
    return result;
  }

 private:
  // Runs with `mutex_` held by DoCapture, so it must not call Commands() or Texts(), which take
  // the same lock. Its answers follow from the state that earlier commands left in `loaded_` and
  // `foreign`.
  std::string Answer(const std::string& arguments) {
    if (arguments.starts_with("--list-conns")) {
      std::string listing;
      for (const std::string& name : foreign) listing += "list-conn event {" + name + " {version=IKEv1}}\n";
      if (loaded_) listing += "list-conn event {vexakey {version=IKEv1}}\n";
      // The closing reply line is what marks a listing as complete; without it the reader would
      // take charon as not reached.
      return listing + "list-conns reply {}\n";
    }
    if (arguments.starts_with("--load-conns --file \"")) {
      // The matched start, up to and including the opening quote, is 21 characters, and one more
      // is the closing quote. For --load-conns --file "vexakey.conf", 34 characters long, that
      // leaves the 12 of vexakey.conf.
      const std::string name = arguments.substr(21, arguments.size() - 22);
      // The content of the file decides, not its name: the file for removal has an empty
      // connections section and so counts as unloading.
      const bool ours = test_support::FileText(folder_ / name).find("  vexakey {") != std::string::npos;
      // A load replaces the whole set, so whatever the file does not name is dropped. With office
      // and our tunnel loaded, the empty file unloads 2, while loading our own file again unloads
      // just office.
      const int unloaded = static_cast<int>(foreign.size()) + (loaded_ && !ours ? 1 : 0);
      foreign.clear();
      if (!ours) file_at_unload = std::filesystem::exists(folder_ / kConnectionFileName);
      loaded_ = ours;
      return ours ? "loaded connection 'vexakey'\nsuccessfully loaded 1 connections, " + std::to_string(unloaded) +
                        " unloaded\n"
                  : "no connections found, " + std::to_string(unloaded) + " unloaded\n";
    }
    if (arguments.starts_with("--initiate")) {
      // Taken while the command runs, because after a failed initiate the tool has deleted the
      // file before Apply() returns.
      file_mode_at_initiate = test_support::FileMode(folder_ / kConnectionFileName);
      folder_mode_at_initiate = test_support::FileMode(folder_);
      file_at_initiate = test_support::FileText(folder_ / kConnectionFileName);
      return initiate_output;
    }
    // Ending the connection does not unload it: `loaded_` stays true until a file without our
    // connection is loaded.
    if (arguments.starts_with("--terminate")) return "terminate completed successfully\n";
    // Reached by --load-creds, with or without --clear; the credentials themselves are not
    // tracked.
    return "loaded ike secret 'ike-vexakey'\n";
  }

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::vector<std::string> texts_;
  bool loaded_ = false;
};

// Keeps the requests to the dialog in one list in the order they came, with the mode as text, so a
// test can compare calls, argument and order at once.
class RecordedRequests final : public IpsecDialogRequests {
 public:
  void CloseRunValue(int mode) override { events.push_back("close run value " + std::to_string(mode)); }
  void StopTimers() override { events.push_back("stop timers"); }
  void EndOfCall() override { events.push_back("end of call"); }
  std::vector<std::string> events;
};

// Runs ApplyIpsecPolicy for the "linux" class with its three environment settings pointing into a
// temporary folder and the fake as launcher. Members are built in the order declared and destroyed
// in reverse, so `dir_` has to stay first: the paths and settings after it are made from it.
class SwanctlToolTest : public ::testing::Test {
 protected:
  SwanctlToolTest() {
    // The file only has to exist and be executable. It is not run, since the fake launcher answers
    // in its place.
    std::ofstream(program_) << "#!/bin/false\n";
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    host_.detail_line = [this](std::string_view line) { lines_.emplace_back(line); };
    // Knows a single name. Anything else, a dotted address included, gets no answer.
    host_.resolve = [](std::string_view name) -> std::optional<std::string> {
      if (name == "router.example") return "10.99.1.1";
      return std::nullopt;
    };
  }

  // Clears both flags first, so that what a test reads afterwards comes from this call alone;
  // `g_bIpsecApplied` is global and would otherwise carry over from an earlier test. The result is
  // true even when the tunnel could not be set up, so that failure has to be read from
  // `host_.tunnel_failed`.
  bool Apply(int mode) {
    g_bIpsecApplied = false;
    host_.tunnel_failed = false;
    return ApplyIpsecPolicy(mode, "linux", tunnel_, host_);
  }

  test_support::TempDir dir_;
  std::filesystem::path program_ = dir_.path() / "swanctl";
  // Only named here. Creating it, with its parent, is left to the tool, which is how its rights
  // come to be tested.
  std::filesystem::path folder_ = dir_.path() / "runtime" / "vexakey";
  test_support::ScopedEnv swanctl_env_{"VEXAKEY_SWANCTL", program_.string()};
  test_support::ScopedEnv uri_env_{"VEXAKEY_VICI_URI", "unix://" + (dir_.path() / "charon.vici").string()};
  test_support::ScopedEnv folder_env_{"VEXAKEY_TUNNEL_DIR", folder_.string()};
  FakeSwanctl swanctl_{folder_};
  RecordedRequests dialog_;
  IpsecHost host_{swanctl_, {}, dialog_};
  TunnelParameters tunnel_{"10.99.1.2", "10.99.1.1", "192.168.1.0/24", "3des-sha1-modp1024-28800",
                           "3des-sha1-modp1024-3600", kPsk};
  std::vector<std::string> lines_;
};

TEST_F(SwanctlToolTest, InstallLoadsAndInitiatesThenRemoveTakesEverythingAway) {
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(g_bIpsecApplied);
  EXPECT_FALSE(host_.tunnel_failed);
  EXPECT_TRUE(lines_.empty()) << lines_.front();
  // The order matters: the listing shows whether a load would push out connections of others, and
  // both secret and connection must be loaded before the initiate can use them.
  EXPECT_EQ(swanctl_.Commands(), (std::vector<std::string>{
                                     "--list-conns --raw",
                                     "--load-creds --noprompt --file \"vexakey.conf\"",
                                     "--load-conns --file \"vexakey.conf\"",
                                     "--initiate --child vexakey --timeout 10",
                                 }));
  // Both are closed to everyone but the owner, because the file holds the preshared key.
  EXPECT_EQ(swanctl_.file_mode_at_initiate, 0600u);
  EXPECT_EQ(swanctl_.folder_mode_at_initiate, 0700u);
  EXPECT_NE(swanctl_.file_at_initiate.find("secret = 0x13d322ea1975e058e92398\n"), std::string::npos);
  EXPECT_EQ(dialog_.events, (std::vector<std::string>{"close run value 1", "end of call"}));
  // The file stays while the tunnel is up: charon may need its secret again to rekey.
  EXPECT_TRUE(std::filesystem::exists(folder_ / kConnectionFileName));

  // The dialog's events start afresh, but the fake's commands go on adding up, so the removal's
  // commands begin after the four of the set-up.
  dialog_.events.clear();
  ASSERT_TRUE(Apply(IPSEC_REMOVE));
  const auto commands = swanctl_.Commands();
  // The tunnel is ended before it is unloaded. The listing is repeated because loading the empty
  // file would unload connections of others as well, and --clear drops the secret loaded earlier.
  EXPECT_EQ(std::vector<std::string>(commands.begin() + 4, commands.end()),
            (std::vector<std::string>{
                "--terminate --ike vexakey --timeout 5",
                "--list-conns --raw",
                "--load-creds --noprompt --clear --file \"vexakey-empty.conf\"",
                "--load-conns --file \"vexakey-empty.conf\"",
            }));
  EXPECT_FALSE(swanctl_.Loaded());
  // An empty folder means that vexakey-empty.conf, written just for the removal, is gone as well
  // as vexakey.conf.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  // The file goes last, so a guard that watches it stays until the tunnel is unloaded.
  EXPECT_TRUE(swanctl_.file_at_unload);
  EXPECT_EQ(dialog_.events, (std::vector<std::string>{"close run value 2", "stop timers", "end of call"}));
}

// The guard starts once the file that holds the key is written, before anything is
// loaded, so a client killed during the initiate leaves nothing behind either; it names
// the client by its process id only.
TEST_F(SwanctlToolTest, GuardStartsOnceTheFileIsWrittenAndBeforeTheTunnelIsLoaded) {
  host_.tunnel_guard = dir_.path() / "base" / "ipseclose";
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  const std::string start =
      "start \"" + host_.tunnel_guard.string() + "\" --guard " + std::to_string(::getpid()) + " (file written)";
  EXPECT_EQ(swanctl_.Commands(), (std::vector<std::string>{
                                     "--list-conns --raw",
                                     start,
                                     "--load-creds --noprompt --file \"vexakey.conf\"",
                                     "--load-conns --file \"vexakey.conf\"",
                                     "--initiate --child vexakey --timeout 10",
                                 }));
  // The program's path is quoted, so a blank in it does not split the command.
  EXPECT_EQ(GuardCommand(host_.tunnel_guard, 42), "\"" + host_.tunnel_guard.string() + "\" --guard 42");
}

// Without a guard program, or with one no command line can hold, nothing is started; a
// set-up that fails before the file is written starts none either.
TEST_F(SwanctlToolTest, NoGuardWithoutAProgramOrAFile) {
  struct Case {
    std::string guard;
    bool foreign_connection;
  };
  // The last case has a usable guard path, so there it is the foreign connection alone that keeps
  // the guard from starting.
  const Case cases[] = {{"", false}, {(dir_.path() / "a\"b" / "ipseclose").string(), false},
                        {(dir_.path() / "ipseclose").string(), true}};
  for (const Case& c : cases) {
    host_.tunnel_guard = c.guard;
    swanctl_.foreign = c.foreign_connection ? std::set<std::string>{"office"} : std::set<std::string>{};
    ASSERT_TRUE(Apply(IPSEC_APPLY));
    ASSERT_TRUE(Apply(IPSEC_REMOVE));
    // The list covers the earlier cases too, as the fake is shared by the whole loop.
    for (const std::string& command : swanctl_.Commands()) {
      EXPECT_FALSE(command.starts_with("start ")) << c.guard << ": " << command;
    }
  }
}

// A removal after the client has gone does not wait for the router's word.
TEST_F(SwanctlToolTest, RemovalAfterTheClientWentIsForced) {
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  host_.client_gone = true;
  ASSERT_TRUE(Apply(IPSEC_REMOVE));
  const auto commands = swanctl_.Commands();
  ASSERT_GE(commands.size(), 5u);
  // With no guard the set-up takes four commands, so index 4 is the first of the removal. A normal
  // removal has no --force and allows 5 seconds instead of 2.
  EXPECT_EQ(commands[4], "--terminate --ike vexakey --force --timeout 2");
  EXPECT_FALSE(swanctl_.Loaded());
  EXPECT_FALSE(std::filesystem::exists(folder_ / kConnectionFileName));
}

TEST_F(SwanctlToolTest, PresharedKeyIsInNoCommandLine) {
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  ASSERT_TRUE(Apply(IPSEC_REMOVE));
  // With no command lines the loop would check nothing and still pass.
  ASSERT_FALSE(swanctl_.Texts().empty());
  for (const std::string& text : swanctl_.Texts()) {
    EXPECT_EQ(text.find(kPsk), std::string::npos) << text;
    // The hex form gives the key away just as the plain text does, so neither may appear.
    EXPECT_EQ(text.find("54756e6e656c50736b3432"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("\"" + program_.string() + "\" ")) << text;
    EXPECT_TRUE(text.ends_with(" --uri unix://" + (dir_.path() / "charon.vici").string())) << text;
  }
}

TEST_F(SwanctlToolTest, FailedInitiateSaysWhyAndLeavesNothingBehind) {
  // The last line alone would give only a general failure; the reason shown to the user comes from
  // the notify line before it.
  swanctl_.initiate_output = "[IKE] received NO_PROPOSAL_CHOSEN error notify\ninitiate failed: establishing failed\n";
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(host_.tunnel_failed);
  EXPECT_TRUE(g_bIpsecApplied);  // the result handler removes it, as for every class
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "The IPsec tunnel was not set up: the router refused the IKE or ESP proposals.");
  const auto commands = swanctl_.Commands();
  ASSERT_GE(commands.size(), 5u);
  // The set-up itself cleans up after its four commands: this fifth one comes without any
  // IPSEC_REMOVE from the test.
  EXPECT_EQ(commands[4], "--terminate --ike vexakey --force --timeout 2");
  EXPECT_FALSE(swanctl_.Loaded());
  EXPECT_FALSE(std::filesystem::exists(folder_ / kConnectionFileName));
}

TEST_F(SwanctlToolTest, OtherConnectionsOfCharonAreLeftAlone) {
  swanctl_.foreign = {"office"};
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(host_.tunnel_failed);
  // The set-up stops at the listing. Not even a clean-up follows, since unloading would take
  // office away too.
  EXPECT_EQ(swanctl_.Commands(), std::vector<std::string>{"--list-conns --raw"});
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("charon holds other connections"), std::string::npos);
  EXPECT_EQ(swanctl_.foreign, std::set<std::string>{"office"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / kConnectionFileName));
}

TEST_F(SwanctlToolTest, UnreachableCharonIsSaid) {
  swanctl_.reachable = false;
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(host_.tunnel_failed);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("charon could not be reached"), std::string::npos) << lines_[0];
}

TEST_F(SwanctlToolTest, RouterNameIsResolvedForCharonAndForLaterRequests) {
  tunnel_.router_address = "router.example";
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_FALSE(host_.tunnel_failed);
  // The tool writes the address back into the caller's parameters, so later requests go to the
  // same router that charon was given. A name that does not resolve stays as it was, as the second
  // half shows.
  EXPECT_EQ(tunnel_.router_address, "10.99.1.1");
  EXPECT_NE(swanctl_.file_at_initiate.find("remote_addrs = 10.99.1.1\n"), std::string::npos);

  tunnel_.router_address = "unknown.example";
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(host_.tunnel_failed);
  EXPECT_EQ(tunnel_.router_address, "unknown.example");
}

TEST_F(SwanctlToolTest, WiderFolderIsNarrowedAndAForeignLinkIsNotFollowed) {
  std::filesystem::create_directories(folder_);
  // Opens the folder to everybody, 0777, so the 0700 seen at the initiate must come from the tool.
  std::filesystem::permissions(folder_, std::filesystem::perms::all);
  // A link where the file goes must be replaced, not written through.
  const std::filesystem::path target = dir_.path() / "elsewhere";
  // Writing through the link would replace this word with the connection file, preshared key
  // included.
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, folder_ / kConnectionFileName);
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_EQ(swanctl_.folder_mode_at_initiate, 0700u);
  EXPECT_EQ(swanctl_.file_mode_at_initiate, 0600u);
  EXPECT_EQ(test_support::FileText(target), "keep");
  // The removal must delete the link's own entry or its replacement, never the file the link
  // pointed to.
  ASSERT_TRUE(Apply(IPSEC_REMOVE));
  EXPECT_EQ(test_support::FileText(target), "keep");
}

TEST_F(SwanctlToolTest, WithoutSwanctlNothingRunsAndTheFileIsGone) {
  // Hides the fixture's setting until the end of this test, so it covers both the set-up and the
  // removal.
  test_support::ScopedEnv none("VEXAKEY_SWANCTL", "");
  ASSERT_TRUE(Apply(IPSEC_APPLY));
  EXPECT_TRUE(host_.tunnel_failed);
  EXPECT_TRUE(swanctl_.Commands().empty());
  ASSERT_TRUE(Apply(IPSEC_REMOVE));
  EXPECT_TRUE(swanctl_.Commands().empty());
}

// The second argument of OsClassOf says whether strongSwan is ready, and it matters for a Linux
// version only: xp stays "xp", and an unknown version stays "other" even when it is true. The
// class "other" does not by itself mean a lacking tool, as the last Windows case shows.
TEST(LinuxClass, ChosenByStrongswanOnLinuxOnly) {
  using vexakey::platform::OsVersion;
  const OsVersion linux_kernel{6, 1, 0, vexakey::platform::kPlatformLinux};
  const OsVersion xp{5, 1, 2600, vexakey::platform::kPlatformWin32Nt};
  EXPECT_EQ(OsClassOf(linux_kernel, true), "linux");
  EXPECT_EQ(OsClassOf(linux_kernel, false), "other");
  EXPECT_EQ(OsClassOf(xp, true), "xp");
  EXPECT_EQ(OsClassOf(std::nullopt, true), "other");
  EXPECT_TRUE(LacksIpsecTool(linux_kernel, "other"));
  EXPECT_FALSE(LacksIpsecTool(linux_kernel, "linux"));
  EXPECT_FALSE(LacksIpsecTool(OsVersion{4, 0, 0, vexakey::platform::kPlatformWin32Windows}, "other"));
}

TEST(LinuxClass, StrongswanReadyNeedsTheProgramAndTheSocket) {
  test_support::TempDir dir;
  const std::filesystem::path program = dir.path() / "swanctl";
  std::ofstream(program) << "#!/bin/false\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  test_support::ScopedEnv swanctl("VEXAKEY_SWANCTL", program.string());
  test_support::ScopedEnv uri("VEXAKEY_VICI_URI", "unix://" + (dir.path() / "charon.vici").string());
  EXPECT_FALSE(StrongswanReady());  // no socket
  {
    // The address goes into a command line, so one with a quote is refused as a whole. The block
    // ends the setting, and the one outside it applies again.
    test_support::ScopedEnv quoted("VEXAKEY_VICI_URI", "unix:///run/a\"b");
    EXPECT_FALSE(ViciUri());
  }
  {
    // A bare name is refused even though the variable is set: the program must be given by its
    // full path.
    test_support::ScopedEnv relative("VEXAKEY_SWANCTL", "swanctl");
    EXPECT_FALSE(SwanctlProgram());
  }
  test_support::ScopedEnv none("VEXAKEY_SWANCTL", "");
  EXPECT_FALSE(SwanctlProgram());
}

}  // namespace
