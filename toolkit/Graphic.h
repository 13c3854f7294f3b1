// Controls without a window of their own, painted on their parent's surface
// and fed with mouse input by it, and the parents that hold them. A
// windowless control can take the keyboard focus: its parent's window then
// holds it for the control.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace tk {

class Container;
class ContainerAccessible;
class GraphicControl;

// What containers answer screen readers, linked only into a program that
// asks for it (tk::EnableAccessibility, toolkit/Accessible): the hint
// program has nothing to read and stays small without it.
struct AccessibilityAnswers {
    bool (*AnswerGetObject)(Container& container, ContainerAccessible*& object, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) = nullptr;
    LONG (*ChildId)(const Container& container, const GraphicControl* control) = nullptr;
    void (*Disconnect)(ContainerAccessible* object) = nullptr;
};
void SetAccessibilityAnswers(const AccessibilityAnswers& answers);

// The message by which a container carries out a windowless control's
// default action (lParam: the control) in its own time, and by which it
// reports the focus of one (after Windows' report of the window's focus).
UINT DefaultActionMessage();
UINT ReportFocusMessage();

enum class MouseButton { Left, Right, Middle };

// What a screen reader is told a windowless control or a container is.
enum class AccessibleRole { None, Client, Grouping, StaticText, Graphic, Link };

class GraphicControl {
public:
    // The control joins its parent above the controls created before it.
    explicit GraphicControl(Container& parent);
    virtual ~GraphicControl();
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;

    Container& Parent() const { return parent_; }
    // The DPI the control is drawn at: its parent's.
    UINT Dpi() const;

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.right - bounds_.left; }
    int Height() const { return bounds_.bottom - bounds_.top; }
    const RECT& BoundsRect() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void MoveTo(int left, int top) { SetBounds(left, top, Width(), Height()); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Whether Tab stops at the control. Its place in the tab order is where
    // it was created among its parent's child windows (WindowBefore).
    bool TabStop = false;
    // The child window of the parent created last before the control; null
    // when there was none.
    HWND WindowBefore() const { return windowBefore_; }
    // Whether the control is its parent's focused control; it has the
    // keyboard focus while its parent's window has it.
    bool Focused() const;
    // Focused, its parent's window has the keyboard focus, and the window
    // shows focus rectangles (the keyboard was used): the parent draws one
    // around the control.
    bool ShowsFocus() const;
    // Makes the control its parent's focused control and gives the parent's
    // window the keyboard focus.
    void SetFocus();
    // A key pressed while the control has the focus (repeat: held down);
    // true if the control used it.
    virtual bool KeyDown(WORD /*key*/, bool /*repeat*/) { return false; }

    // What the parent's accessible object tells a screen reader of the
    // control: its role (None: nothing, the control is not shown to it),
    // its name and its value. A link's default action is its click.
    virtual AccessibleRole Role() const { return AccessibleRole::None; }
    virtual std::wstring AccessibleName() const { return {}; }
    virtual std::wstring AccessibleValue() const { return {}; }
    // Drawn for the look only (a shadow of another control's text): a
    // screen reader skips it.
    bool Decoration = false;

    HCURSOR Cursor = nullptr;  // null: the parent's
    std::function<void()> OnClick;
    std::function<void(MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(MouseButton, int x, int y)> OnMouseUp;

    // Repaints the control's area of the parent.
    void Invalidate();

    // Draws the control; the origin of dc is the control's top left corner
    // and what the parent drew beneath is already there.
    virtual void Paint(HDC dc) = 0;

    // Mouse input from the parent, in the control's coordinates. A left
    // press and a release over the control make a click.
    virtual void MouseDown(MouseButton button, int x, int y);
    virtual void MouseMove(int x, int y);
    virtual void MouseUp(MouseButton button, int x, int y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void Click();
    // The parent's colour changed: the control follows it.
    virtual void ParentColorChanged() { Invalidate(); }
    // The parent's DPI changed: the control measures itself again.
    virtual void DpiChanged() { Invalidate(); }

private:
    Container& parent_;
    HWND windowBefore_ = nullptr;
    RECT bounds_ = {};
    bool visible_ = true;
    bool enabled_ = true;
    bool clicked_ = false;
};

// A window that holds graphic controls: paints them in their order over its
// background, in one copy to the screen, and hands them the mouse.
class Container {
public:
    Container() = default;
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    virtual HWND ContainerHandle() const = 0;
    // The DPI the container and its controls are drawn at.
    virtual UINT Dpi() const;
    // Tells the controls that the DPI changed.
    virtual void DpiChanged();
    COLORREF Color = GetSysColor(COLOR_BTNFACE);
    // Changes Color and tells the controls.
    void SetColor(COLORREF color);

    // The topmost visible control at a point of the container, if any.
    GraphicControl* ControlAt(POINT point) const;

    // The windowless controls, in their order of creation.
    const std::vector<GraphicControl*>& Controls() const { return controls_; }
    // A child of the container: a child window or a windowless control.
    struct Child {
        HWND Window;
        GraphicControl* Control;
    };
    // The child windows (in their z-order) and the windowless controls,
    // each of these after the window created before it: the order of
    // creation, which is the tab order and the order a screen reader reads.
    std::vector<Child> Children() const;
    // The control that has the focus while the container's window has it.
    GraphicControl* FocusedControl() const { return focused_; }
    // Gives the focus to a control (see GraphicControl::SetFocus).
    void FocusControl(GraphicControl* control);
    // Whether any windowless control of the container is a tab stop.
    bool HasTabStops() const;

    // What a screen reader is told the container is, and its name (its
    // window text).
    virtual AccessibleRole Role() const { return AccessibleRole::Client; }
    std::wstring AccessibleName() const;
    // Whether the container answers a screen reader with an accessible
    // object of its own (toolkit/Accessible): it holds windowless controls
    // to show it, or it is more than a plain client area.
    bool AnswersAccessibility() const;

protected:
    // Handles painting and mouse messages; false for any other message.
    bool HandleContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Draws the background and every visible control into dc.
    virtual void PaintContent(HDC dc, const RECT& client);

private:
    friend class GraphicControl;
    friend class ContainerAccessible;
    void Remove(GraphicControl* control);
    // Tells a screen reader that the focused control has the focus.
    void ReportFocus();
    void MouseMoved(POINT point);
    void SetHot(GraphicControl* control);

    std::vector<GraphicControl*> controls_;
    GraphicControl* focused_ = nullptr;
    GraphicControl* hot_ = nullptr;       // under the pointer
    GraphicControl* captured_ = nullptr;  // pressed, and given the mouse until the release
    bool tracking_ = false;
    ContainerAccessible* accessible_ = nullptr;  // made at the first question, held until the end
};

}  // namespace tk
