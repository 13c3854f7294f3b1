#include "CribForm.h"

#include "ClosePicture.h"
#include "Entry.h"
#include "KeyboardBitmap.h"
#include "PublishedLayout.h"
#include "common/Rights.h"
#include "common/SettingsFile.h"
#include "common/Typing.h"
#include "common/UnicodeNamesFile.h"
#include "core/LayoutTable.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "toolkit/Application.h"

#include <windowsx.h>

#include <vector>

namespace marksmith::crib {

std::wstring SettingsFolder;
std::int32_t MinAlphaValue = 0;
Language InterfaceLanguage = Language::English;
std::int32_t Delivery = 0;
std::uint8_t MainKey = kDefaultControlKey;
std::wstring ExeFolder;
TfrmCrib* frmCrib = nullptr;

namespace {

constexpr int kClientWidth = 593, kClientHeight = 208;

std::vector<ScreenRect> MonitorWorkAreas() {
    std::vector<ScreenRect> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM context) -> BOOL {
            MONITORINFO info = {};
            info.cbSize = sizeof info;
            if (!GetMonitorInfoW(monitor, &info)) return TRUE;
            auto& list = *reinterpret_cast<std::vector<ScreenRect>*>(context);
            const RECT& work = info.rcWork;
            const ScreenRect area{work.left, work.top, work.right, work.bottom};
            // The primary first: an equally near place goes there.
            if (info.dwFlags & MONITORINFOF_PRIMARY)
                list.insert(list.begin(), area);
            else
                list.push_back(area);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// What the picture shows: the layout the main program publishes, the space
// bar's legend in the interface's language unless the layout changed the
// space bar (then it names its character).
KeyboardContent PictureContent() {
    KeyboardContent content = KeyboardContentToDraw();
    if (content.SpaceLegend == texts::kEnglishHint.SpaceLegend)
        content.SpaceLegend = texts::HintTextsFor(InterfaceLanguage).SpaceLegend;
    return content;
}

}  // namespace

TfrmCrib::TfrmCrib() : handBack_(reinterpret_cast<std::uintptr_t>(ForegroundAtStart)) {
    CreateForm(L"TfrmCrib", WS_POPUP, WS_EX_LAYERED, kClientWidth, kClientHeight);
    // A layered window shows nothing until its opacity is set.
    SetAlphaBlendValue(255);

    imgCrib.OnMouseDown = [this](tk::MouseButton button, int x, int y) { imgCribMouseDown(button, x, y); };
    imgCrib.OnMouseMove = [this](int x, int y) { imgCribMouseMove(x, y); };
    imgCrib.OnMouseUp = [this](tk::MouseButton button, int x, int y) { imgCribMouseUp(button, x, y); };

    layoutChangedMessage_ = RegisterWindowMessageW(kLayoutChangedMessage);
    btnClose.SetStyle(bsCool);
    btnClose.OnClick = [this] { btnCloseClick(); };
    Layout();

    // The foreground goes back to the program the user worked in last, not
    // to the one in front at our start: followed from here on.
    foregroundWatch_.emplace([this](HWND window) { ForegroundChanged(window); });
}

TfrmCrib::~TfrmCrib() { foregroundWatch_.reset(); }

void TfrmCrib::ForegroundChanged(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    handBack_.ForegroundChanged(reinterpret_cast<std::uintptr_t>(window), process == GetCurrentProcessId());
}

// The picture and the close button, drawn for the window's DPI (the place
// of the close button is a 96-DPI figure, over the Backspace key).
void TfrmCrib::Layout() {
    if (pictureDpi_ != Dpi()) {
        // KbdImg at 96 DPI for the built-in layout in English; the same design
        // drawn for any other DPI, language or layout, never a stretched copy.
        KeyboardContent content = PictureContent();
        // The names file is read for a new layout only, and only for the
        // characters that lack a typographer's name: none in the built-in one.
        if (!(content == content_) || pictureDpi_ == 0)
            unicodeNames_ = ReadUnicodeNames(ExeFolder + kUnicodeNamesFileName, CharactersToLookUp(content));
        content_ = std::move(content);
        // A tip shown describes the picture as it was, at its size: it goes.
        HideKeyTip();
        imgCrib.SetPicture(DrawKeyboardBitmap(Dpi(), content_));
        const int dpi = static_cast<int>(Dpi());
        btnClose.SetBmpNormal(static_cast<HBITMAP>(DrawClosePicture(CloseLook::Normal, dpi).Get()));
        btnClose.SetBmpDown(static_cast<HBITMAP>(DrawClosePicture(CloseLook::Down, dpi).Get()));
        btnClose.SetBmpActive(static_cast<HBITMAP>(DrawClosePicture(CloseLook::Active, dpi).Get()));
        pictureDpi_ = Dpi();
    }
    imgCrib.MoveTo(0, 0);
    btnClose.SetBounds(Scaled(573), Scaled(4), Scaled(16), Scaled(16));
}

void TfrmCrib::FormCreate() {
    SettingsFolder = BuildSettingsFolder();
    const Language language = ReadInterfaceLanguage(SettingsFolder);
    if (language != InterfaceLanguage) {
        InterfaceLanguage = language;
        pictureDpi_ = 0;  // drawn again with the legends of the language
        Layout();
    }
    SetCaption(tk::Application::Instance().Title());
    RECT rect = {};
    GetWindowRect(Handle(), &rect);
    SetWindowPos(Handle(), HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    LoadWindowSettings();
}

void TfrmCrib::FormShow() {
    LoadWindowSettings();
}

void TfrmCrib::ShowInactive() {
    if (Visible()) return;
    FormShow();
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void TfrmCrib::FormActivate() {
    SetForegroundWindow(HandBackTarget());
}

void TfrmCrib::FormClose() {
    HideKeyTip();
    SaveWindowSettings();
}

void TfrmCrib::FormKeyUp(WORD key) {
    if (key == VK_ESCAPE) Close();
}

void TfrmCrib::FormMouseWheel(std::int32_t wheelDelta) {
    SetAlphaBlendValue(OpacityAfterWheel(alphaBlendValue_, wheelDelta, MinAlphaValue));
}

void TfrmCrib::SetAlphaBlendValue(std::uint8_t value) {
    alphaBlendValue_ = value;
    SetLayeredWindowAttributes(Handle(), 0, value, LWA_ALPHA);
}

void TfrmCrib::imgCribMouseDown(tk::MouseButton button, int x, int y) {
    if (button != tk::MouseButton::Left) return;
    // A left press while one is held means the release of that one was
    // lost: this press starts anew, so the release to come is measured from
    // here and types this key, not the one pressed before.
    SetCapture(Handle());
    Dragging = true;
    PastDragDistance = false;
    DragStartX = x;
    DragStartY = y;
    dragDpi_ = Dpi();
    pressPoint_ = ScreenPointOf(x, y);
    HideKeyTip();
    pressedKey_ = HitKey(PictureScale(static_cast<int>(Dpi())), x, y);
    if (pressedKey_) imgCrib.SetPressedKey(pressedKey_->Key);
}

void TfrmCrib::imgCribMouseMove(int x, int y) {
    if (!Dragging) return;
    // The window stays put until the pointer has gone past the drag
    // distance; then the point that was grabbed follows the pointer. Measured
    // on the screen: in the window's own coordinates a window that follows
    // the pointer never lets it leave the press point.
    if (!PastDragDistance) {
        if (!PastDragDistanceAt(x, y)) return;
        PastDragDistance = true;
        imgCrib.SetPressedKey(std::nullopt);
    }
    FollowDragDpi();
    MoveBy(x - DragStartX, y - DragStartY);
}

// A drag onto a monitor of another scale has the picture drawn anew for it
// on the way: the point grabbed is as much farther from the corner, and the
// pointer keeps it, or the window would jump, and might jump back and forth.
void TfrmCrib::FollowDragDpi() {
    if (Dpi() == dragDpi_ || dragDpi_ == 0) return;
    DragStartX = MulDiv(DragStartX, static_cast<int>(Dpi()), static_cast<int>(dragDpi_));
    DragStartY = MulDiv(DragStartY, static_cast<int>(Dpi()), static_cast<int>(dragDpi_));
    dragDpi_ = Dpi();
}

void TfrmCrib::imgCribMouseUp(tk::MouseButton button, int x, int y) {
    // The release of any button ends the press; only the left one's within
    // the drag distance makes a click.
    if (!Dragging) return;
    const bool drag = PastDragDistance || PastDragDistanceAt(x, y);
    const std::optional<KeyHit> key = pressedKey_;
    EndDrag();
    if (drag) {
        FollowDragDpi();
        MoveBy(x - DragStartX, y - DragStartY);
    }
    else if (button == tk::MouseButton::Left && key)
        ClickKey(*key, (releaseKeys_ & MK_SHIFT) != 0);
}

void TfrmCrib::EndDrag() {
    Dragging = false;
    PastDragDistance = false;
    pressedKey_.reset();
    imgCrib.SetPressedKey(std::nullopt);
    if (GetCapture() == Handle()) ReleaseCapture();
}

// The tip comes after the system's hover time on a key that shows a
// character (TrackMouseEvent: no timer of ours runs while the pointer rests
// or is away), goes on leaving the window, on a press, or off such a key,
// and follows the pointer at once from key to key while it shows.
void TfrmCrib::PointerMoved(int x, int y) {
    const auto hit = HitKey(PictureScale(static_cast<int>(Dpi())), x - imgCrib.Left(), y - imgCrib.Top());
    const KeyCharacters shown = hit ? CharactersOf(content_, hit->Key) : KeyCharacters{};
    const std::optional<char> key = shown.Shift || shown.Plain ? std::optional<char>(hit->Key) : std::nullopt;
    if (key == tipKey_) return;
    tipKey_ = key;
    if (!key) {
        keyTip_.Hide();
    } else if (keyTip_.Visible()) {
        ShowKeyTip(x, y);
    } else {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, Handle(), HOVER_DEFAULT};
        TrackMouseEvent(&track);
    }
}

void TfrmCrib::ShowKeyTip(int x, int y) {
    const auto hit = HitKey(PictureScale(static_cast<int>(Dpi())), x - imgCrib.Left(), y - imgCrib.Top());
    const KeyTipContext context{InterfaceLanguage, MainKey, RunsWithHigherRights(GetForegroundWindow())};
    const std::wstring text = hit ? KeyTipText(CharactersOf(content_, hit->Key), context, unicodeNames_) : L"";
    if (text.empty()) {
        HideKeyTip();
        return;
    }
    tipKey_ = hit->Key;
    POINT pointer = {x, y};
    ClientToScreen(Handle(), &pointer);
    keyTip_.Show(text, pointer, Dpi());
}

void TfrmCrib::HideKeyTip() {
    keyTip_.Hide();
    tipKey_.reset();
}

ScreenPoint TfrmCrib::ScreenPointOf(int x, int y) const {
    POINT point = {x + imgCrib.Left(), y + imgCrib.Top()};
    ClientToScreen(Handle(), &point);
    return {point.x, point.y};
}

bool TfrmCrib::PastDragDistanceAt(int x, int y) const {
    return PassedDragDistance(pressPoint_, ScreenPointOf(x, y), tk::SystemMetric(SM_CXDRAG, Dpi()),
                              tk::SystemMetric(SM_CYDRAG, Dpi()));
}

// The character the key shows in that half, typed as the control key would
// type it, whether typing through the control key is on or not and into an
// excluded program too: a click is an explicit wish. Windows keeps a
// program of higher rights from our input, so nothing goes there.
void TfrmCrib::ClickKey(KeyHit hit, bool shiftHeld) {
    const char32_t character = ClickedCharacter(CharactersOf(content_, hit.Key), hit.UpperHalf, shiftHeld);
    if (character == 0 || RunsWithHigherRights(GetForegroundWindow())) return;
    TypeCharacter(character, DeliveryFromSetting(Delivery));
}

void TfrmCrib::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    RECT rect = {};
    GetWindowRect(Handle(), &rect);
    SetWindowPos(Handle(), nullptr, rect.left + dx, rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmCrib::btnCloseClick() {
    Close();
}

void TfrmCrib::LoadWindowSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        const WindowSettings settings = marksmith::LoadWindowSettings(store);
        MinAlphaValue = settings.MinAlphaValue;
        Delivery = settings.Delivery;
        MainKey = settings.MainKey;
        SetAlphaBlendValue(settings.Opacity);
        // A place on no screen today would leave the window out of reach;
        // the file keeps the stored place until the next save. The place is
        // in the screen's pixels, and the monitor there may have a scale of
        // its own, which the window takes first.
        ScreenPoint place = PlaceFor({settings.Left, settings.Top});
        const UINT dpi = tk::MonitorDpi(MonitorFromPoint({place.X, place.Y}, MONITOR_DEFAULTTONEAREST));
        if (dpi != Dpi()) {
            ApplyDpi(dpi);
            place = PlaceFor({settings.Left, settings.Top});
        }
        SetWindowPos(Handle(), nullptr, place.X, place.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } catch (...) {
        SaveWindowSettings();
    }
}

void TfrmCrib::ReadTypingSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        const WindowSettings settings = marksmith::LoadWindowSettings(store);
        Delivery = settings.Delivery;
        MainKey = settings.MainKey;
    } catch (...) {
        // An unreadable file leaves the keys as they were.
    }
}

ScreenPoint TfrmCrib::PlaceFor(ScreenPoint stored) const {
    RECT rect = {};
    GetWindowRect(Handle(), &rect);
    return PlaceOnScreen(stored, rect.right - rect.left, rect.bottom - rect.top, MonitorWorkAreas());
}

void TfrmCrib::SaveWindowSettings() {
    try {
        RECT rect = {};
        GetWindowRect(Handle(), &rect);
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        marksmith::SaveWindowSettings(store, alphaBlendValue_, rect.top, rect.left);
    } catch (...) {
        // Errors of the settings file are swallowed.
    }
}

LRESULT TfrmCrib::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            // A click (to drag, to fade, to close) leaves the foreground and
            // the keyboard with the program in use. Under Wine a foreground
            // handed back to another process after a click leaves the X
            // focus here, and typed keys go nowhere.
            return MA_NOACTIVATE;
        case WM_ACTIVATE: {
            // Handed back once the activation is complete: a foreground
            // change made inside it can reach the other program before that
            // program has taken note that it lost the foreground, which then
            // keeps believing it is active, and (under Wine) gives the
            // foreground to the desktop when its keyboard focus is gone.
            const LRESULT result = Form::HandleMessage(message, wParam, lParam);
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(Handle(), kHandBackMessage, 0, 0);
            return result;
        }
        case kHandBackMessage:
            if (GetActiveWindow() == Handle()) FormActivate();
            return 0;
        case WM_CAPTURECHANGED:
            // Another window (or the secure desktop) took the mouse mid-press:
            // the release will never come to us, and no click either.
            if (Dragging && reinterpret_cast<HWND>(lParam) != Handle()) EndDrag();
            return Form::HandleMessage(message, wParam, lParam);
        case WM_MOUSEMOVE: {
            // A button let go where we did not hear it leaves no drag behind.
            if (Dragging && !(wParam & MK_LBUTTON)) EndDrag();
            // After the picture's own handling, whose watch for the pointer's
            // leave may replace the tracking of the hover (as under Wine).
            const LRESULT result = Form::HandleMessage(message, wParam, lParam);
            if (!Dragging) PointerMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return result;
        }
        case WM_MOUSEHOVER:
            if (!Dragging) ShowKeyTip(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSELEAVE:
            HideKeyTip();
            return Form::HandleMessage(message, wParam, lParam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Shift as it was when the button went up. The keyboard's messages
            // go to the program in use, so this thread's own key state never
            // sees Shift held.
            releaseKeys_ = wParam;
            return Form::HandleMessage(message, wParam, lParam);
        case WM_KEYUP:
            FormKeyUp(static_cast<WORD>(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            FormMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_ENDSESSION:
            // Keep the place; the Restart Manager (ENDSESSION_CLOSEAPP) does
            // not end the process, so the window closes, which ends it.
            if (wParam) Close();
            return 0;
        default:
            return Form::HandleMessage(message, wParam, lParam);
    }
}

LRESULT TfrmCrib::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    if (KbdOneInstMsg != 0 && message == KbdOneInstMsg) {
        Close();
        return 0;
    }
    if (layoutChangedMessage_ != 0 && message == layoutChangedMessage_) {
        // The main program has published another layout: drawn anew at once.
        // It publishes after every change of the control key, saved by
        // then, so the tips name the key in force and clicks go its way.
        ReadTypingSettings();
        pictureDpi_ = 0;
        Layout();
        return 0;
    }
    return Form::DefaultHandler(message, wParam, lParam);
}

}  // namespace marksmith::crib
