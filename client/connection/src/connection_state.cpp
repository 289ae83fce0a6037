/*
 * Holds the values a connection's workers and dialog share; the reset puts back the retry counters
 * but leaves the router address and port as they were.
 */
#include "connection_state.h"

#include "vexakey/host/host_state.h"

namespace vexakey::connection {

std::atomic<int> g_nInterfaceIndex{1};
std::atomic<int> g_nInterfaceCount{0};
std::atomic<int> g_nEchoFailures{0};
std::string g_szRouterAddr;
std::string g_szPort = "443";
std::string g_szStatus;
std::string g_szLanIp;
std::string g_szSecureSubnet;

void ResetRetryState() {
  g_nInterfaceIndex = 1;
  g_nEchoFailures = 0;
  host::g_LocalAddressTable.count = 0;
  host::g_LocalAddressTable.index = 1;
}

}  // namespace vexakey::connection
