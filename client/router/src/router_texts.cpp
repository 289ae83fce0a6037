// The router dialogue's message triples, as the program has them.
#include "vexakey/router/router_texts.h"

namespace vexakey::router {

constexpr Triple kHttpsConnectionFail = {
    "Connection fail from program to router with HTTPS.",
    "连结到路由器失败",
    "連線到路由器失敗"};

constexpr Triple kAccountDataFail = {
    "Fail to get the specific account data from router.",
    "从路由器取得用户数据失败",
    "從路由器取得使用者資料失敗"};

constexpr Triple kHttpsVersionFail = {
    "HTTPS Version Fail",
    "HTTPS版本不正确",
    "HTTPS版本不正確"};

constexpr Triple kStopVpnFailed = {
    "Stop VPN connection failed !",
    "VPN断线失败",
    "VPN中斷連線失敗"};

}  // namespace vexakey::router
