// What a connection shares between the dialog and its workers: which router address,
// port and local address are being tried, the values of the router's reply the echo and
// the disconnect use, and the echo's failure count.
//
// Workers write these while the dialog waits for nothing of them, and the dialog reads
// them only between a worker's requests, so the texts need no lock; the counters the
// echo and the result handler change are atomic.
#pragma once

#include <atomic>
#include <string>

namespace vexakey::connection {

extern std::atomic<int> g_nInterfaceIndex;  // 1-based WAN slot of the profile being tried
extern std::atomic<int> g_nInterfaceCount;  // highest non-empty WAN slot, 0 to 4
extern std::atomic<int> g_nEchoFailures;    // failed echoes in a row, 0 to 6
extern std::string g_szRouterAddr;          // the router address in use
extern std::string g_szPort;                // the HTTPS port in use
extern std::string g_szStatus;              // the status text of the last response reply
extern std::string g_szLanIp;               // the router's LAN address, reached through the tunnel
extern std::string g_szSecureSubnet;        // the subnet behind the tunnel

// The dialog's reset before it starts a connect or a disconnect: interface 1, local
// address 1 of none, no echo failure.
void ResetRetryState();

}  // namespace vexakey::connection
