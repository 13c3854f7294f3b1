#include "PaletteForm.h"

#include "MainForm.h"
#include "Settings.h"
#include "common/PublishedLayout.h"
#include "common/Typing.h"
#include "common/UnicodeNamesFile.h"
#include "core/KeySnare.h"
#include "core/CharacterText.h"
#include "core/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/Com.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace marksmith {

namespace {

// At most this many rows; the status line tells how many matched.
constexpr std::size_t kMaxRows = 200;
// At most this many characters picked, typed at once.
constexpr std::size_t kMaxPicked = 64;
// The looks at 96 DPI: the client area, a row, the sizes of the characters.
constexpr int kClientWidth = 440, kClientHeight = 398;
constexpr int kPaletteRowHeight = 40, kRowGlyphSize = 26, kPickedGlyphSize = 20, kGlyphCell = 46;
// How long the palette waits for the system to take in its key.
constexpr int kInputTakenTime = 100;
// The gap between the caret and the palette.
constexpr int kCaretGap = 6;
// How often the palette looks whether the program has the keyboard back.
constexpr UINT kFocusTimer = 1, kFocusTimerPeriod = 15;
constexpr UINT_PTR kSubclassId = 30;
constexpr COLORREF kMaroon = RGB(128, 0, 0);

tk::Font FontOf(int height, COLORREF color = RGB(0, 0, 0)) {
    tk::Font font;
    font.Height = height;
    font.Color = color;
    return font;
}

// The whole names file, read with ReadFile: a file mapped from a stick that
// is pulled out would take the program down with it. Empty when it is
// missing, larger than a names file can be, or unreadable.
std::vector<std::uint8_t> ReadNamesFile(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    const tk::UniqueHandle file = tk::OwnFile(CreateFileW(path.c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > LONGLONG{kMaxUnicodeNamesFileSize})
        return bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    // One read of the size asked: a file that shrank meanwhile is found short.
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
        bytes.clear();
    return bytes;
}

bool CopyToClipboard(HWND owner, const std::wstring& text) {
    if (text.empty() || !OpenClipboard(owner)) return false;
    bool copied = false;
    if (EmptyClipboard()) {
        const SIZE_T size = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
            if (void* place = GlobalLock(memory)) {
                CopyMemory(place, text.c_str(), size);
                GlobalUnlock(memory);
                copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            // The clipboard owns it once taken.
            if (!copied) GlobalFree(memory);
        }
    }
    CloseClipboard();
    return copied;
}

bool Held(int key) { return GetKeyState(key) < 0; }

}  // namespace

PaletteList::PaletteList(HWND parent, int left, int top, int width, int height)
    : WinControl(parent, L"LISTBOX",
                 LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                 WS_EX_CLIENTEDGE, left, top, width, height) {}

void PaletteList::Command(WORD notification) {
    if (notification == LBN_SELCHANGE && OnSelect) OnSelect();
    if (notification == LBN_DBLCLK && OnDoubleClick) OnDoubleClick();
}

std::wstring PickedRow::AccessibleName() const {
    if (Characters.empty()) return Note;
    std::wstring name = Label;
    for (const char32_t ch : Characters) name += L" " + Utf16Of(ch);
    return name;
}

void PickedRow::Paint(HDC dc) {
    const UINT dpi = Dpi();
    const tk::Font text = FontOf(-11);
    const HGDIOBJ old = SelectObject(dc, text.Handle(dpi));
    SetBkMode(dc, TRANSPARENT);
    RECT area = {0, 0, Width(), Height()};
    if (Characters.empty()) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, Note.c_str(), static_cast<int>(Note.size()), &area,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        return;
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, Label.c_str(), static_cast<int>(Label.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const int labelWidth = area.right;
    area = {0, 0, labelWidth, Height()};
    DrawTextW(dc, Label.c_str(), static_cast<int>(Label.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const int cell = tk::Scale(kPickedGlyphSize + 6, dpi);
    int left = labelWidth + tk::Scale(6, dpi);
    const tk::Font small = FontOf(-9);
    for (const char32_t ch : Characters) {
        if (left + cell > Width()) break;
        glyphs_.Draw(dc, {left, 0, left + cell, Height()}, ch, tk::Scale(kPickedGlyphSize, dpi),
                     small.Handle(dpi));
        left += cell;
    }
    SelectObject(dc, old);
}

// Places and sizes are 96-DPI figures; Layout scales them.
TfrmPalette::TfrmPalette(const ProgramInUse& program, HWND main)
    : Form(kPaletteWindowClass, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
           kClientWidth, kClientHeight),
      lblSearch(Handle(), 0, 0, 0, 0),
      editSearch(Handle(), 0, 0, 0, 0),
      picked(*this, glyphs_),
      lstResults(Handle(), 0, 0, 0, 0),
      txtNotice(Handle(), 0, 0, 0, 0),
      txtStatus(Handle(), 0, 0, 0, 0),
      program_(program),
      main_(main) {
    if (main_) GetWindowThreadProcessId(main_, &mainProcess_);
    // The layout the keys type and the hint shows: the main program's copy.
    if (!ReadPublishedLayout(layout_, leftToLayout_)) layout_ = BuiltInLayout();
    const texts::Table& words = texts::TextsFor(InterfaceLanguage);
    SetCaption(words.PaletteCaption);
    lblSearch.SetText(words.SearchLabel);
    editSearch.SetFont(FontOf(-13));
    picked.Label = words.PickedLabel;
    picked.Note = words.PickedNote;
    txtNotice.SetFont(FontOf(-11, kMaroon));
    SetWindowSubclass(editSearch.Handle(), BoxProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(lstResults.Handle(), ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    editSearch.OnChange = [this] { Search(); };
    lstResults.OnSelect = [this] { SelectionChanged(); };
    lstResults.OnDoubleClick = [this] { TypeChosen(); };

    // The names go with the palette: read now, freed when it closes.
    namesBytes_ = ReadNamesFile(ExeFolder + kUnicodeNamesFileName);
    names_ = UnicodeNames::Open(namesBytes_);
    if (!names_) namesBytes_ = {};
    std::vector<char32_t> recent;
    for (const char32_t ch : RecentCharacters)
        if (IsOfferedCharacter(ch, names_ ? &*names_ : nullptr)) recent.push_back(ch);
    search_ = std::make_unique<CharacterSearch>(names_ ? &*names_ : nullptr, InterfaceLanguage,
                                                LayoutCharacters(layout_), std::move(recent));
    Layout();
    ShowNotice();
    Search();
}

TfrmPalette::~TfrmPalette() {
    KillTimer(Handle(), kFocusTimer);
    RemoveWindowSubclass(editSearch.Handle(), BoxProc, kSubclassId);
    RemoveWindowSubclass(lstResults.Handle(), ListProc, kSubclassId);
    // The controls' windows go before the search they show.
    DestroyHandle();
}

void TfrmPalette::MakeFonts() {
    if (fontsDpi_ == Dpi()) return;
    fontsDpi_ = Dpi();
    nameFont_ = FontOf(-12).Create(Dpi());
    detailFont_ = FontOf(-11).Create(Dpi());
    labelFont_ = FontOf(-9).Create(Dpi());
}

void TfrmPalette::Layout() {
    MakeFonts();
    const int width = kClientWidth - 16;
    lblSearch.SetBounds(Scaled(8), Scaled(8), Scaled(width), Scaled(15));
    editSearch.SetBounds(Scaled(8), Scaled(25), Scaled(width), Scaled(24));
    picked.SetBounds(Scaled(8), Scaled(54), Scaled(width), Scaled(30));
    // The status line at the bottom, a notice above it while there is one,
    // as tall as its lines wrapped, the list in the rest: seven rows without
    // a notice.
    const int statusTop = Scaled(kClientHeight - 20);
    txtStatus.SetBounds(Scaled(8), statusTop, Scaled(width), Scaled(14));
    int noticeHeight = 0;
    if (const std::wstring notice = txtNotice.Text(); !notice.empty()) {
        const tk::Font font = txtNotice.GetFont();
        RECT area = {0, 0, Scaled(width), 0};
        const HDC dc = GetDC(Handle());
        const HGDIOBJ old = SelectObject(dc, font.Handle(Dpi()));
        DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &area, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(Handle(), dc);
        noticeHeight = area.bottom;
    }
    txtNotice.SetBounds(Scaled(8), statusTop - Scaled(4) - noticeHeight, Scaled(width), noticeHeight);
    const int listBottom = noticeHeight > 0 ? statusTop - Scaled(10) - noticeHeight : Scaled(kClientHeight - 26);
    lstResults.SetBounds(Scaled(8), Scaled(88), Scaled(width), listBottom - Scaled(88));
    SendMessageW(lstResults.Handle(), LB_SETITEMHEIGHT, 0, Scaled(kPaletteRowHeight));
    InvalidateRect(lstResults.Handle(), nullptr, TRUE);
}

void TfrmPalette::Open() {
    const PaletteSpot spot = SpotFor(program_);
    const UINT dpi = tk::MonitorDpi(spot.Monitor);
    if (dpi != Dpi()) ApplyDpi(dpi);
    RECT window = {};
    GetWindowRect(Handle(), &window);
    PalettePlaceInput input;
    input.Caret = spot.Caret;
    input.Focus = spot.Focus;
    input.WorkArea = spot.WorkArea;
    input.Width = window.right - window.left;
    input.Height = window.bottom - window.top;
    input.Gap = Scaled(kCaretGap);
    const PalettePlace place = PlacePalette(input);
    SetWindowPos(Handle(), HWND_TOPMOST, place.TopLeft.X, place.TopLeft.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNA);
    Tell(PaletteNews::Opened);
    if (TakeForeground()) {
        ActivatedByUser();
    } else {
        // Windows keeps the keyboard where it is: a click hands it over.
        clickToSearch_ = true;
        SendMessageW(editSearch.Handle(), EM_SETCUEBANNER, TRUE,
                     reinterpret_cast<LPARAM>(texts::TextsFor(InterfaceLanguage).ClickToSearch));
        ShowNotice();
    }
}

bool TfrmPalette::TakeForeground() {
    auto inFront = [this] { return PaletteCalls.SetForeground(Handle()) && GetForegroundWindow() == Handle(); };
    if (inFront()) return true;
    // Windows gives the foreground to the process that had the last input: one
    // unassigned key of ours, which types nothing and which the hook lets
    // pass; never Alt, which would open the program's menu.
    LASTINPUTINFO before = {sizeof before, 0};
    GetLastInputInfo(&before);
    INPUT keys[] = {tk::KeyInput(kVkMask, 0, 0, kOurInputMark), tk::KeyInput(kVkMask, 0, KEYEVENTF_KEYUP, kOurInputMark)};
    SendInput(2, keys, sizeof(INPUT));
    // The key counts once the system has taken it in, a moment after SendInput.
    for (int waited = 0; waited < kInputTakenTime; waited += 5) {
        LASTINPUTINFO now = {sizeof now, 0};
        if (GetLastInputInfo(&now) && now.dwTime != before.dwTime) break;
        Sleep(5);
    }
    return inFront();
}

void TfrmPalette::ActivatedByUser() {
    if (clickToSearch_) {
        clickToSearch_ = false;
        SendMessageW(editSearch.Handle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L""));
        ShowNotice();
    }
    const HWND focus = GetFocus();
    if (focus != editSearch.Handle() && focus != lstResults.Handle()) SetFocus(editSearch.Handle());
    // The keys held behind the palette's keys come once the box has the keyboard.
    if (!std::exchange(hasKeyboard_, true)) Tell(PaletteNews::HasKeyboard);
}

void TfrmPalette::ShowNotice() {
    const texts::Table& words = texts::TextsFor(InterfaceLanguage);
    std::wstring notice;
    auto add = [&](const wchar_t* line) {
        if (!notice.empty()) notice += L"\r\n";
        notice += line;
    };
    if (program_.HigherRights) add(words.HigherRightsInFront);
    if (clickToSearch_) add(words.ClickToSearch);
    if (!names_) add(words.NamesFileMissing);
    txtNotice.SetText(notice);
    txtNotice.SetVisible(!notice.empty());
    Layout();
}

void TfrmPalette::Search() {
    if (!search_) return;
    const std::wstring query = editSearch.Text();
    const SearchResults results = search_->Find(tk::Narrow(query), kMaxRows);
    const PaletteRowFacts facts{0, {}, std::nullopt, Settings.MainKey, InterfaceLanguage};
    rows_.clear();
    SendMessageW(lstResults.Handle(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(lstResults.Handle(), LB_RESETCONTENT, 0, 0);
    SendMessageW(lstResults.Handle(), LB_INITSTORAGE, results.Characters.size(), results.Characters.size() * 64);
    for (const char32_t ch : results.Characters) {
        PaletteRowFacts row = facts;
        row.Character = ch;
        row.Name = search_->NameOf(ch);
        row.Stroke = KeyStrokeFor(layout_, ch, leftToLayout_);
        rows_.push_back({ch, WidenUtf8(row.Name), CodePointText(ch), RowWayToType(row)});
        SendMessageW(lstResults.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowSpokenText(row).c_str()));
    }
    if (!rows_.empty()) SendMessageW(lstResults.Handle(), LB_SETCURSEL, 0, 0);
    SendMessageW(lstResults.Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lstResults.Handle(), nullptr, TRUE);

    const bool recentThenLayout = query.find_first_not_of(L' ') == std::wstring::npos;
    const std::wstring status = recentThenLayout ? texts::TextsFor(InterfaceLanguage).RecentThenLayout
                                                 : texts::MatchCountText(InterfaceLanguage, results.Total,
                                                                         results.Characters.size());
    txtStatus.SetText(status);
    // A screen reader hears the new count, not every keystroke's same one.
    if (status != status_) {
        status_ = status;
        if (!recentThenLayout) Say(status);
    }
}

void TfrmPalette::Say(const std::wstring& text) {
    if (PaletteCalls.Announce)
        PaletteCalls.Announce(Handle(), text);
    else
        notice_.Say(Handle(), text);
}

void TfrmPalette::SelectionChanged() {
    // The list box tells a screen reader itself while it has the focus;
    // while the focus stays in the box, the palette says the row.
    const LRESULT index = SendMessageW(lstResults.Handle(), LB_GETCURSEL, 0, 0);
    if (GetFocus() != editSearch.Handle() || index < 0) return;
    const LRESULT length = SendMessageW(lstResults.Handle(), LB_GETTEXTLEN, index, 0);
    if (length <= 0) return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(lstResults.Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
    Say(text);
}

std::vector<char32_t> TfrmPalette::Rows() const {
    std::vector<char32_t> characters;
    for (const Row& row : rows_) characters.push_back(row.Character);
    return characters;
}

char32_t TfrmPalette::Selected() const {
    const LRESULT index = SendMessageW(lstResults.Handle(), LB_GETCURSEL, 0, 0);
    return index >= 0 && static_cast<size_t>(index) < rows_.size() ? rows_[static_cast<size_t>(index)].Character : 0;
}

void TfrmPalette::DrawRow(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID != static_cast<UINT>(-1) && item.itemID < rows_.size()) {
        const Row& row = rows_[item.itemID];
        const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        const COLORREF grey = selected ? text : GetSysColor(COLOR_GRAYTEXT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        const RECT cell = {rect.left + Scaled(2), rect.top, rect.left + Scaled(kGlyphCell), rect.bottom};
        glyphs_.Draw(dc, cell, row.Character, Scaled(kRowGlyphSize), static_cast<HFONT>(labelFont_.Get()));

        const int left = cell.right + Scaled(8), right = rect.right - Scaled(6);
        const int middle = (rect.top + rect.bottom) / 2;
        const HGDIOBJ old = SelectObject(dc, nameFont_.Get());
        // The way to type it on the right of the first line, the name before it.
        RECT way = {left, rect.top + Scaled(3), right, middle + Scaled(1)};
        if (!row.Way.empty()) {
            SelectObject(dc, detailFont_.Get());
            DrawTextW(dc, row.Way.c_str(), static_cast<int>(row.Way.size()), &way,
                      DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            const int wayWidth = way.right - way.left;
            way = {right - wayWidth, rect.top + Scaled(3), right, middle + Scaled(1)};
            DrawTextW(dc, row.Way.c_str(), static_cast<int>(row.Way.size()), &way,
                      DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, nameFont_.Get());
        }
        RECT name = {left, rect.top + Scaled(3), row.Way.empty() ? right : way.left - Scaled(10), middle + Scaled(1)};
        const std::wstring& shown = row.Name.empty() ? row.Code : row.Name;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &name,
                  DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, detailFont_.Get());
        SetTextColor(dc, grey);
        RECT code = {left, middle + Scaled(3), right, rect.bottom - Scaled(2)};
        DrawTextW(dc, row.Code.c_str(), static_cast<int>(row.Code.size()), &code,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

void TfrmPalette::PickSelected() {
    const char32_t ch = Selected();
    if (ch == 0 || IsControlCharacter(ch) || picked.Characters.size() >= kMaxPicked) return;
    picked.Characters.push_back(ch);
    picked.Invalidate();
}

void TfrmPalette::TypeChosen() {
    if (state_ != State::Open) return;
    std::vector<char32_t> chosen = picked.Characters;
    if (chosen.empty() && Selected() != 0) chosen.push_back(Selected());
    // Never a control character, whatever a list may hold.
    std::erase_if(chosen, [](char32_t ch) { return ch == 0 || IsControlCharacter(ch); });
    if (chosen.empty()) return;
    if (program_.HigherRights) {
        // Windows keeps our characters from it; the palette said so from the start.
        Tell(PaletteNews::HigherRights);
        CloseAndHandBack();
        return;
    }
    typing_ = std::move(chosen);
    state_ = State::Typing;
    HandBack();
    WaitForFocus();
}

void TfrmPalette::WaitForFocus() {
    typingDeadline_ = GetTickCount64() + FocusBackTime;
    SetTimer(Handle(), kFocusTimer, kFocusTimerPeriod, nullptr);
    // It may be back already.
    SendMessageW(Handle(), WM_TIMER, kFocusTimer, 0);
}

bool TfrmPalette::FocusIsBack(HWND& target) const {
    if (!program_.Window || GetForegroundWindow() != program_.Window) return false;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(program_.Window, nullptr), &info)) return false;
    // The focus window remembered, or, where the program had none, whatever it
    // gives the focus to now: none yet is not back.
    if (!info.hwndFocus || (program_.Focus && info.hwndFocus != program_.Focus)) return false;
    target = info.hwndFocus;
    return true;
}

void TfrmPalette::HandBack() {
    if (program_.Window && IsWindow(program_.Window)) PaletteCalls.SetForeground(program_.Window);
    ShowWindow(Handle(), SW_HIDE);
}

void TfrmPalette::Finish() {
    // Once: a close asked for while the news of what it typed was on its way
    // finished it already.
    if (finished_) return;
    finished_ = true;
    state_ = State::Closed;
    KillTimer(Handle(), kFocusTimer);
    ShowWindow(Handle(), SW_HIDE);
    Tell(PaletteNews::Finished);
    if (OnFinished) OnFinished();
}

void TfrmPalette::Tell(PaletteNews news, const void* data, DWORD size) const {
    if (!main_) return;
    COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(news), size, const_cast<void*>(data)};
    // Bounded: a main program that hangs keeps no palette from closing.
    SendMessageTimeoutW(main_, WM_COPYDATA, reinterpret_cast<WPARAM>(Handle()), reinterpret_cast<LPARAM>(&copy),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
}

void TfrmPalette::CloseAndHandBack() {
    if (state_ != State::Open) return;
    state_ = State::Closed;
    HandBack();
    Finish();
}

void TfrmPalette::FormClose() { CloseAndHandBack(); }

void TfrmPalette::ForegroundMoved(HWND window) {
    if (state_ != State::Open || hasKeyboard_ || !window || window == Handle() || window == program_.Window) return;
    if (MayBeProgramInUse(window)) Finish();
}

void TfrmPalette::CopySelected(bool codePoint) {
    const char32_t ch = Selected();
    if (ch == 0) return;
    CopyToClipboard(Handle(), codePoint ? CodePointText(ch) : Utf16Of(ch));
}

bool TfrmPalette::PaletteKey(WORD key) {
    switch (key) {
        case VK_RETURN:
            if (Held(VK_SHIFT))
                PickSelected();
            else
                TypeChosen();
            return true;
        case VK_ESCAPE:
            CloseAndHandBack();
            return true;
        default:
            return false;
    }
}

bool TfrmPalette::PaletteChar(wchar_t ch, HWND from) {
    // Enter, Esc, Tab and Ctrl+Backspace have done their work as keys.
    if (ch == L'\r' || ch == L'\n' || ch == 0x1B || ch == L'\t' || ch == 0x7F) return true;
    if (ch == 0x03) {  // Ctrl+C
        // The box's own selection is copied as any box copies it.
        DWORD start = 0, end = 0;
        SendMessageW(editSearch.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (from == editSearch.Handle() && start != end && !Held(VK_SHIFT)) return false;
        CopySelected(Held(VK_SHIFT));
        return true;
    }
    return false;
}

LRESULT CALLBACK TfrmPalette::BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
    auto* self = reinterpret_cast<TfrmPalette*>(data);
    bool taken = false;
    tk::Application::Instance().Guard([&] {
        if (message == WM_KEYDOWN) {
            const bool plain = !Held(VK_SHIFT) && !Held(VK_CONTROL);
            switch (wParam) {
                case VK_UP:
                case VK_DOWN:
                case VK_PRIOR:
                case VK_NEXT:
                    SendMessageW(self->lstResults.Handle(), WM_KEYDOWN, wParam, lParam);
                    taken = true;
                    break;
                case VK_HOME:
                case VK_END:
                    // With Shift or Ctrl they still work in the box.
                    if (plain) {
                        SendMessageW(self->lstResults.Handle(), WM_KEYDOWN, wParam, lParam);
                        taken = true;
                    }
                    break;
                case VK_TAB:
                    SetFocus(self->lstResults.Handle());
                    taken = true;
                    break;
                case VK_BACK:
                    // An empty box: the last character picked goes.
                    if (GetWindowTextLengthW(window) == 0 && !self->picked.Characters.empty()) {
                        self->picked.Characters.pop_back();
                        self->picked.Invalidate();
                        taken = true;
                    }
                    break;
                default:
                    taken = self->PaletteKey(static_cast<WORD>(wParam));
            }
        } else if (message == WM_CHAR) {
            taken = self->PaletteChar(static_cast<wchar_t>(wParam), window);
        }
    });
    return taken ? 0 : DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TfrmPalette::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    auto* self = reinterpret_cast<TfrmPalette*>(data);
    bool taken = false;
    tk::Application::Instance().Guard([&] {
        if (message == WM_KEYDOWN) {
            if (wParam == VK_TAB || wParam == VK_BACK) {
                SetFocus(self->editSearch.Handle());
                if (wParam == VK_BACK) SendMessageW(self->editSearch.Handle(), WM_KEYDOWN, wParam, lParam);
                taken = true;
            } else {
                taken = self->PaletteKey(static_cast<WORD>(wParam));
            }
        } else if (message == WM_CHAR) {
            taken = self->PaletteChar(static_cast<wchar_t>(wParam), window);
            // Typing goes on in the box, never into the list's own search by first letters.
            if (!taken && wParam >= 0x20) {
                const HWND box = self->editSearch.Handle();
                SetFocus(box);
                const int end = GetWindowTextLengthW(box);
                SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
                SendMessageW(box, WM_CHAR, wParam, lParam);
                taken = true;
            }
            if (!taken && wParam < 0x20) taken = true;
        }
    });
    return taken ? 0 : DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TfrmPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_LISTBOX) break;
            item->itemHeight = static_cast<UINT>(Scaled(kPaletteRowHeight));
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->hwndItem != lstResults.Handle()) break;
            MakeFonts();
            DrawRow(*item);
            return TRUE;
        }
        case kPaletteCloseMessage:
            if (state_ == State::Open) {
                CloseAndHandBack();
                return 1;
            }
            if (state_ == State::Typing) Finish();
            return 0;
        case kPaletteForegroundMessage:
            ForegroundMoved(reinterpret_cast<HWND>(wParam));
            return 0;
        case kPaletteForwardMessage:
            if (state_ == State::Open && TakeForeground()) ActivatedByUser();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                if (state_ == State::Open) ActivatedByUser();
                return 0;
            }
            // Another program took the foreground: the user went there, and
            // the foreground stays where the user put it. A window of ours or
            // of the main program (the tray menu's) is no reason to close.
            if (state_ == State::Open) {
                const HWND to = reinterpret_cast<HWND>(lParam);
                DWORD process = 0;
                const DWORD thread = to ? GetWindowThreadProcessId(to, &process) : 0;
                if (!to || (thread != GetCurrentThreadId() && (!mainProcess_ || process != mainProcess_))) Finish();
            }
            return 0;
        case WM_TIMER:
            if (wParam != kFocusTimer) break;
            if (state_ == State::Typing) {
                HWND target = nullptr;
                if (FocusIsBack(target)) {
                    KillTimer(Handle(), kFocusTimer);
                    std::vector<std::uint32_t> typed;
                    for (const char32_t ch : typing_) {
                        TypeCharacterInto(target, ch, DeliveryFromSetting(Settings.Delivery));
                        typed.push_back(ch);
                    }
                    Tell(PaletteNews::Typed, typed.data(), static_cast<DWORD>(typed.size() * sizeof typed[0]));
                    Finish();
                } else if (GetTickCount64() >= typingDeadline_ || !IsWindow(program_.Window)) {
                    Tell(PaletteNews::NotTyped);
                    Finish();
                }
            }
            return 0;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

std::unique_ptr<TfrmPalette> MakePalette(const PaletteRequest& request) {
    InterfaceLanguage = request.Interface;
    Settings.MainKey = request.ControlKey;
    Settings.Delivery = request.Delivery;
    RecentCharacters = request.Recent;
    // Handles from a command line anyone may write: only windows that exist.
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.Window));
    const auto focus = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.Focus));
    const auto main = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.Main));
    const bool known = window && IsWindow(window) && GetAncestor(window, GA_ROOT) == window;
    // The news go to the main program's window alone: what the user typed is
    // no one else's.
    wchar_t mainClass[std::size(kMainWindowClass) + 1] = {};
    const bool ours = main && GetClassNameW(main, mainClass, static_cast<int>(std::size(mainClass))) &&
                      std::wstring_view(mainClass) == kMainWindowClass;
    return std::make_unique<TfrmPalette>(FindProgramInUse(known ? window : nullptr, known ? focus : nullptr),
                                         ours ? main : nullptr);
}

int RunPalette(const PaletteRequest& request) {
    tk::Application& application = tk::Application::Instance();
    application.SetTitle(texts::kProductName);
    application.ShowMainForm = false;
    ExeFolder = tk::ModuleFolder();
    // The picked row answers screen readers itself, through COM entered at
    // the first need and left at the end.
    tk::EnableAccessibility();
    tk::ComApartment com;
    std::unique_ptr<TfrmPalette> palette;
    bool opened = false;
    application.Guard([&] {
        palette = MakePalette(request);
        application.SetUnknownErrorText(texts::TextsFor(InterfaceLanguage).UnknownError);
        palette->OnFinished = [] { PostQuitMessage(0); };
        palette->Open();
        opened = true;
    });
    // One that could not open (the error box said why) must not run on unseen.
    if (!opened) return 1;
    const int result = application.Run();
    palette.reset();
    return result;
}

}  // namespace marksmith
