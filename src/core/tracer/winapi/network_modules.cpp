// ws2_32 and iphlpapi: the emulated machine has a network stack but no
// adapters, connections or statistics worth a line; nothing reaches the
// host's network.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

namespace ryx::winapi {
namespace {

constexpr uint32_t kErrorSuccess = 0, kErrorBufferOverflow = 111, kErrorInsufficientBuffer = 122,
                   kErrorNoData = 232, kErrorInvalidParameter = 87;
constexpr uint32_t kWsaEFault = 10014, kWsaNotInitialised = 10093;
constexpr uint32_t kWsaDataSize = 400;

void zero(TApiCall& c) { c.returns(0); }

// WSADATA: the version asked (2.2 at most), the highest, two texts, zeros.
void startup(TApiCall& c) {
  const uint8_t blank[kWsaDataSize] = {};
  const uint32_t data = c.arg(1);
  if (!c.write(data, blank, kWsaDataSize)) return c.returns(kWsaEFault);
  const uint32_t asked = c.arg(0) & 0xFFFF;
  c.put16(data, uint16_t(asked > 0x0202 || (asked & 0xFF) > 2 ? 0x0202 : asked));
  c.put16(data + 2, 0x0202);
  c.copyText(data + 4, 257, "WinSock 2.0", false);
  c.copyText(data + 261, 129, "Running", false);
  c.returns(kErrorSuccess);
}

// A table of entries counted by its first dword: an empty one.
void emptyTable(TApiCall& c) {
  const uint32_t table = c.arg(0), size = c.arg(1);
  if (!size) return c.returns(kErrorInvalidParameter);
  if (c.u32(size) < 4 || !table) {
    c.put32(size, 4);
    return c.returns(kErrorInsufficientBuffer);
  }
  c.returns(c.put32(table, 0) ? kErrorSuccess : kErrorInvalidParameter);
}

// FIXED_INFO: the host name and nothing else.
void networkParams(TApiCall& c) {
  constexpr uint32_t kFixedInfoSize = 584;
  const uint32_t info = c.arg(0), size = c.arg(1);
  if (!size) return c.returns(kErrorInvalidParameter);
  if (c.u32(size) < kFixedInfoSize || !info) {
    c.put32(size, kFixedInfoSize);
    return c.returns(kErrorBufferOverflow);
  }
  const uint8_t blank[kFixedInfoSize] = {};
  if (!c.write(info, blank, kFixedInfoSize)) return c.returns(kErrorInvalidParameter);
  c.copyText(info, 132, "TRACED", false);
  c.put32(info + 308, 1);  // NodeType: broadcast
  c.returns(kErrorSuccess);
}

const TApiFunction kFunctions[] = {
    {"WSAStartup", startup, "dp"},
    {"WSACleanup", zero, ""},
    {"WSAGetLastError", [](TApiCall& c) { c.returns(kWsaNotInitialised); }, ""},
    {"gethostname", [](TApiCall& c) {
       c.returns(c.arg(1) > 6 && c.copyText(c.arg(0), c.arg(1), "TRACED", false) ? 0 : 0xFFFFFFFF);
     }, "pd"},
    // No name resolves: there is no name server.
    {"getaddrinfo", [](TApiCall& c) {
       constexpr uint32_t kWsaHostNotFound = 11001;
       c.put32(c.arg(3), 0);
       c.returns(kWsaHostNotFound);
     }, "sspp"},
    {"freeaddrinfo", [](TApiCall&) {}, "p"},
    {"GetAdaptersInfo", [](TApiCall& c) { c.returns(kErrorNoData); }, "pp"},
    {"GetAdaptersAddresses", [](TApiCall& c) { c.returns(kErrorNoData); }, "ddppp"},
    {"GetNetworkParams", networkParams, "pp"},
    {"GetIfTable", emptyTable, "ppd"},
    {"GetIpAddrTable", emptyTable, "ppd"},
    {"GetTcpTable", emptyTable, "ppd"},
    {"GetUdpTable", emptyTable, "ppd"},
    {"GetIpForwardTable", emptyTable, "ppd"},
    // Statistics: all zero.
    {"GetTcpStatistics", [](TApiCall& c) {
       const uint8_t blank[60] = {};
       c.returns(c.write(c.arg(0), blank, sizeof blank) ? kErrorSuccess : kErrorInvalidParameter);
     }, "p"},
    {"GetUdpStatistics", [](TApiCall& c) {
       const uint8_t blank[20] = {};
       c.returns(c.write(c.arg(0), blank, sizeof blank) ? kErrorSuccess : kErrorInvalidParameter);
     }, "p"},
};

}  // namespace

const TApiGroup kNetworkModules = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
