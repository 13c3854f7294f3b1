// keysnare.dll: a low-level keyboard hook on a thread of its own, so that
// keyboard input never waits on the main program's user-interface thread
// (Windows silently drops a hook that is slow to answer). The hook only
// decides and posts; the main program does the rest.
#include "common/KeyboardLayout.h"
#include "common/SettingsFile.h"
#include "core/Exclusions.h"
#include "core/HookWatch.h"
#include "core/KeyHold.h"
#include "core/KeySnare.h"
#include "toolkit/Handle.h"
#include "toolkit/Input.h"

#include <windows.h>

#include <atomic>

namespace {

using marksmith::KeyDecision;
using marksmith::KeyEvent;

constexpr UINT kWmHookKey = 0x1400;
// How long the palette's report may hold up the hook, in ms: the main program
// answers it at once, having called HoldKeys if it opens the palette. Windows
// drops a hook whose call runs past LowLevelHooksTimeout (300 ms and more).
constexpr UINT kPaletteReportWait = 150;
// Messages to the hook thread: install the hook anew; holding began
// (HoldKeys: the bound's timer); holding ends (ReleaseKeys, wParam: the
// holds asked for until then).
constexpr UINT kRenewHook = WM_APP + 1;
constexpr UINT kHoldKeys = WM_APP + 2;
constexpr UINT kReleaseKeys = WM_APP + 3;
// Asks the hook thread to end, once the keys it holds are through (TurnOff).
constexpr UINT kEnd = WM_APP + 4;
// The hook thread's note to itself: the hold may have a key to replay, or a
// bound to time.
constexpr UINT kReplay = WM_APP + 5;
constexpr char kReceptorName[] = "MarksmithReceptor";
// dwExtraInfo of the events we inject ourselves: the hook lets them pass.
constexpr ULONG_PTR kOurInput = marksmith::kOurInputMark;
// dwExtraInfo of the held keys we replay: they take the hook's ordinary way.
constexpr ULONG_PTR kReplayedInput = marksmith::kReplayedInputMark;

HMODULE g_module = nullptr;
std::atomic<bool> g_on{false};
std::atomic<std::uint8_t> g_controlKey{0};
// The holds the main program asked for (HoldKeys), counted: the hook thread
// starts holding at the first event after a new one, however late its
// message comes, and a release meant for an earlier hold ends none.
std::atomic<unsigned> g_holdsAsked{0};
// The process of the search palette's window besides our own (SetPaletteProcess), 0 for none.
std::atomic<DWORD> g_paletteProcess{0};

// Owned by the exports, which the main program calls from one thread.
tk::UniqueHandle g_thread;
DWORD g_threadId = 0;

// The programs in which the control key keeps its meaning, as UTF-8 text of
// the settings file's section (entries each ended by a NUL) and its length:
// written by the exports, read by the hook thread, under the lock.
SRWLOCK g_exclusionsLock = SRWLOCK_INIT;
char g_exclusions[marksmith::kExcludeSectionCapacity * 3];
int g_exclusionsLength = 0;
std::atomic<unsigned> g_exclusionsVersion{0};

// A set of keys the main program hands over, for each Shift state, read by
// the hook. Two copies: the export writes the one not in use and then makes
// it current, so the hook never waits and never sees half a set (it reads
// again if the generation moved while it read). Generation 0: none handed
// over yet.
class HandedKeys {
public:
    // Whether the set holds the key; `none` until one is handed over.
    bool Has(char name, bool shift, const marksmith::LayoutKeys& none) const {
        const unsigned index = static_cast<unsigned char>(name) - 32u;
        for (int attempt = 0;; ++attempt) {
            const unsigned generation = generation_.load(std::memory_order_acquire);
            if (generation == 0) return none.Has(name, shift);
            if (index >= 96) return false;
            const std::uint64_t word = bits_[generation & 1][shift][index / 64].load(std::memory_order_acquire);
            if (generation_.load(std::memory_order_acquire) == generation || attempt == 3)
                return ((word >> (index % 64)) & 1) != 0;
        }
    }

    // The exports only, from one thread.
    void Store(const marksmith::LayoutKeys& keys) {
        // 0 stays the mark of none handed over; the copy written is never the current one.
        const unsigned current = generation_.load();
        const unsigned next = current + 1 == 0 ? 2 : current + 1;
        for (int shift = 0; shift < 2; ++shift)
            for (int word = 0; word < 2; ++word)
                bits_[next & 1][shift][word].store(keys.Bits[shift][word], std::memory_order_release);
        generation_.store(next, std::memory_order_release);
    }

private:
    std::atomic<std::uint64_t> bits_[2][2][2];  // [copy][shift][word]
    std::atomic<unsigned> generation_{0};
};

// The keys that carry a character in the layout in force (SetLayoutKeys);
// the built-in layout's until it is handed over.
HandedKeys g_layoutKeys;
constexpr marksmith::LayoutKeys kBuiltInKeys = marksmith::BuiltInLayoutKeys();

bool CarriesCharacter(char name, bool shift) { return g_layoutKeys.Has(name, shift, kBuiltInKeys); }

// Whether the keyboard layout's own AltGr characters stay the layout's, and
// the keys layout.txt names, which stay ours (SetLayoutAltGr): off and none
// until the main program says otherwise, so that one that knows nothing of
// them keeps every key as before. The named keys are handed over as the
// layout's keys are: two copies and a generation.
std::atomic<bool> g_keepLayoutAltGr{false};
HandedKeys g_namedKeys;

bool FileNames(char name, bool shift) { return g_namedKeys.Has(name, shift, {}); }

// What each keyboard layout met so far gives with AltGr, by scan code: worked
// out once per layout, never again, since a layout's tables do not change
// while it is loaded. Mostly handed over by the main program, which probes
// the layout in use for its picture as soon as it notices it
// (OfferLayoutAltGr): a probe here, on the hook thread, happens only for a
// layout the main program has not seen yet, and costs the first key of it
// a hundred calls of ToUnicodeEx (under Wine also a display connection of
// this thread's own, nearly a megabyte).
struct LayoutAltGrEntry {
    HKL Layout;
    std::uint64_t ByScanCode[2][2];
};
SRWLOCK g_layoutAltGrLock = SRWLOCK_INIT;
LayoutAltGrEntry g_layoutAltGr[8];
int g_layoutAltGrCount = 0, g_layoutAltGrNext = 0;

// Under the exclusive lock: replaces the layout's entry, or the oldest one.
void StoreLayoutAltGr(HKL layout, const std::uint64_t (&byScanCode)[2][2]) {
    LayoutAltGrEntry* entry = nullptr;
    for (int i = 0; i < g_layoutAltGrCount && !entry; ++i)
        if (g_layoutAltGr[i].Layout == layout) entry = &g_layoutAltGr[i];
    if (!entry) {
        entry = &g_layoutAltGr[g_layoutAltGrNext];
        g_layoutAltGrNext = (g_layoutAltGrNext + 1) % 8;
        if (g_layoutAltGrCount < 8) ++g_layoutAltGrCount;
    }
    entry->Layout = layout;
    CopyMemory(entry->ByScanCode, byScanCode, sizeof entry->ByScanCode);
}

// The layout the hook last found in use (KeyboardLayoutSeen): the main
// program follows it from the reports without asking the system again.
std::atomic<HKL> g_layoutSeen{nullptr};

// Whether the keyboard layout in use where the user types now gives the key
// a character with AltGr: looked up at each press, so a switch of layout
// counts from the next key on.
bool LayoutTakes(std::uint32_t scanCode, bool shift) {
    if (scanCode >= 128) return false;
    const HKL layout = marksmith::KeyboardLayoutInUse();
    g_layoutSeen.store(layout, std::memory_order_relaxed);
    const std::uint64_t bit = std::uint64_t{1} << (scanCode % 64);
    int found = -1;
    std::uint64_t word = 0;
    AcquireSRWLockShared(&g_layoutAltGrLock);
    for (int i = 0; i < g_layoutAltGrCount && found < 0; ++i) {
        if (g_layoutAltGr[i].Layout != layout) continue;
        found = i;
        word = g_layoutAltGr[i].ByScanCode[shift][scanCode / 64];
    }
    ReleaseSRWLockShared(&g_layoutAltGrLock);
    if (found >= 0) return (word & bit) != 0;

    const marksmith::LayoutAltGr probed = marksmith::ProbeLayoutAltGr(layout);
    AcquireSRWLockExclusive(&g_layoutAltGrLock);
    StoreLayoutAltGr(layout, probed.ByScanCode);
    ReleaseSRWLockExclusive(&g_layoutAltGrLock);
    return (probed.ByScanCode[shift][scanCode / 64] & bit) != 0;
}
// The time of the last event the hook saw, as the tick count's 64-bit form:
// the main program compares it with the key presses it learns of itself,
// to notice a hook Windows has removed. 0: none yet.
std::atomic<std::uint64_t> g_lastEventTime{0};

// Touched only on the hook thread.
marksmith::KeySnareLogic g_logic;
tk::UniqueHandle g_section;
tk::UniqueView g_view;

// The library allocates nothing: no C++ runtime beyond the language itself,
// which keeps it small. The buffers are the main program's sizes.
constexpr int kValueCapacity = marksmith::kIniValueCapacity;
constexpr int kSectionCapacity = marksmith::kExcludeSectionCapacity;
constexpr int kImageCapacity = 4096;

// UTF-8 of a UTF-16 text; empty if it does not fit.
int ToUtf8(const wchar_t* text, int length, char* out, int capacity) {
    return length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, out, capacity, nullptr, nullptr) : 0;
}

// The length of a section's text that holds whole entries only. A section
// that does not fit comes as the buffer's size less two, its last entry
// possibly cut: that one goes, the ones before it stay.
DWORD WholeEntries(const wchar_t* section, DWORD length, DWORD capacity) {
    if (length + 2 < capacity) return length;
    DWORD end = length > 0 ? length - 1 : 0;  // the cut entry may end in the NUL put at the buffer's end
    while (end > 0 && section[end - 1] != L'\0') --end;
    return end;
}

// The settings file as the main program found it at its start
// (SetSettingsFolder: beside a portable copy); empty until then, which means
// %APPDATA%\marksmith\marksmith.ini. Any path Windows takes fits.
constexpr int kPathCapacity = 32768;
wchar_t g_settingsPath[kPathCapacity];

// Reads the control key and the excluded programs from the settings file.
// Called by the exports only, on the main program's thread.
void ReadSettings() {
    static wchar_t fromEnvironment[marksmith::kSettingsPathCapacity];
    static wchar_t wide[kSectionCapacity];
    static char narrow[kSectionCapacity * 3];
    const wchar_t* path = g_settingsPath;
    if (!*path) {
        marksmith::SettingsFilePathInto(fromEnvironment);
        path = fromEnvironment;
    }

    DWORD length = GetPrivateProfileStringW(L"Options", L"MainKey", L"", wide, kValueCapacity, path);
    const int bytes = marksmith::ProfileValueFits(length)
                          ? ToUtf8(wide, static_cast<int>(length), narrow, sizeof narrow)
                          : 0;
    const auto stored = marksmith::ParseIniInt({narrow, static_cast<size_t>(bytes)});
    g_controlKey = marksmith::ControlKeyFromSetting(stored.value_or(marksmith::kMainKey.Default));

    length = GetPrivateProfileSectionW(L"Exclude", wide, kSectionCapacity, path);
    length = WholeEntries(wide, length, kSectionCapacity);
    const int sectionBytes = ToUtf8(wide, static_cast<int>(length), narrow, sizeof narrow);
    AcquireSRWLockExclusive(&g_exclusionsLock);
    // The length goes with the text: an emptied list must not show the one before it.
    g_exclusionsLength = sectionBytes <= static_cast<int>(sizeof g_exclusions) ? sectionBytes : 0;
    CopyMemory(g_exclusions, narrow, g_exclusionsLength);
    ReleaseSRWLockExclusive(&g_exclusionsLock);
    ++g_exclusionsVersion;
}

// Whether a window's class is the search palette's.
bool IsPaletteClass(HWND window) {
    wchar_t name[ARRAYSIZE(marksmith::kPaletteWindowClass) + 1];
    const int length = GetClassNameW(window, name, ARRAYSIZE(name));
    if (length != ARRAYSIZE(marksmith::kPaletteWindowClass) - 1) return false;
    for (int i = 0; i < length; ++i)
        if (name[i] != marksmith::kPaletteWindowClass[i]) return false;
    return true;
}

// What the hook needs to know of the foreground window: whether its program
// is excluded, and whether it is the main program's search palette.
struct Foreground {
    bool Excluded = false;
    bool Palette = false;
};

// The foreground window's answers. They are kept per foreground window, so
// the process is looked up once per window; the window's thread and process
// are part of the key, for a window handle freed by one program may be given
// to a window of another.
const Foreground& ForegroundNow() {
    static HWND window = nullptr;
    static DWORD windowThread = 0, windowProcess = 0, paletteProcess = 0;
    static unsigned version = ~0u;
    static Foreground answers;
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    const DWORD thread = foreground ? GetWindowThreadProcessId(foreground, &process) : 0;
    const DWORD palette = g_paletteProcess.load(std::memory_order_relaxed);
    if (foreground == window && thread == windowThread && process == windowProcess && palette == paletteProcess &&
        version == g_exclusionsVersion.load())
        return answers;
    window = foreground;
    windowThread = thread;
    windowProcess = process;
    paletteProcess = palette;
    version = g_exclusionsVersion.load();
    answers = {};
    // Only a window of the process that installed the hook, or of the one
    // the main program started for the palette, is ours: the class alone
    // could be anybody's.
    answers.Palette = foreground && (process == GetCurrentProcessId() || (palette != 0 && process == palette)) &&
                      IsPaletteClass(foreground);

    AcquireSRWLockShared(&g_exclusionsLock);
    const marksmith::ExclusionList list({g_exclusions, static_cast<size_t>(g_exclusionsLength)});
    // The usual case, no list, costs no process query.
    if (!list.Empty() && foreground) {
        static wchar_t image[kImageCapacity];
        static char program[kImageCapacity * 3];
        tk::UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
        DWORD imageLength = kImageCapacity;
        if (handle && QueryFullProcessImageNameW(handle.Get(), 0, image, &imageLength)) {
            const int bytes = ToUtf8(image, static_cast<int>(imageLength), program, sizeof program);
            answers.Excluded = bytes > 0 && list.Excludes({program, static_cast<size_t>(bytes)});
        }
    }
    ReleaseSRWLockShared(&g_exclusionsLock);
    return answers;
}

// The receptor window, if it exists and belongs to the process that loaded
// us: never post to whatever a shared section happens to hold.
HWND FindReceptor() {
    if (!g_view) {
        g_section.Reset(OpenFileMappingA(FILE_MAP_READ, FALSE, kReceptorName));
        if (!g_section) return nullptr;
        g_view.Reset(MapViewOfFile(g_section.Get(), FILE_MAP_READ, 0, 0, 4));
        if (!g_view) return nullptr;
    }
    const LONG value = *static_cast<volatile const LONG*>(g_view.Get());
    HWND window = static_cast<HWND>(LongToHandle(value));
    DWORD process = 0;
    if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &process)) return nullptr;
    return process == GetCurrentProcessId() ? window : nullptr;
}

// A lone Alt release opens the application's menu and a lone Win release the
// Start menu; an unassigned key in between makes the release not lone.
void InjectMaskedRelease(const KBDLLHOOKSTRUCT& release) {
    const DWORD extended = (release.flags & LLKHF_EXTENDED) ? KEYEVENTF_EXTENDEDKEY : 0;
    INPUT inputs[] = {
        tk::KeyInput(marksmith::kVkMask, 0, 0, kOurInput),
        tk::KeyInput(marksmith::kVkMask, 0, KEYEVENTF_KEYUP, kOurInput),
        tk::KeyInput(static_cast<WORD>(release.vkCode), static_cast<WORD>(release.scanCode),
                     KEYEVENTF_KEYUP | extended, kOurInput),
    };
    SendInput(ARRAYSIZE(inputs), inputs, sizeof(INPUT));
}

LPARAM KeyDownLParam(const KBDLLHOOKSTRUCT& key) {
    const LPARAM scan = key.scanCode & 0xFF;
    const LPARAM extended = (key.flags & LLKHF_EXTENDED) ? 1 : 0;
    return 1 | (scan << 16) | (extended << 24);
}

// The keys held behind the palette's key (HoldKeys), on the hook thread
// only, with the holds asked for that it has taken up, and the thread's
// timer for the hold's bounds (none while nothing is held) and when it is due.
marksmith::KeyHold g_hold;
unsigned g_holdsSeen = 0;
UINT_PTR g_holdTimer = 0;
std::uint64_t g_holdTimerDue = 0;
// TurnOff asked the thread to end: it does once nothing is held.
bool g_ending = false;
// A kReplay is on its way.
bool g_replayPosted = false;

marksmith::HeldKey HeldKeyOf(const KBDLLHOOKSTRUCT& key) {
    return {key.vkCode, key.scanCode, (key.flags & LLKHF_EXTENDED) != 0, (key.flags & LLKHF_UP) != 0};
}

// A held key as the user's own input again, with the replay mark.
INPUT ReplayInput(const marksmith::HeldKey& key) {
    const DWORD up = key.Up ? KEYEVENTF_KEYUP : 0;
    // A character another program typed through the input stream goes in as one again.
    if (key.Vk == VK_PACKET)
        return tk::KeyInput(0, static_cast<WORD>(key.ScanCode), KEYEVENTF_UNICODE | up, kReplayedInput);
    const DWORD extended = key.Extended ? KEYEVENTF_EXTENDEDKEY : 0;
    return tk::KeyInput(static_cast<WORD>(key.Vk), static_cast<WORD>(key.ScanCode), up | extended, kReplayedInput);
}

// Takes up a hold the main program asked for since the last look.
void TakeUpHolds(std::uint64_t now) {
    const unsigned asked = g_holdsAsked.load();
    if (asked == g_holdsSeen) return;
    g_holdsSeen = asked;
    g_hold.Hold(now);
}

// Injects what the hold lets go now, and sets the timer for its next bound.
// Never inside a hook call: Wine's SendInput waits for the low-level hooks,
// and on their own thread it calls them there and then, so a key injected
// from the call for the one before it would overtake that one.
void ReplayHeldKeys(std::uint64_t now) {
    static marksmith::HeldKey keys[marksmith::KeyHold::kCapacity];
    static INPUT inputs[marksmith::KeyHold::kCapacity];
    const int count = g_hold.Replay(keys, now);
    for (int i = 0; i < count; ++i) inputs[i] = ReplayInput(keys[i]);
    // One Windows refuses (the secure desktop) never comes back: the hold's
    // bound for it lets the rest go.
    if (count > 0) SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
    const std::uint64_t due = g_hold.Deadline();
    if (due != g_holdTimerDue) {
        if (g_holdTimer) KillTimer(nullptr, g_holdTimer);
        g_holdTimerDue = due;
        g_holdTimer = due ? SetTimer(nullptr, 0, static_cast<UINT>(due > now ? due - now : 0), nullptr) : 0;
    }
    if (g_ending && g_hold.Count() == 0) PostQuitMessage(0);
}

// A full buffer goes at once, from the call for the key that filled it: on
// Windows behind that key, before any key the system has not given the hook
// yet; under Wine the hook sees them there and then, in order.
void SpillFullHold() {
    // On the stack: under Wine this call may come again inside its SendInput.
    marksmith::HeldKey keys[marksmith::KeyHold::kCapacity];
    INPUT inputs[marksmith::KeyHold::kCapacity];
    const int count = g_hold.Spill(keys);
    for (int i = 0; i < count; ++i) inputs[i] = ReplayInput(keys[i]);
    if (count > 0) SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
}

// From a hook call: the rest of the hold's work comes once the call has returned.
void ReplayAfterThisCall() {
    if (g_replayPosted || (g_hold.Count() == 0 && g_hold.Deadline() == g_holdTimerDue && !g_ending)) return;
    g_replayPosted = PostThreadMessageW(GetCurrentThreadId(), kReplay, 0, 0) != FALSE;
}

// The hook is gone: what is still held goes to whatever is in front, none of it lost.
void LetGoOfHeldKeys() {
    static marksmith::HeldKey keys[marksmith::KeyHold::kCapacity];
    static INPUT inputs[marksmith::KeyHold::kCapacity];
    const int count = g_hold.TakeAll(keys);
    for (int i = 0; i < count; ++i) inputs[i] = ReplayInput(keys[i]);
    if (count > 0) SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
    if (g_holdTimer) KillTimer(nullptr, g_holdTimer);
    g_holdTimer = 0;
    g_holdTimerDue = 0;
}

LRESULT CALLBACK LowLevelKeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HC_ACTION) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const std::uint64_t now = GetTickCount64();
        g_lastEventTime.store(marksmith::ExpandTickTime(key.time, now), std::memory_order_relaxed);
        const bool ours = key.dwExtraInfo == kOurInput;
        if (!ours) {
            // Behind the palette's key every key but our own input waits for
            // the palette, and keys that come while held ones are replayed
            // wait behind them; none of them reaches the decisions yet.
            TakeUpHolds(now);
            if (g_hold.Takes(HeldKeyOf(key), key.dwExtraInfo == kReplayedInput, now)) {
                SpillFullHold();
                ReplayAfterThisCall();  // the bound's timer
                return 1;
            }
        }
        const KeyEvent event{key.vkCode, key.scanCode, (key.flags & LLKHF_EXTENDED) != 0,
                             (key.flags & LLKHF_UP) != 0, ours};
        struct Environment {
            HWND Receptor = nullptr;
            const Foreground* Front = nullptr;
            bool ReceptorAlive() {
                Receptor = FindReceptor();
                return Receptor != nullptr;
            }
            bool ControlKeyDown() const { return GetAsyncKeyState(g_controlKey.load()) < 0; }
            // Both questions of the foreground are answered by one look at it.
            const Foreground& FrontNow() { return Front ? *Front : *(Front = &ForegroundNow()); }
            bool ForegroundExcluded() { return FrontNow().Excluded; }
            bool PaletteInFront() { return FrontNow().Palette; }
            bool CarriesCharacter(char name, bool shift) const { return ::CarriesCharacter(name, shift); }
            bool KeepLayoutAltGr() const { return g_keepLayoutAltGr.load(std::memory_order_relaxed); }
            bool FileNames(char name, bool shift) const { return ::FileNames(name, shift); }
            bool LayoutTakes(std::uint32_t scanCode, bool shift) const { return ::LayoutTakes(scanCode, shift); }
        } environment;
        const KeyDecision decision =
            g_logic.OnEvent(event, g_on.load(std::memory_order_relaxed), g_controlKey.load(), environment);
        if (decision.Report) {
            const LPARAM shift = g_logic.ShiftHeld() ? marksmith::kReportShiftBit : 0;
            const LPARAM left = decision.LeftToLayout ? marksmith::kReportLeftToLayoutBit : 0;
            const LPARAM report = KeyDownLParam(key) | shift | left;
            if (key.vkCode == marksmith::kVkF2) {
                // The palette opens on this report. The keys typed right
                // behind it must go to the palette, not to the program in
                // use: the main program calls HoldKeys before it answers, and
                // the hook holds them from the next call on. So the report is
                // sent, not posted, and the keys wait in the hook's queue
                // until it is answered (SMTO_BLOCK: no hook call of theirs may
                // run inside this one): at once, since the palette opens
                // afterwards; the bound, well below Windows' limit for a hook
                // call, is for a main program that is busy or hung.
                SendMessageTimeoutW(environment.Receptor, kWmHookKey, key.vkCode, report,
                                    SMTO_BLOCK | SMTO_ABORTIFHUNG, kPaletteReportWait, nullptr);
            } else {
                PostMessageW(environment.Receptor, kWmHookKey, key.vkCode, report);
            }
        }
        if (decision.MaskThenRelease) InjectMaskedRelease(key);
        if (decision.ReleaseAgain) {
            const DWORD extended = (key.flags & LLKHF_EXTENDED) ? KEYEVENTF_EXTENDEDKEY : 0;
            INPUT release = tk::KeyInput(static_cast<WORD>(key.vkCode), static_cast<WORD>(key.scanCode),
                                         KEYEVENTF_KEYUP | extended, kOurInput);
            SendInput(1, &release, sizeof release);
        }
        if (!ours) {
            // The next held key goes in behind this one and what its decision
            // injected (an Alt release behind the mask key must not come after
            // the letters), unless this report asked for holding again.
            TakeUpHolds(now);
            ReplayAfterThisCall();
        }
        if (decision.Swallow) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI HookThread(void* ready) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue must exist before we signal
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    g_holdsSeen = g_holdsAsked.load();  // a hold asked of a thread that has gone is no hold
    g_replayPosted = false;
    tk::UniqueHook hook(SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboardProc, g_module, 0));
    SetEvent(static_cast<HANDLE>(ready));
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == kHoldKeys || message.message == kReleaseKeys || message.message == kEnd ||
            message.message == kReplay ||
            (message.message == WM_TIMER && !message.hwnd && message.wParam == g_holdTimer && g_holdTimer)) {
            const std::uint64_t now = GetTickCount64();
            if (message.message == kReplay) g_replayPosted = false;
            // The first key behind the palette's may have taken up the hold already.
            TakeUpHolds(now);
            // A release meant for an earlier hold ends none asked for since.
            if (message.message == kReleaseKeys && static_cast<unsigned>(message.wParam) == g_holdsSeen)
                g_hold.Release();
            if (message.message == kEnd) {
                // The held keys still go through the hook, whose decisions
                // keep a control key's release from opening a menu; then the
                // thread ends (ReplayHeldKeys posts the quit).
                g_ending = true;
                g_hold.Release();
            }
            if (message.message == WM_TIMER) {
                KillTimer(nullptr, g_holdTimer);
                g_holdTimer = 0;
                g_holdTimerDue = 0;
                g_hold.Expire(now);
            }
            ReplayHeldKeys(now);
            continue;
        }
        if (message.message == kRenewHook) {
            // Windows drops a hook that missed its time limit (after sleep,
            // for instance) without a word; a new one takes its place. The
            // decision state stays, so no key is swallowed twice. The new
            // hook is in place before the old one goes, so a key that comes
            // meanwhile (the renewal is not waited for) still finds one; this
            // thread answers neither until both calls are done. A new hook
            // that cannot be had leaves the old one, which may still be alive.
            if (const HHOOK renewed = SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboardProc, g_module, 0))
                hook.Reset(renewed);
            if (message.lParam) SetEvent(reinterpret_cast<HANDLE>(message.lParam));  // none: nobody waits
            continue;
        }
        DispatchMessageW(&message);
    }
    hook.Reset();
    // As a rule nothing is left by now: the end waited for the held keys.
    LetGoOfHeldKeys();
    g_ending = false;
    g_view.Reset();
    g_section.Reset();
    // The thread holds its own reference to the library, so an unload
    // without TurnOff cannot pull the code from under it.
    FreeLibraryAndExitThread(g_module, 0);
}

void StartHookThread() {
    if (g_thread) return;
    ReadSettings();
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&StartHookThread), &self))
        return;
    tk::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_thread.Reset(CreateThread(nullptr, 0, HookThread, ready.Get(), 0, &g_threadId));
    if (!g_thread) {
        FreeLibrary(self);
        return;
    }
    // A thread held up past the bound still signals the event later: it is
    // left open then, so that no handle of another object reuses its value.
    if (WaitForSingleObject(ready.Get(), 5000) != WAIT_OBJECT_0) ready.Release();
}

}  // namespace

extern "C" {

void WINAPI HookOn() {
    StartHookThread();
    g_on = true;
}

// Typing off still has the hook run: control key + F2 opens the search
// palette either way. Its first start reads the settings.
void WINAPI HookOff() {
    g_on = false;
    StartHookThread();
}

void WINAPI TurnOff() {
    g_on = false;
    if (!g_thread) return;
    PostThreadMessageW(g_threadId, kEnd, 0, 0);
    WaitForSingleObject(g_thread.Get(), 5000);
    g_thread.Reset();
    g_threadId = 0;
}

void WINAPI GetMainKey() { ReadSettings(); }

// From the next key event on, every one but our own input is held: kept
// from everyone, in order, until ReleaseKeys, and 1.5 s at most (a call
// while holding starts that bound anew and keeps what is held); 128 events
// fill the buffer, which then goes at once. The main program calls it while
// it handles the report of control key + F2, before it answers, when it
// opens the palette: the hook thread waits for that answer, so the key right
// behind F2 is held already. F2's own release and the control key's are held
// too and replayed in their place, so none stays down. Called by the main
// program from one thread; nothing happens while the hook thread does not run.
void WINAPI HoldKeys() {
    if (!g_thread) return;
    ++g_holdsAsked;
    PostThreadMessageW(g_threadId, kHoldKeys, 0, 0);  // the bound's timer
}

// Holding ends (the palette's box has the keyboard, or the palette did not
// open): the held keys are injected again one by one, in order, as the
// user's own, each going through the hook's decisions, to whatever is in
// front; keys typed meanwhile come behind them. Returns at once; with
// nothing held nothing happens. It ends the holds asked for before it only:
// a HoldKeys that follows before the hook thread has read it goes on
// holding. TurnOff lets go of held keys too.
void WINAPI ReleaseKeys() {
    if (g_thread) PostThreadMessageW(g_threadId, kReleaseKeys, g_holdsAsked.load(), 0);
}

// The process of the search palette when it runs in a process of its own
// (0: none, the palette is this process's): a window of the palette's class
// of that process in front counts as the palette, as one of ours does. Called
// from any thread.
void WINAPI SetPaletteProcess(DWORD processId) { g_paletteProcess.store(processId); }

// Installs the hook anew on its thread, if it runs, and returns once it is in place.
void WINAPI RenewHook() {
    if (!g_thread) return;
    tk::UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done || !PostThreadMessageW(g_threadId, kRenewHook, 0, reinterpret_cast<LPARAM>(done.Get()))) return;
    if (WaitForSingleObject(done.Get(), 5000) != WAIT_OBJECT_0) done.Release();  // as above
}

// Asks the hook thread to install its hook anew and returns at once: the
// next event the hook sees shows that it is in place (HookEventTime).
void WINAPI RenewHookAsync() {
    if (g_thread) PostThreadMessageW(g_threadId, kRenewHook, 0, 0);
}

// The time of the last key event the hook saw (its KBDLLHOOKSTRUCT time in
// GetTickCount64's terms), 0 if none.
ULONGLONG WINAPI HookEventTime() { return g_lastEventTime.load(std::memory_order_relaxed); }

// The keys that carry a character in the layout in force, without and with
// Shift: each a NUL-ended string of key names (' ' for the space bar,
// upper-case letters); a null string leaves that Shift state as the
// built-in layout has it. Called by the main program from one thread.
void WINAPI SetLayoutKeys(const char* plainKeys, const char* shiftKeys) {
    marksmith::LayoutKeys keys;
    const char* given[2] = {plainKeys, shiftKeys};
    for (int shift = 0; shift < 2; ++shift) {
        if (!given[shift]) {
            keys.Bits[shift][0] = kBuiltInKeys.Bits[shift][0];
            keys.Bits[shift][1] = kBuiltInKeys.Bits[shift][1];
            continue;
        }
        for (const char* name = given[shift]; *name; ++name) keys.Add(*name, shift != 0);
    }
    g_layoutKeys.Store(keys);
}

// Whether the keys to which the keyboard layout in use gives a character
// with AltGr stay the layout's while AltGr is the control key, and the keys
// layout.txt names, which stay ours whatever the layout gives: for each
// Shift state a NUL-ended string of key names (' ' for the space bar,
// upper-case letters), a null string naming none. Called by the main program
// from one thread; without this call every key of the layout is ours.
void WINAPI SetLayoutAltGr(BOOL keep, const char* namedPlain, const char* namedShift) {
    marksmith::LayoutKeys named;
    const char* given[2] = {namedPlain, namedShift};
    for (int shift = 0; shift < 2; ++shift)
        for (const char* name = given[shift]; name && *name; ++name) named.Add(*name, shift != 0);
    g_namedKeys.Store(named);
    g_keepLayoutAltGr.store(keep != FALSE, std::memory_order_release);
}

// What the main program found the layout gives with AltGr: by scan code, the
// keys without Shift (scan codes 0 to 63, then 64 to 127), then those with
// it. Spares the hook thread the probe of a layout the main program has
// already probed. Null words are ignored. Called from any thread.
void WINAPI OfferLayoutAltGr(HKL layout, const unsigned long long* byScanCode) {
    if (!byScanCode) return;
    const std::uint64_t words[2][2] = {{byScanCode[0], byScanCode[1]}, {byScanCode[2], byScanCode[3]}};
    AcquireSRWLockExclusive(&g_layoutAltGrLock);
    StoreLayoutAltGr(layout, words);
    ReleaseSRWLockExclusive(&g_layoutAltGrLock);
}

// The keyboard layout in use as the hook last found it, at a press that
// AltGr may give the layout (null: none yet). Read by the main program as
// each report arrives, so that the picture follows a switch of layout.
HKL WINAPI KeyboardLayoutSeen() { return g_layoutSeen.load(std::memory_order_relaxed); }

// The settings folder (ending in a backslash) the main program decided on at
// its start, so that both read the same file; null or one too long for any
// path goes back to %APPDATA%\marksmith. Read at the next start of the hook
// or GetMainKey. Called by the main program from one thread.
void WINAPI SetSettingsFolder(const wchar_t* folder) {
    constexpr wchar_t kFileName[] = L"marksmith.ini";
    const int length = folder ? lstrlenW(folder) : 0;
    if (length == 0 || length + static_cast<int>(ARRAYSIZE(kFileName)) > kPathCapacity) {
        g_settingsPath[0] = L'\0';
        return;
    }
    CopyMemory(g_settingsPath, folder, length * sizeof(wchar_t));
    CopyMemory(g_settingsPath + length, kFileName, sizeof kFileName);
}

// The control key as the main program holds it (a control key's virtual-key
// code; any other value gives the default, as in the file), until the file
// is read again. The main program calls it after GetMainKey, so its choice
// stands also where the file could not be written. Called by the main
// program from one thread.
void WINAPI SetMainKey(UINT vk) {
    g_controlKey = marksmith::ControlKeyFromSetting(static_cast<std::int32_t>(vk > 0x7FFFFFFF ? 0 : vk));
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

}  // extern "C"
