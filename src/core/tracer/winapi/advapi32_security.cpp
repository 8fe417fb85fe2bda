// advapi32 and secur32: the process runs as one fixed user, TRACED\user,
// whose token answers the common questions; privileges are granted and
// services are out of reach.
#include "core/tracer/winapi/api_table.h"

#include <iterator>
#include <string>

namespace ryx::winapi {
namespace {

constexpr uint32_t kErrorAccessDenied = 5, kErrorInvalidHandle = 6, kErrorInvalidParameter = 87,
                   kErrorInsufficientBuffer = 122, kErrorMoreData = 234, kErrorNoneMapped = 1332;
constexpr uint32_t kToken = 0x7E00;
constexpr uint32_t kTokenUser = 1, kTokenElevationType = 18, kTokenElevation = 20;
constexpr uint32_t kNameSamCompatible = 2;
constexpr const char* kUser = "user";
constexpr const char* kDomainUser = "TRACED\\user";
constexpr const char* kUserSid = "S-1-5-21-0-0-0-1000";
// The SID S-1-5-21-0-0-0-1000: revision, five sub-authorities, authority 5.
constexpr uint8_t kSidBytes[] = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 3, 0, 0};

void fail(TApiCall& c, uint32_t error) {
  c.lastError(error);
  c.returns(0);
}

void one(TApiCall& c) { c.returns(1); }

void tokenInformation(TApiCall& c) {
  const uint32_t token = c.arg(0), kind = c.arg(1), info = c.arg(2), size = c.arg(3), needed = c.arg(4);
  if (token != kToken) return fail(c, kErrorInvalidHandle);
  uint32_t want;
  if (kind == kTokenUser) want = 8 + sizeof kSidBytes;
  else if (kind == kTokenElevationType || kind == kTokenElevation) want = 4;
  else return fail(c, kErrorInvalidParameter);
  if (needed) c.put32(needed, want);
  if (size < want || !info) return fail(c, kErrorInsufficientBuffer);
  bool ok;
  if (kind == kTokenUser) ok = c.put32(info, info + 8) && c.put32(info + 4, 0) && c.write(info + 8, kSidBytes, sizeof kSidBytes);
  else ok = c.put32(info, kind == kTokenElevationType ? 1 : 0);  // the default type; not elevated
  c.returns(ok ? 1 : 0);
}

// GetUserName: the size in characters with the zero, in and out.
void userName(TApiCall& c, bool wide) {
  const uint32_t buffer = c.arg(0), size = c.arg(1);
  const uint32_t want = uint32_t(std::char_traits<char>::length(kUser) + 1), room = c.u32(size);
  if (!c.put32(size, want)) return fail(c, kErrorInvalidParameter);
  if (room < want) return fail(c, kErrorInsufficientBuffer);
  c.returns(c.copyText(buffer, room, kUser, wide) ? 1 : 0);
}

// GetUserNameEx: the size without the zero on success, with it when short.
void userNameEx(TApiCall& c, bool wide) {
  const uint32_t buffer = c.arg(1), size = c.arg(2);
  if (c.arg(0) != kNameSamCompatible) return fail(c, kErrorNoneMapped);
  const uint32_t length = uint32_t(std::char_traits<char>::length(kDomainUser)), room = c.u32(size);
  if (room <= length) {
    c.put32(size, length + 1);
    return fail(c, kErrorMoreData);
  }
  if (!c.copyText(buffer, room, kDomainUser, wide)) return fail(c, kErrorInvalidParameter);
  c.put32(size, length);
  c.returns(1);
}

const TApiFunction kFunctions[] = {
    {"OpenProcessToken", [](TApiCall& c) { c.returns(c.put32(c.arg(2), kToken) ? 1 : 0); }, "pdp"},
    {"OpenThreadToken", [](TApiCall& c) { fail(c, 1008); }, "pddp"},  // no token: not impersonating
    {"GetTokenInformation", tokenInformation, "pdpdp"},
    {"GetUserNameA", [](TApiCall& c) { userName(c, false); }, "pp"},
    {"GetUserNameW", [](TApiCall& c) { userName(c, true); }, "pp"},
    {"GetUserNameExA", [](TApiCall& c) { userNameEx(c, false); }, "dpp"},
    {"GetUserNameExW", [](TApiCall& c) { userNameEx(c, true); }, "dpp"},
    {"ConvertSidToStringSidW", [](TApiCall& c) {
       const uint32_t text = c.newWideText(kUserSid);
       c.returns(text && c.put32(c.arg(1), text) ? 1 : 0);
     }, "pp"},
    {"LookupPrivilegeValueW", [](TApiCall& c) {
       // Privileges are numbered from 2 upwards; one number serves them all.
       c.returns(c.put32(c.arg(2), 20) && c.put32(c.arg(2) + 4, 0) ? 1 : 0);
     }, "wwp"},
    {"AdjustTokenPrivileges", [](TApiCall& c) {
       c.lastError(0);
       c.returns(1);
     }, "pdpdpp"},
    {"ImpersonateLoggedOnUser", one, "p"},
    {"RevertToSelf", one, ""},
    {"OpenSCManagerW", [](TApiCall& c) { fail(c, kErrorAccessDenied); }, "wwd"},
    {"OpenSCManagerA", [](TApiCall& c) { fail(c, kErrorAccessDenied); }, "ssd"},
    {"CloseServiceHandle", one, "p"},
};

}  // namespace

const TApiGroup kAdvapi32Security = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi
