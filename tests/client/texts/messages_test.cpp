// Message box texts: exact bytes, line breaks and placeholders, and the host-check boxes.
// Expected texts are copied from the program's message tables.
#include "vexakey/texts/key_messages.h"
#include "vexakey/texts/messages.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vexakey::texts {
namespace {

constexpr int kEn = LANGUAGE_ENGLISH;
constexpr int kCn = LANGUAGE_SIMPLIFIED_CHINESE;
constexpr int kTw = LANGUAGE_TRADITIONAL_CHINESE;

TEST(Messages, ExactTexts) {
  struct Case {
    const Triple* message;
    int language;
    std::string_view expected;
  };
  const Case cases[] = {
      {&kHostCheckIntro, kEn,
       "As your OS is %s, please make sure your Windows is set as following conditions to make successful %s "
       "connection.\r\n"},
      {&kHostCheckIntro, kCn, "你所使用的为%s操作系统, 请确认你的计算机已完成以下设定, 以建立%s联机\r\n"},
      {&kHostCheckIntro, kTw, "你所使用的為%s作業系統, 請確認你的電腦已完成以下設定, 以建立%s連線\r\n"},
      {&kUacVistaSteps, kCn,
       "1. 开启 \"控制面板\" ->进入 \"用户帐户\" ->点选 \"打开或关闭用户帐户控制(UAC)\"\r\n"
       "2. 不勾选 \"使用用户帐户控制(UAC)]帮助保护您的计算机\""},
      {&kUacWindows7Steps, kEn,
       "1. Open \"Control Panel\" -> click \"User Accounts and Family Safety\" -> Select \"User Accounts\".\r\n"
       "2. Open \"Change User Accounts Control Setting\".\r\n3. Move the slider to \"Never Notify\"."},
      {&kUacWindows7Steps, kTw,
       "1. 開啟 \"控制台\" -> 進入 \"使用者帳戶和家庭安全\" -> 選擇 \"使用者帳戶\"\r\n"
       "2. 開啟 \"變更使用者帳戶控制設定\"\r\n3. 將滑動條拉到最底 \"不要通知\""},
      {&kFirewallSteps, kEn, "Open \"Control Panel\" -> Double click \"Windows Firewall\" -> Select \"Enable\""},
      {&kFirewallSteps, kCn, "开启 \"控制面板\" -> 进入 \"Windows防火墙\" -> 选择 \"启用\""},
      {&kDriverMissing, kEn, "The necessary driver or file didn't exist."},
      {&kDriverMissing, kCn, "驱动程序或档案不存在"},
      {&kDriverMissing, kTw, "驅動程式或檔案不存在"},
      // What to do when the smart-card service, a reader or the key is missing, and the
      // warning before the last PIN try: the client's own, in the style of the others.
      {&kNoSmartCardServiceAtStart, kEn,
       "pcscd is not running: VexaKey needs this smart-card service to reach the USB key.\n"
       "Start it with \"sudo systemctl start pcscd\", then start VexaKey again."},
      {&kNoSmartCardServiceAtStart, kCn,
       "pcscd没有运行：VexaKey需要此智能卡服务才能存取USB Key。\n请以\"sudo systemctl start pcscd\"启动后，再重新开启VexaKey。"},
      {&kNoSmartCardService, kCn,
       "pcscd没有运行：VexaKey需要此智能卡服务才能存取USB Key。\n请以\"sudo systemctl start pcscd\"启动后再试一次。"},
      {&kNoKeyReader, kEn, "No USB key reader was found.\nPlug the USB key into this computer, then try again."},
      {&kNoKeyReader, kCn, "找不到USB Key读卡器。\n请将USB Key接上您的计算机后再试一次。"},
      {&kNoKeyReader, kTw, "找不到USB Key讀卡機。\n請將USB Key接上您的電腦後再試一次。"},
      {&kNoKeyInReader, kEn, "No USB key is in the reader.\nInsert the USB key, then try again."},
      {&kNoKeyInReader, kCn, "读卡器中没有USB Key。\n请插入USB Key后再试一次。"},
      {&kLastPinTryWarning, kCn, "若再输入一次错误的口令，将删除USB Key资料以及回复原出厂预设值。"},
      {&kNoNic, kCn, "沒有偵測到可用的网卡"},
      {&kNicDisconnected, kTw, "網卡沒有連線"},
      {&kCantOpenTools, kEn, "Can't open tools directory !"},
      {&kConfirmDisconnect, kCn, "你确定要中止VPN联机吗?"},
      {&kConfirmSoftKeyOverAutoConnect, kEn,
       "Function:\"Auto Connect\"\nwill be cancel if \"VexaSoftKey\" be switch on, ok?"},
      {&kConfirmSoftKeyOverAutoConnect, kCn, "若使用VexaSoftKey功能\n自动连线功能将被关闭，\n是否接受?"},
      {&kConfirmSoftKeyOverAutoConnect, kTw, "若使用VexaSoftKey功能，\n自動連線功能將被關閉，\n是否接受?"},
      {&kConfirmAutoRunOverAutoConnect, kEn,
       "Function:\"Start with login\"\nwill be cancel if \"Auto Connect\" be switch on, ok?"},
      {&kConfirmAutoRunOverAutoConnect, kCn, "若使用登录时启动功能，\n自动连线功能将被关闭，\n是否接受?"},
      {&kConfirmAutoRunOverAutoConnect, kTw, "若使用登入時啟動功能，\n自動連線功能將被關閉，\n是否接受?"},
      {&kConfirmAutoConnectOverAutoRun, kEn,
       "Function:\"Auto Connect\"will be cancel if\n\"Start with login\"\nbe switch on, ok?"},
      {&kConfirmAutoConnectOverAutoRun, kCn, "若使用自动连线功能，\n登录时启动功能将被关闭，\n是否接受?"},
      {&kConfirmAutoConnectOverAutoRun, kTw, "若使用自動連線功能，\n登入時啟動功能將被關閉，\n是否接受?"},
      {&kNextLoginNotice, kEn, "You have changed the Auto Connect setting: it takes effect at your next login."},
      {&kNextLoginNotice, kCn, "您已变更自动联机设定，将在下次登录时生效 !"},
      {&kNextLoginNotice, kTw, "您已變更自動連線設定，將在下次登入時生效 !"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pick(*c.message, c.language), c.expected) << c.expected;
}

// Counts matches that don't overlap, since each search resumes behind the last match. The part
// must not be empty: the search would then stay at one position and never end.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  // For "a%s b%s" and "%s" the matches are at 1 and 5; the search from 7 finds nothing, so the
  // count is 2.
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(Messages, IntroHasTwoPlaceholdersAndEndsTheLine) {
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string_view intro = Pick(kHostCheckIntro, language);
    EXPECT_EQ(Count(intro, "%s"), 2u) << language;
    // With two "%s" found above, exactly two "%" means that no other percent sign is in the text.
    // A stray "%" or a "%d" would pass the first count and fail here.
    EXPECT_EQ(Count(intro, "%"), 2u) << language;
    // The steps follow the intro directly in the finished message, so without this ending they
    // would run on in the same line.
    EXPECT_TRUE(intro.ends_with("\r\n")) << language;
  }
}

TEST(HostCheckMessage, VistaUacInEnglish) {
  // Version 0 puts "Vista" in the first placeholder and picks the Vista steps; the second
  // placeholder takes "VexaKey". Two texts of the tables are thus joined with nothing between them
  // but the intro's own \r\n.
  EXPECT_EQ(HostCheckMessage(HostWarning::kUacOn, 0, kEn),
            "As your OS is Vista, please make sure your Windows is set as following conditions to make successful "
            "VexaKey connection.\r\n"
            "1. Open \"Control Panel\" -> Double click \"User Account\" -> Select \"Enable or disable User Account "
            "Control(UAC)\"\r\n2. Uncheck \"Use User Account Control\"");
}

TEST(HostCheckMessage, Windows7UacInTraditionalChinese) {
  // Version 1 changes both the name and the steps: three of them here, where Vista has two.
  EXPECT_EQ(HostCheckMessage(HostWarning::kUacOn, 1, kTw),
            "你所使用的為Windows 7作業系統, 請確認你的電腦已完成以下設定, 以建立VexaKey連線\r\n"
            "1. 開啟 \"控制台\" -> 進入 \"使用者帳戶和家庭安全\" -> 選擇 \"使用者帳戶\"\r\n"
            "2. 開啟 \"變更使用者帳戶控制設定\"\r\n3. 將滑動條拉到最底 \"不要通知\"");
}

TEST(HostCheckMessage, FirewallInSimplifiedChinese) {
  EXPECT_EQ(HostCheckMessage(HostWarning::kFirewallOff, 0, kCn),
            "你所使用的为Vista操作系统, 请确认你的计算机已完成以下设定, 以建立VexaKey联机\r\n"
            "开启 \"控制面板\" -> 进入 \"Windows防火墙\" -> 选择 \"启用\"");
  // Unlike the UAC steps, the firewall step doesn't depend on the version: 0 above and 1 here
  // change only the system's name in the intro.
  EXPECT_EQ(HostCheckMessage(HostWarning::kFirewallOff, 1, kEn),
            "As your OS is Windows 7, please make sure your Windows is set as following conditions to make "
            "successful VexaKey connection.\r\n"
            "Open \"Control Panel\" -> Double click \"Windows Firewall\" -> Select \"Enable\"");
}

TEST(HostCheckMessage, LaterVersionsAreNamedByNumberAndGetTheWindows7Steps) {
  // From 2 on the version is the minor number behind "6.", so 2 gives "Windows 6.2" and 3 gives
  // "Windows 6.3" below.
  EXPECT_EQ(HostCheckOsName(2), "Windows 6.2");
  const std::string message = HostCheckMessage(HostWarning::kUacOn, 3, kEn);
  EXPECT_TRUE(message.starts_with("As your OS is Windows 6.3, please")) << message;
  // Checking only the two ends is enough: the start proves the name, the end proves which steps
  // were chosen, and the text between them is compared in full by the tests above.
  EXPECT_TRUE(message.ends_with(Pick(kUacWindows7Steps, kEn))) << message;
}

TEST(HostCheckMessage, NothingForALanguageOutsideTheThree) {
  // The whole message is empty, without even the system's name or a line break. One index above
  // the range and one below are tried, each with a different warning.
  EXPECT_EQ(HostCheckMessage(HostWarning::kUacOn, 0, 3), "");
  EXPECT_EQ(HostCheckMessage(HostWarning::kFirewallOff, 1, -1), "");
}

}  // namespace
}  // namespace vexakey::texts
