// The controls the forms are built of: labels, images and bevels drawn on
// their parent, and buttons, edits, static texts, group boxes, radio groups
// and panels with windows of their own.
#pragma once

#include "Font.h"
#include "Graphic.h"
#include "Handle.h"
#include "Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tk {

enum class Alignment { Left, Right, Center };

// A line of text; by default it sizes itself to its text.
class Label : public GraphicControl {
public:
    explicit Label(Container& parent) : GraphicControl(parent) {}

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    bool AutoSize = true;
    bool Transparent = false;  // false: the parent's colour fills the label first
    Alignment TextAlignment = Alignment::Left;

    void Paint(HDC dc) override;
    void DpiChanged() override;
    AccessibleRole Role() const override { return AccessibleRole::StaticText; }
    std::wstring AccessibleName() const override { return caption_; }

private:
    void Resize();

    std::wstring caption_;
    Font font_;
};

// A picture; with AutoSize it takes the picture's size.
class Image : public GraphicControl {
public:
    explicit Image(Container& parent) : GraphicControl(parent) {}

    bool AutoSize = true;
    // Takes the bitmap over.
    void SetPicture(HBITMAP picture);
    HBITMAP Picture() const { return static_cast<HBITMAP>(picture_.Get()); }
    // What a screen reader calls the picture.
    std::wstring Name;

    void Paint(HDC dc) override;
    AccessibleRole Role() const override { return AccessibleRole::Graphic; }
    std::wstring AccessibleName() const override { return Name; }

private:
    UniqueGdiObject picture_;
};

// An etched line along the top of its rectangle.
class TopLineBevel : public GraphicControl {
public:
    explicit TopLineBevel(Container& parent) : GraphicControl(parent) {}
    void Paint(HDC dc) override;
};

// A standard control with a window of its own, a child of a form or panel.
// Its parent hands it the notifications that concern it.
class WinControl {
public:
    virtual ~WinControl();
    WinControl(const WinControl&) = delete;
    WinControl& operator=(const WinControl&) = delete;

    HWND Handle() const { return hwnd_; }
    int Id() const { return id_; }

    std::wstring Text() const;
    // Sets the text only when it differs, so a change notification means a change.
    void SetText(const std::wstring& text);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const;
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    // The form's DPI changed: the font is made anew for it (the old one
    // deleted once the control has the new one).
    virtual void DpiChanged();

    // The control that owns a window, if it is one of ours.
    static WinControl* FromHandle(HWND window);
    // For a parent's window procedure: hands WM_COMMAND and WM_CTLCOLOR*
    // messages to the control they concern. False if they concern none.
    static bool Reflect(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    WinControl(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle, int left, int top, int width,
               int height);
    virtual void Command(WORD /*notification*/) {}
    // The brush for the control's background and its text colours.
    virtual HBRUSH ControlColor(HDC dc);

private:
    void ApplyFont();

    HWND hwnd_ = nullptr;
    int id_ = 0;
    Font font_;
    UniqueGdiObject fontHandle_;
    UniqueGdiObject background_;
};

class Button : public WinControl {
public:
    Button(HWND parent, int left, int top, int width, int height);
    std::function<void()> OnClick;
    // Enter clicks the default button and Escape the cancel button of a
    // form that takes dialog keys.
    bool Default = false;
    bool Cancel = false;
    void SetDefault(bool isDefault);
    void Click();

protected:
    void Command(WORD notification) override;
};

// A check box; its text wraps onto more lines when the box is too narrow.
class CheckBox : public WinControl {
public:
    CheckBox(HWND parent, int left, int top, int width, int height);
    bool Checked() const;
    // By the program: raises no OnClick.
    void SetChecked(bool checked);
    // The user changed it (a click, the space bar).
    std::function<void()> OnClick;

protected:
    void Command(WORD notification) override;
};

// A one-line edit box.
class Edit : public WinControl {
public:
    Edit(HWND parent, int left, int top, int width, int height);
    ~Edit() override;
    // A key goes down in the box: the handler may change the key (0: none);
    // the key then goes on to the box.
    std::function<void(WORD& key)> OnKeyDown;
    // The text changed, by the user or by the program.
    std::function<void()> OnChange;

protected:
    void Command(WORD notification) override;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

// Text with a window of its own, wrapped within a fixed rectangle. A screen
// reader names the control that follows it (in creation order) by its text.
class StaticText : public WinControl {
public:
    StaticText(HWND parent, int left, int top, int width, int height, Alignment alignment = Alignment::Left);
};

// A window that holds controls: windowless ones it paints and feeds the
// mouse, windowed ones whose notifications it hands on.
class ContainerWindow : public Window, public Container {
public:
    ContainerWindow(HWND parent, int left, int top, int width, int height);
    HWND ContainerHandle() const override { return Handle(); }
    RECT BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

enum class BorderSide { None, Top, Bottom };

// A panel with a groove along one side.
class Panel : public ContainerWindow {
public:
    using ContainerWindow::ContainerWindow;
    BorderSide GrooveSide = BorderSide::None;

protected:
    void PaintContent(HDC dc, const RECT& client) override;
};

// An etched frame with a caption in its top edge; it holds its controls. The
// caption is its window text too, by which Windows and screen readers name
// the group.
class GroupBox : public ContainerWindow {
public:
    using ContainerWindow::ContainerWindow;
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    AccessibleRole Role() const override { return AccessibleRole::Grouping; }

protected:
    void PaintContent(HDC dc, const RECT& client) override;

private:
    std::wstring caption_;
    Font font_;
};

// A group box whose items are radio buttons in one column; one item at most
// is chosen.
class RadioGroup : public GroupBox {
public:
    RadioGroup(HWND parent, int left, int top, int width, int height);
    ~RadioGroup() override;

    void SetItems(const std::vector<std::wstring>& items);
    const std::vector<std::wstring>& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Choosing another item, by the program or the user, raises OnClick.
    void SetItemIndex(int index);
    std::function<void()> OnClick;
    // The radio button of an item.
    HWND ItemHandle(int index) const;

    void DpiChanged() override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class Item;
    void Arrange();

    std::vector<std::wstring> items_;
    std::vector<std::unique_ptr<Item>> buttons_;
    int itemIndex_ = -1;
};

}  // namespace tk
