// Start with login and auto connect through the tray commands and check box 1094: what
// each handler asks, shows, writes and leaves ticked, for every starting state.
#include "vexakey/startup/startup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "startup_world.h"
#include "vexakey/startup/auto_connect_pin.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/texts/language.h"
#include "vexakey/texts/messages.h"

namespace {

using vexakey::texts::Pick;
using startup_test::StartupWorld;

constexpr const char* kProgram = "/opt/vexakey/VexaKey";
const std::string kAutoStart = std::string("/opt/vexakey") + std::string(vexakey::startup::kAutoStartCommand);
constexpr vexakey::startup::StartupEdition kUser{vexakey::startup::kUserStartValue, false};
constexpr vexakey::startup::StartupEdition kAdmin{vexakey::startup::kAdminStartValue, true};

class FakeDialog final : public vexakey::startup::StartupSettingsHost {
 public:
  bool AskYesNo(std::string_view text) override {
    // Recorded before the answer is returned, so a question answered No still counts as asked.
    asked.emplace_back(text);
    return answer_yes;
  }
  void ShowNotice(std::string_view text) override { shown.emplace_back(text); }
  int Language() const override { return language; }
  bool AutoConnectTicked() const override { return ticked; }
  void SetAutoConnectTicked(bool on) override { ticked = on; }
  bool AutoRun() const override { return auto_run; }
  void SetAutoRun(bool on) override { auto_run = on; }
  std::string ProgramPath() const override { return kProgram; }

  bool answer_yes = true;
  int language = vexakey::texts::LANGUAGE_ENGLISH;
  bool ticked = false;
  bool auto_run = false;
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

// Start with login and auto connect both recorded as set, the PIN kept.
struct Settings {
  bool auto_run;
  bool ticked;
};

void Arrange(FakeDialog& dialog, const Settings& settings) {
  dialog.auto_run = settings.auto_run;
  dialog.ticked = settings.ticked;
  vexakey::startup::WriteRunValue(vexakey::startup::kUserStartValue, settings.auto_run ? kProgram : "");
  vexakey::startup::WriteRunValue(vexakey::startup::kAutoStartValue, settings.ticked ? kAutoStart : "");
  if (settings.ticked) {
    ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin("246810"));
  }
}

bool PinKept() {
  std::string pin;
  return vexakey::startup::StoredAutoConnectPin(&pin);
}

// The case tables fill this by position, so the field order matters. {true, false, kProgram, "",
// false, {kAskAutoRun}, {}} reads: start with login on, box clear, program path stored, no auto
// connect value, no PIN, one question, no notice.
struct Outcome {
  bool auto_run;
  bool ticked;
  std::string start_value;
  std::string auto_start_value;
  bool pin_kept;
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

Outcome Observe(const FakeDialog& dialog) {
  return {dialog.auto_run, dialog.ticked, vexakey::startup::ReadRunValue(vexakey::startup::kUserStartValue),
          vexakey::startup::ReadRunValue(vexakey::startup::kAutoStartValue), PinKept(), dialog.asked, dialog.shown};
}

// EXPECT rather than ASSERT lets one run report all differing fields, and the label names the
// table row.
void ExpectOutcome(const Outcome& actual, const Outcome& expected, const std::string& label) {
  EXPECT_EQ(actual.auto_run, expected.auto_run) << label;
  EXPECT_EQ(actual.ticked, expected.ticked) << label;
  EXPECT_EQ(actual.start_value, expected.start_value) << label;
  EXPECT_EQ(actual.auto_start_value, expected.auto_start_value) << label;
  EXPECT_EQ(actual.pin_kept, expected.pin_kept) << label;
  EXPECT_EQ(actual.asked, expected.asked) << label;
  EXPECT_EQ(actual.shown, expected.shown) << label;
}

const std::string kAskAutoRun(Pick(vexakey::texts::kConfirmAutoRunOverAutoConnect, 0));
const std::string kAskAutoConnect(Pick(vexakey::texts::kConfirmAutoConnectOverAutoRun, 0));
const std::string kNextLogin(Pick(vexakey::texts::kNextLoginNotice, 0));

TEST(StartupSettings, AutoRunTurnsAutoConnectOffInEitherDirection) {
  struct Case {
    std::string label;
    Settings before;
    bool answer_yes;
    Outcome expected;
  };
  const Case cases[] = {
      {"off, auto connect ticked, Yes", {false, true}, true, {true, false, kProgram, "", false, {kAskAutoRun}, {}}},
      {"off, auto connect ticked, No: nothing changes",
       {false, true}, false, {false, true, "", kAutoStart, true, {kAskAutoRun}, {}}},
      {"off, nothing else set, Yes", {false, false}, true, {true, false, kProgram, "", false, {kAskAutoRun}, {}}},
      // Switching it off asks nothing, yet clears auto connect and unticks 1094.
      {"on, auto connect ticked", {true, true}, false, {false, false, "", "", false, {}, {}}},
      {"on", {true, false}, false, {false, false, "", "", false, {}, {}}},
  };
  for (const Case& c : cases) {
    StartupWorld world;
    FakeDialog dialog;
    dialog.answer_yes = c.answer_yes;
    Arrange(dialog, c.before);
    vexakey::startup::OnAutoRun(dialog, kUser);
    ExpectOutcome(Observe(dialog), c.expected, c.label);
    EXPECT_EQ(std::filesystem::exists(world.Autostart() / "vexakey-autostart.desktop"),
              !c.expected.auto_start_value.empty())
        << c.label;
    EXPECT_EQ(std::filesystem::exists(world.Autostart() / "vexakey-u.desktop"), c.expected.auto_run) << c.label;
  }
}

TEST(StartupSettings, TheAutoConnectBoxOnlyTurnsStartWithLoginOff) {
  struct Case {
    std::string label;
    Settings before;
    bool box_after_click;
    bool answer_yes;
    Outcome expected;
  };
  const Case cases[] = {
      // Unticking writes nothing now: the value and PIN go at the next login or exit.
      {"unticked", {false, true}, false, true, {false, false, "", kAutoStart, true, {}, {kNextLogin}}},
      {"ticked, Yes", {true, false}, true, true, {false, true, "", "", false, {kAskAutoConnect}, {kNextLogin}}},
      {"ticked, No: the box goes back", {true, false}, true, false,
       {true, false, kProgram, "", false, {kAskAutoConnect}, {}}},
  };
  for (const Case& c : cases) {
    StartupWorld world;
    FakeDialog dialog;
    dialog.answer_yes = c.answer_yes;
    Arrange(dialog, c.before);
    dialog.ticked = c.box_after_click;
    vexakey::startup::OnChkAutoConnect(dialog, kUser);
    ExpectOutcome(Observe(dialog), c.expected, c.label);
    EXPECT_EQ(std::filesystem::exists(world.Autostart() / "vexakey-u.desktop"), c.expected.auto_run) << c.label;
  }
}

TEST(StartupSettings, DisableAutoConnectActsOnlyWhileTheBoxIsTicked) {
  {
    StartupWorld world;
    FakeDialog dialog;
    Arrange(dialog, {false, true});
    vexakey::startup::OnDisableAutoConnect(dialog);
    ExpectOutcome(Observe(dialog), {false, false, "", "", false, {}, {kNextLogin}}, "ticked");
    EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-autostart.desktop"));
  }
  {
    StartupWorld world;
    FakeDialog dialog;
    Arrange(dialog, {true, false});
    vexakey::startup::OnDisableAutoConnect(dialog);
    ExpectOutcome(Observe(dialog), {true, false, kProgram, "", false, {}, {}}, "not ticked");
  }
}

TEST(StartupSettings, MessagesComeInTheDialogsLanguage) {
  for (const int language :
       {vexakey::texts::LANGUAGE_SIMPLIFIED_CHINESE, vexakey::texts::LANGUAGE_TRADITIONAL_CHINESE}) {
    StartupWorld world;
    FakeDialog dialog;
    dialog.language = language;
    vexakey::startup::OnAutoRun(dialog, kUser);
    dialog.ticked = true;
    vexakey::startup::OnChkAutoConnect(dialog, kUser);
    const std::vector<std::string> asked{std::string(Pick(vexakey::texts::kConfirmAutoRunOverAutoConnect, language)),
                                         std::string(Pick(vexakey::texts::kConfirmAutoConnectOverAutoRun, language))};
    EXPECT_EQ(dialog.asked, asked);
    EXPECT_EQ(dialog.shown, std::vector<std::string>{std::string(Pick(vexakey::texts::kNextLoginNotice, language))});
  }
}

TEST(StartupSettings, TheAdministratorEditionTogglesItsOwnValueAtOnce) {
  StartupWorld world;
  FakeDialog dialog;
  Arrange(dialog, {false, true});
  vexakey::startup::OnAutoRun(dialog, kAdmin);
  EXPECT_TRUE(dialog.auto_run);
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kAdminStartValue), kProgram);
  EXPECT_TRUE(std::filesystem::exists(world.Autostart() / "vexakey-p.desktop"));
  vexakey::startup::OnAutoRun(dialog, kAdmin);
  EXPECT_FALSE(dialog.auto_run);
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kAdminStartValue), "");
  EXPECT_TRUE(dialog.asked.empty());
  // The user edition's settings are not the administrator edition's business.
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kAutoStartValue), kAutoStart);
  EXPECT_TRUE(dialog.ticked);
  EXPECT_TRUE(PinKept());
}

}  // namespace
