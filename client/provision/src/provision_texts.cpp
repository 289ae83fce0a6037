// The provisioning messages, as the administrator edition words them.
#include "vexakey/provision/provision_texts.h"

namespace vexakey::provision {

// Holds the provisioning texts, each in the order English, Simplified, Traditional Chinese. The
// header's extern declarations must come first: without them constexpr would give these constants
// internal linkage, and other sources could not link to them. Message::Is compares the English
// alone, so two texts with the same English would be taken for one another.
constexpr Triple kNoGroupSetting = {"There are no VexaKey Group setting in router.", "路由器尚未设定任何VexaKey群组",
                                    "路由器尚未設定任何VexaKey群組"};
constexpr Triple kInputHostName = {"Please input Host Name.", "请输入用户名称", "請輸入用戶名稱"};
constexpr Triple kHostNameTooLong = {"Host Name too long.", "用户名称长度超过限制", "用戶名稱長度超過限制"};
constexpr Triple kMacOutOfRange = {"The MAC Address is out of range [00~ff] !", "MAC位置超过范围 [00~ff] !",
                                   "MAC位置超過範圍 [00~ff] !"};
constexpr Triple kIpOutOfRange = {"The IP Address is out of range [0~255] !", "IP位置超过范围 [0~255] !",
                                  "IP位置超過範圍 [0~255] !"};
constexpr Triple kWorkerNicDisconnected = {"NIC disconnected !", "网卡没有联机", "網卡沒有連線"};

// The "\r\n" must stay between the success and the question, since the first line also serves
// alone.
constexpr Triple kExportDone = {"Successed in exporting account data to USB key.\r\nExport another USB key?",
                                "汇出用户数据到USB Key 成功\r\n继续export其他USB key?",
                                "匯出用戶數據到USB Key 成功\r\n繼續export其他USB key?"};

// The refused characters are written out in each language, apart from the code that tests them, so
// a change there needs all three lines changed.
constexpr Triple kRouterUserRefused = {
    "Router username may not contain : or any of these characters: ` @ ? # ; / \" & ~ % ^ \\ | { } < >",
    "路由器用户登入名称不可含有 : 或以下特殊字符: ` @ ? # ; / \" & ~ % ^ \\ | { } < >",
    "路由器使用者登入名稱不可含有 : 或以下特殊字元: ` @ ? # ; / \" & ~ % ^ \\ | { } < >"};
constexpr Triple kHostNameRefused = {
    "Host Name may not contain blanks, = or any of these characters: ` @ ? # ; / \" & ~ % ^ \\ | { } < >",
    "用户名称不可含有空格、= 或以下特殊字符: ` @ ? # ; / \" & ~ % ^ \\ | { } < >",
    "用戶名稱不可含有空格、= 或以下特殊字元: ` @ ? # ; / \" & ~ % ^ \\ | { } < >"};

}  // namespace vexakey::provision
