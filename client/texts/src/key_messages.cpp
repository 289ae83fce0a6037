// The key jobs' message triples, as the program words them (the Traditional "KEY" of the
// format message and the Simplified texts' own punctuation included).
#include "vexakey/texts/key_messages.h"

namespace vexakey::texts {

// The three texts are matched to a language by position: English, Simplified, Traditional. Two
// swapped texts would still compile, and Pick would then show the wrong language.
constexpr Triple kFindKeyFail = {"Fail to find USB key", "寻找USB Key失败", "尋找USB Key失敗"};
// Names the router as the source, while kGetKeyDataFail names the USB key; the pair tells the user
// which side of the copy failed.
constexpr Triple kGetAccountDataFail = {"Fail to get the specific account data from router.", "从路由器取得用户数据失败",
                                        "從路由器取得使用者資料失敗"};
constexpr Triple kGetKeyDataFail = {"Fail to get data from USB key.", "从USB Key取出数据失败", "從USB Key取出資料失敗"};
constexpr Triple kFormatKeyFail = {"Fail to format USB key.", "格式化USB Key失败", "格式化USB KEY失敗"};
constexpr Triple kStoreAccountDataFail = {"Fail to store account data to USB Key.", "储存用户数据到USB Key失败",
                                          "儲存用戶資料到USB Key失敗"};

// Asks for the one PIN of a login; the Old, New and Confirm prompts below each name their own
// field.
constexpr Triple kInputPin = {"Please input PIN Code.", "请输入口令", "請輸入密碼"};
constexpr Triple kPinIncorrect = {"The PIN Code is incorrect.", "口令不正确", "密碼不正確"};
constexpr Triple kInputOldPin = {"Please input Old PIN Code.", "请输入旧口令", "請輸入舊密碼"};
constexpr Triple kInputNewPin = {"Please input New PIN Code.", "请输入新口令", "請輸入新密碼"};
constexpr Triple kInputConfirmPin = {"Please input Confirm PIN Code.", "请输入确认新口令", "請輸入確認新密碼"};
// Names both fields, since a mismatch does not show which of the two was mistyped.
constexpr Triple kPinsDiffer = {"New Pin Code & Confirm Pin Code are different!", "新口令与确认新口令不同!",
                                "新密碼與確認新密碼不同!"};
// Kept apart from kPinIncorrect because a PIN change involves three entries, and the text has to
// say which one was refused.
constexpr Triple kOldPinIncorrect = {"The Old PIN Code is incorrect.", "旧口令不正确", "舊密碼不正確"};
constexpr Triple kChangePinFail = {"Fail to change PIN code in USB key.", "变更口令失败", "變更密碼失敗"};
constexpr Triple kChangePinDone = {"Successed in changing PIN Code to USB key.", "变更口令成功", "變更密碼成功"};

constexpr Triple kLastPinTryWarning = {
    "One more wrong PIN Code erases the USB key to factory default: its account data is lost.",
    "若再输入一次错误的口令，将删除USB Key资料以及回复原出厂预设值。",
    "若再輸入一次錯誤的密碼，將刪除USB Key資料以及回復原出廠預設值。"};

constexpr Triple kNoSmartCardService = {
    "pcscd is not running: VexaKey needs this smart-card service to reach the USB key.\n"
    "Start it with \"sudo systemctl start pcscd\", then try again.",
    "pcscd没有运行：VexaKey需要此智能卡服务才能存取USB Key。\n请以\"sudo systemctl start pcscd\"启动后再试一次。",
    "pcscd沒有執行：VexaKey需要此智慧卡服務才能存取USB Key。\n請以\"sudo systemctl start pcscd\"啟動後再試一次。"};
constexpr Triple kNoKeyReader = {"No USB key reader was found.\nPlug the USB key into this computer, then try again.",
                                 "找不到USB Key读卡器。\n请将USB Key接上您的计算机后再试一次。",
                                 "找不到USB Key讀卡機。\n請將USB Key接上您的電腦後再試一次。"};
constexpr Triple kNoKeyInReader = {"No USB key is in the reader.\nInsert the USB key, then try again.",
                                   "读卡器中没有USB Key。\n请插入USB Key后再试一次。",
                                   "讀卡機中沒有USB Key。\n請插入USB Key後再試一次。"};
constexpr Triple kNotOurKey = {"The card in the reader is not a VexaKey key.\nInsert your USB key, then try again.",
                               "读卡器中的卡不是VexaKey Key。\n请插入您的USB Key后再试一次。",
                               "讀卡機中的卡不是VexaKey Key。\n請插入您的USB Key後再試一次。"};

constexpr Triple kEraseKeyFail = {"Fail to erase data from USB Key.", "删除USB Key资料失败", "刪除USB Key資料失敗"};
// The only question among the three erase texts; kEraseKeyFail and kEraseKeyDone report the
// outcome.
constexpr Triple kConfirmEraseKey = {"Do you really want erase USB key to factory default?",
                                     "您确认需要删除USB Key资料以及立即回复原出厂预设值?",
                                     "您確認需要刪除USB Key資料以及立即回復原出廠預設值?"};
constexpr Triple kEraseKeyDone = {"Success to erase and restore data in USB key to default.",
                                  "删除Key资料以及回复原出厂预设值成功", "刪除Key資料以及回復原出廠預設值成功"};

constexpr Triple kInputRouterIp = {"Please input Router IP address.", "请输入路由器IP", "請輸入路由器IP"};
constexpr Triple kInputRouterUser = {"Please input Router username.", "请输入路由器用户登入名称",
                                     "請輸入路由器使用者登入名稱"};
// States no limit, so the text still holds if the permitted length changes; the same goes for
// kRouterPasswordTooLong.
constexpr Triple kRouterUserTooLong = {"Username too long.", "用户登入名称长度超过限制", "使用者登入名稱長度超過限制"};
// The Traditional text equals that of kInputPin, so a shown text cannot be used to tell which of
// the two messages it came from.
constexpr Triple kInputRouterPassword = {"Please input Router password.", "请输入路由器登入口令", "請輸入密碼"};
constexpr Triple kRouterPasswordTooLong = {"Password too long.", "登入口令长度超过限制", "密碼長度超過限制"};

namespace {

// A double quote, a blank, each refused character followed by a blank, a double quote.
std::string RefusedCharacterLine() {
  // For the two characters # and & the result is " # & ": the opening quote brings its own blank,
  // and the blank after the last character stands before the closing quote.
  std::string line = "\" ";
  for (const char c : kRefusedPasswordCharacters) {
    line += c;
    line += ' ';
  }
  return line + "\"";
}

}  // namespace

// The sentence is built, not kept as a Triple, because the characters stand in the middle of it.
// They come from kRefusedPasswordCharacters, so a change to that set reaches all three languages.
std::string RefusedPasswordMessage(int language) {
  const std::string characters = RefusedCharacterLine();
  switch (language) {
    case LANGUAGE_ENGLISH:
      // Adjacent literals are joined before + is applied, so the first + already has a std::string
      // on its right; two bare literals could not be added.
      return "The VexaKey utility cannot work normally\n"
             "If router`s login password contains the following characters:\n" +
             characters + ".\nPlease change your router`s login password without those characters.";
    case LANGUAGE_SIMPLIFIED_CHINESE:
      return "若是路由器的登入口令含有以下特殊字符\n" + characters +
             "，\n会导致VexaKey Utility无法正常使用，\n请修改路由器的登入口令为不含这些特殊字符";
    case LANGUAGE_TRADITIONAL_CHINESE:
      return "若是路由器的登入密碼含有以下特殊字元\n" + characters +
             "，\n會導致VexaKey Utility無法正常使用，\n請修改路由器的登入密碼為不含這些特殊字元";
    // An unknown language yields no message, in line with Pick.
    default:
      return "";
  }
}

}  // namespace vexakey::texts
