// The built programs on a real X server with a real window manager (openbox), where the
// window manager decides what is shown and what has the keyboard: a user types the PIN
// as soon as the window appears, without clicking into it first, and an automatic start
// on a desktop without any tray leaves a minimised window that a click brings back.
#include <QProcess>

#include <string>
#include <tuple>

#include "e2e_fixture.h"
#include "virtual_screen.h"

namespace e2e {
namespace {

constexpr const char* kTitle = "VexaKEY Security";
constexpr int kStartMs = 30000;
constexpr int kLoginMs = 60000;

class WindowManagerTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
    ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  }

  void StartWindowManager(bool focus_new_windows) {
    ASSERT_TRUE(screen.StartWindowManager(focus_new_windows)) << "openbox did not take the screen";
  }

  void TearDown() override {
    client.kill();
    client.waitForFinished();
  }

  void Start(const std::string& program, const QStringList& arguments) {
    StartProgram(client, program, arguments, screen.ProgramEnvironment());
    ASSERT_TRUE(client.waitForStarted()) << program;
  }

  std::string Log() { return ClientLog() + client.readAllStandardError().toStdString(); }

  VirtualScreen screen;
  QProcess client;
};

// One edition's way from the PIN page to the router.
struct TypedLogin {
  const char* program;
  // What the user types on the page the PIN leads to, for the router at that address.
  bool (*next_page)(const VirtualScreen& screen, const std::string& router_address);
  const char* request;  // the router's first request that only that page can send
};

bool PressConnect(const VirtualScreen& screen, const std::string&) { return screen.Press("Return"); }

bool LogInToTheRouter(const VirtualScreen& screen, const std::string& router_address) {
  return screen.Type(router_address) && screen.Press("Tab") && screen.Type("admin") && screen.Press("Tab") &&
         screen.Type(kRouterPassword) && screen.Press("Return");
}

const TypedLogin kTypedLogins[] = {
    {"VexaKey", PressConnect, "start"},                   // the connection page: Enter connects
    {"VexaKeyAdmin", LogInToTheRouter, "loadgrouplist"},  // the router login page: its three fields
};

// Each edition under a window manager that gives new windows the keyboard and under one
// that leaves it to the program.
class TypedLoginTest : public WindowManagerTest,
                       public ::testing::WithParamInterface<std::tuple<TypedLogin, bool>> {};

TEST_P(TypedLoginTest, ThePinTypedAsSoonAsTheWindowShowsLogsIn) {
  const auto& [login, focus_new_windows] = GetParam();
  StartWindowManager(focus_new_windows);
  if (HasFatalFailure()) return;
  Start(login.program, {});
  std::string window;
  ASSERT_TRUE(WaitUntil([&] { return !(window = screen.Window(kTitle, true)).empty(); }, kStartMs)) << Log();
  ASSERT_TRUE(WaitUntil([&] { return screen.ActiveWindow() == window; }, kStartMs)) << "the window is not active";
  // Right away, with no click: the keys go where the window manager sends them.
  ASSERT_TRUE(screen.Type(kUserPin) && screen.Press("Return"));
  ASSERT_TRUE(login.next_page(screen, router->address()));
  EXPECT_TRUE(WaitUntil([&] { return Requests(login.request) > 0; }, kLoginMs)) << Log() << router->LogText();
}

std::string TypedLoginName(const ::testing::TestParamInfo<std::tuple<TypedLogin, bool>>& named) {
  const auto& [login, focus_new_windows] = named.param;
  return std::string(login.program) + (focus_new_windows ? "_NewWindowsGetTheKeyboard" : "_TheProgramTakesTheKeyboard");
}

INSTANTIATE_TEST_SUITE_P(BothEditions, TypedLoginTest,
                         ::testing::Combine(::testing::ValuesIn(kTypedLogins), ::testing::Bool()), TypedLoginName);

bool Iconic(const VirtualScreen& screen, const std::string& window) {
  return screen.Property(window, "WM_STATE").find("Iconic") != std::string::npos;
}

bool HiddenFlag(const VirtualScreen& screen, const std::string& window) {
  return screen.Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

TEST_F(WindowManagerTest, AnAutomaticStartWithoutATrayLeavesAMinimisedWindowThatAClickRestores) {
  StartWindowManager(true);
  if (HasFatalFailure()) return;
  Start("VexaKey", AutomaticStartArguments());
  std::string window;
  const bool minimised = WaitUntil(
      [&] { return !(window = screen.Window(kTitle, false)).empty() && Iconic(screen, window); }, kStartMs);
  ASSERT_TRUE(minimised) << "no minimised window: " << screen.Property(window, "WM_STATE") << Log();
  EXPECT_TRUE(HiddenFlag(screen, window)) << screen.Property(window, "_NET_WM_STATE");

  ASSERT_TRUE(screen.Activate(window));
  const bool restored = WaitUntil(
      [&] { return screen.ActiveWindow() == window && screen.Window(kTitle, true) == window; }, kStartMs);
  EXPECT_TRUE(restored) << screen.Property(window, "WM_STATE") << Log();
  EXPECT_FALSE(Iconic(screen, window));
  EXPECT_FALSE(HiddenFlag(screen, window));
}

}  // namespace
}  // namespace e2e
