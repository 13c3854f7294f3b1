// The character palette: a search box, the row of characters picked so far,
// the list of matches and a status line, in a small topmost tool window that
// opens beside the caret of the program in use. The main program starts it
// as a second process of its own (marksmith.exe /palette), which ends at its
// close: the names file, the search, the fonts of the characters and what
// Windows loads for a window with the keyboard all go with it, and the tray
// program stays small. The palette tells the main program what happened
// (PaletteNews); the main program writes the recent list and shows balloons.
#pragma once

#include "CharacterGlyphs.h"
#include "ProgramInUse.h"
#include "core/CharacterSearch.h"
#include "core/LayoutTable.h"
#include "core/PaletteRequest.h"
#include "core/UnicodeNames.h"
#include "toolkit/Accessible.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marksmith {

// What the palette tells the main program: WM_COPYDATA's dwData, sent to the
// main program's window with the palette's window as the sender. The main
// program takes them only from the process it started.
enum class PaletteNews : ULONG_PTR {
    Opened = 0x4D500001,  // shown, with the keyboard or waiting for a click
    HasKeyboard,          // its box has the keyboard
    Typed,                // the characters typed (32-bit code points)
    NotTyped,             // the program's focus did not come back: nothing typed
    HigherRights,         // the program in use runs with higher rights: nothing typed
    Finished,             // closed; its process ends
};

// What the main program asks of the palette, posted or sent to its window.
// Close: an open palette closes and gives the foreground back, and answers 1;
// one typing drops what it would have typed, and answers 0.
inline constexpr UINT kPaletteCloseMessage = WM_APP + 0x190;
// The window in front changed (wParam): see ForegroundMoved.
inline constexpr UINT kPaletteForegroundMessage = WM_APP + 0x191;
// Opened again from the tray menu: take the foreground.
inline constexpr UINT kPaletteForwardMessage = WM_APP + 0x192;

// The list of matches: an owner-drawn list box whose items hold the words a
// screen reader says of each row ("Em dash, U+2014, AltGr+minus"), which the
// system's own accessible object of a list box reads.
class PaletteList : public tk::WinControl {
public:
    PaletteList(HWND parent, int left, int top, int width, int height);
    std::function<void()> OnSelect;
    std::function<void()> OnDoubleClick;

protected:
    void Command(WORD notification) override;
};

// The characters picked with Shift+Enter, drawn above the list; while there
// are none, a note says how to pick them.
class PickedRow : public tk::GraphicControl {
public:
    PickedRow(tk::Container& parent, CharacterGlyphs& glyphs) : GraphicControl(parent), glyphs_(glyphs) {}
    std::vector<char32_t> Characters;
    std::wstring Label, Note;
    void Paint(HDC dc) override;
    tk::AccessibleRole Role() const override { return tk::AccessibleRole::StaticText; }
    std::wstring AccessibleName() const override;

private:
    CharacterGlyphs& glyphs_;
};

class TfrmPalette : public tk::Form {
    // First: the picked row draws with it.
    CharacterGlyphs glyphs_;

public:
    // Reads the names file and the layout the main program published, and
    // makes the search for that layout and the recent list; the window stays
    // hidden until Open. Its news go to `main`.
    TfrmPalette(const ProgramInUse& program, HWND main);
    ~TfrmPalette() override;

    // Places the palette beside the program's caret, for its monitor's DPI,
    // shows it and takes the foreground: refused by Windows, once more after
    // an unassigned key of ours; refused again, shown without the keyboard,
    // its box saying to click it.
    void Open();
    // Whether the palette is open, not typing nor closed.
    bool IsOpen() const { return state_ == State::Open; }
    // Whether it holds the keyboard (its window took the foreground or was clicked).
    bool HasKeyboard() const { return hasKeyboard_; }

    // Esc: closes and gives the foreground back, typing nothing.
    void CloseAndHandBack();
    // Enter: the picked row, else the selected character, typed into the
    // program in use once its focus window has the keyboard again.
    void TypeChosen();
    // Shift+Enter: the selected character joins the picked row.
    void PickSelected();
    // Ctrl+C, Ctrl+Shift+C: the selected character, or its "U+XXXX", to the clipboard.
    void CopySelected(bool codePoint);
    // The window in front changed (the main form follows it): a palette
    // shown without the keyboard closes when the user goes to another program.
    void ForegroundMoved(HWND window);

    const ProgramInUse& Program() const { return program_; }
    const std::vector<char32_t>& Picked() const { return picked.Characters; }
    // The characters of the rows, top to bottom, and the one selected (0: none).
    std::vector<char32_t> Rows() const;
    char32_t Selected() const;
    // Whether the names file was read and found sound.
    bool HasNames() const { return names_.has_value(); }
    // Runs once the palette is done (closed, typed, or given up typing).
    std::function<void()> OnFinished;
    // How long the palette waits for the program's focus window to have the
    // keyboard again before it types.
    inline static DWORD FocusBackTime = 2000;

    tk::StaticText lblSearch;
    tk::Edit editSearch;
    PickedRow picked;
    PaletteList lstResults;
    tk::StaticText txtNotice;
    tk::StaticText txtStatus;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Layout() override;
    // The close box and Alt+F4: as Esc.
    void FormClose() override;

private:
    enum class State { Open, Typing, Closed };
    struct Row {
        char32_t Character;
        std::wstring Name;
        std::wstring Code;
        std::wstring Way;
    };

    void Search();
    void ShowNotice();
    void Say(const std::wstring& text);
    void SelectionChanged();
    void DrawRow(const DRAWITEMSTRUCT& item);
    void MakeFonts();
    // Gives the foreground back to the program in use, hides the window.
    void HandBack();
    // The end: the main program is told, and OnFinished runs.
    void Finish();
    void Tell(PaletteNews news, const void* data = nullptr, DWORD size = 0) const;
    void WaitForFocus();
    bool FocusIsBack(HWND& target) const;
    bool TakeForeground();
    void ActivatedByUser();
    static LRESULT CALLBACK BoxProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // A key for both the box and the list; true when the palette took it.
    bool PaletteKey(WORD key);
    bool PaletteChar(wchar_t ch, HWND from);

    ProgramInUse program_;
    HWND main_;
    DWORD mainProcess_ = 0;
    bool finished_ = false;
    LayoutTable layout_, leftToLayout_;
    State state_ = State::Open;
    bool hasKeyboard_ = false;
    bool clickToSearch_ = false;
    std::vector<std::uint8_t> namesBytes_;
    std::optional<UnicodeNames> names_;
    std::unique_ptr<CharacterSearch> search_;
    std::vector<Row> rows_;
    std::vector<char32_t> typing_;
    ULONGLONG typingDeadline_ = 0;
    std::wstring status_;
    tk::ScreenReaderNotice notice_;
    tk::UniqueGdiObject nameFont_, detailFont_, labelFont_;
    UINT fontsDpi_ = 0;
};

// The palette a request asks for, with the settings it carries put in place
// of this process's; not yet open.
std::unique_ptr<TfrmPalette> MakePalette(const PaletteRequest& request);
// The palette process: opens the palette and runs until it is done.
int RunPalette(const PaletteRequest& request);

}  // namespace marksmith
