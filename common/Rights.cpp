/*
 * Tells whether a window's process stands above ours by comparing the two process tokens.
 * RunsWithHigherRights calls through g_check, which starts as CompareTokens and which
 * ReplaceHigherRightsCheck can swap. Being refused their process or token counts as higher, while
 * failing to open our own does not.
 */
#include "Rights.h"

#include "toolkit/Handle.h"

#include <optional>

namespace marksmith {
namespace {

// The token's integrity level (its mandatory label's last part), if it has one.
std::optional<DWORD> IntegrityLevel(HANDLE token) {
    // The label points to a SID stored behind it in the same buffer, hence the extra room; the
    // union aligns the bytes for the label.
    union {
        TOKEN_MANDATORY_LABEL label;
        BYTE bytes[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    } data = {};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenIntegrityLevel, &data, sizeof data, &size)) return std::nullopt;
    const PSID sid = data.label.Label.Sid;
    if (!sid || !IsValidSid(sid) || *GetSidSubAuthorityCount(sid) == 0) return std::nullopt;
    // Sub-authorities count from 0, so the last is at count less one; a count of 0 was turned away
    // above.
    return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
}

std::optional<bool> Elevated(HANDLE token) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

bool CompareTokens(HWND window) {
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return false;
    if (processId == GetCurrentProcessId()) return false;
    tk::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // A process that ended meanwhile is in nobody's way.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process.Get(), TOKEN_QUERY, &token)) return true;
    const tk::UniqueHandle theirs(token);
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const tk::UniqueHandle ours(token);
    const auto theirLevel = IntegrityLevel(theirs.Get()), ourLevel = IntegrityLevel(ours.Get());
    // Strictly greater: 0x3000 (high) against our 0x2000 (medium) is higher, equal levels are not.
    if (theirLevel && ourLevel) return *theirLevel > *ourLevel;
    const auto theyAreElevated = Elevated(theirs.Get()), weAreElevated = Elevated(ours.Get());
    // Where either elevation is unknown, the answer is false.
    return theyAreElevated && weAreElevated && *theyAreElevated && !*weAreElevated;
}

HigherRightsCheck g_check = CompareTokens;

}  // namespace

bool RunsWithHigherRights(HWND window) { return g_check(window); }

HigherRightsCheck ReplaceHigherRightsCheck(HigherRightsCheck check) {
    const HigherRightsCheck old = g_check;
    g_check = check ? check : CompareTokens;
    return old;
}

}  // namespace marksmith
