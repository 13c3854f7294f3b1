// The character palette: a search box, the row of characters picked so far,
// the list of matches and a status line, in a small topmost tool window of
// the main program that opens beside the caret of the program in use. It
// lives from its opening to its closing: the names file's bytes and the
// search's tables go with it.
#pragma once

#include "CharacterGlyphs.h"
#include "ProgramInUse.h"
#include "core/CharacterSearch.h"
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
    // Reads the names file and makes the search for the layout in force and
    // the recent list; the window stays hidden until Open.
    explicit TfrmPalette(const ProgramInUse& program);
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
    // The end: the main form destroys the palette in its own time.
    void Finish();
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

}  // namespace marksmith
