#include "KeyTipWindow.h"

#include "core/HintWindow.h"
#include "toolkit/Dpi.h"

#include <algorithm>

namespace marksmith::crib {

namespace {

constexpr UINT kTextFormat = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS;

// The frame and the room around the words, in 96-DPI pixels.
constexpr int kFrame = 1, kMarginX = 5, kMarginY = 3;

}  // namespace

HFONT KeyTipWindow::FontFor(UINT dpi) {
    if (!font_ || fontDpi_ != dpi) {
        const LOGFONTW font = tk::TipFont(dpi);
        font_.Reset(CreateFontIndirectW(&font));
        fontDpi_ = dpi;
    }
    return static_cast<HFONT>(font_.Get());
}

void KeyTipWindow::Show(const std::wstring& text, POINT pointer, UINT dpi) {
    dpi_ = dpi;
    text_ = text;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, FontFor(dpi));
    RECT words = {};
    DrawTextW(screen, text_.c_str(), static_cast<int>(text_.size()), &words, kTextFormat | DT_CALCRECT);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const int frame = std::max(1, tk::Scale(kFrame, dpi));
    const int width = words.right + 2 * (frame + tk::Scale(kMarginX, dpi));
    const int height = words.bottom + 2 * (frame + tk::Scale(kMarginY, dpi));

    // Below the pointer's arrow, whose height follows the cursor's size.
    const RECT work = tk::WorkArea(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST));
    const ScreenPoint place = PlaceKeyTip({pointer.x, pointer.y}, width, height,
                                          tk::SystemMetric(SM_CYCURSOR, dpi) * 2 / 3,
                                          {work.left, work.top, work.right, work.bottom});
    if (!Handle())
        CreateHandle(L"MarksmithKeyTip", text_.c_str(), WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                     place.X, place.Y, width, height, owner_.Handle());
    if (!Handle()) return;
    SetWindowTextW(Handle(), text_.c_str());
    SetWindowPos(Handle(), HWND_TOPMOST, place.X, place.Y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void KeyTipWindow::Hide() {
    if (Visible())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

bool KeyTipWindow::Visible() const { return Handle() && IsWindowVisible(Handle()); }

void KeyTipWindow::Paint(HDC dc) const {
    RECT client = {};
    GetClientRect(Handle(), &client);
    const int frame = std::max(1, tk::Scale(kFrame, dpi_));
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
    RECT inside = {client.left + frame, client.top + frame, client.right - frame, client.bottom - frame};
    FillRect(dc, &inside, GetSysColorBrush(COLOR_INFOBK));
    InflateRect(&inside, -tk::Scale(kMarginX, dpi_), -tk::Scale(kMarginY, dpi_));
    HGDIOBJ old = SelectObject(dc, font_.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &inside, kTextFormat);
    SelectObject(dc, old);
}

LRESULT KeyTipWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            // The pointer goes through to the picture beneath.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(Handle(), &paint);
            Paint(dc);
            EndPaint(Handle(), &paint);
            return 0;
        }
        default:
            return tk::Window::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace marksmith::crib
