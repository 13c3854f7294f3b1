// The toolkit's windowless controls: how their parent hands them the mouse,
// and how it paints them.
#include "tests/win/Recorder.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk {
namespace {

// A popup without a frame, 200 by 100, so that a point such as 100,80 lies inside the form but
// outside both probes.
class TestForm : public Form {
public:
    TestForm() { CreateForm(L"TkTestForm", WS_POPUP, 0, 200, 100); }
    using Container::PaintContent;
};

// Records what it is told, as "name:event".
class Probe : public GraphicControl {
public:
    // The log is kept by reference, so that several probes write into one list in the order of
    // events. It must outlive them.
    Probe(Container& parent, std::string name, std::vector<std::string>& log)
        : GraphicControl(parent), name_(std::move(name)), log_(log) {}
    // Paints from its own 0,0. The black lands at the probe's place in the form only if the
    // container moves the DC's origin there first.
    void Paint(HDC dc) override {
        RECT all = {0, 0, Width(), Height()};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    // Logged before the base class is called, so whatever the base sets off through another
    // override appears after the press.
    void MouseDown(MouseButton button, int x, int y) override {
        Add("down" + std::to_string(static_cast<int>(button)) + "@" + std::to_string(x) + "," + std::to_string(y));
        GraphicControl::MouseDown(button, x, y);
    }
    void MouseMove(int x, int y) override { Add("move@" + std::to_string(x) + "," + std::to_string(y)); }
    void MouseUp(MouseButton button, int x, int y) override {
        Add("up" + std::to_string(static_cast<int>(button)));
        GraphicControl::MouseUp(button, x, y);
    }
    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void Click() override { Add("click"); }

private:
    void Add(const std::string& event) { log_.push_back(name_ + ":" + event); }
    std::string name_;
    std::vector<std::string>& log_;
};

// One mouse message in the form's client coordinates. Keys goes into wParam, where Windows puts
// the buttons held down.
struct Step {
    UINT Message;
    int X, Y;
    WPARAM Keys;
};

// The probes refer to the log and the form, so both are declared before them and are destroyed
// after them.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest() {
        a_.SetBounds(10, 10, 30, 30);  // 10..39
        b_.SetBounds(30, 10, 30, 30);  // 30..59, above a where they overlap
    }
    // Clears the log but not the form's state: the control under the pointer carries over from one
    // call to the next. SendMessageW returns only after the message is handled, so the log is
    // complete at the end.
    std::vector<std::string> Run(std::initializer_list<Step> steps) {
        log_.clear();
        for (const Step& step : steps) SendMessageW(form_.Handle(), step.Message, step.Keys, MAKELPARAM(step.X, step.Y));
        return log_;
    }

    std::vector<std::string> log_;
    TestForm form_;
    Probe a_{form_, "a", log_};
    Probe b_{form_, "b", log_};
};

using Log = std::vector<std::string>;

TEST_F(ContainerTest, HandsTheMouseToTheControlUnderThePointer) {
    struct Case {
        const char* Name;
        std::initializer_list<Step> Steps;
        Log Expected;
    };
    // Logged positions are relative to the control: 15,15 in the form is 5,5 in a, which starts at
    // 10,10. While a is pressed they may lie outside it, as 45,15 gives 35,5. The cases share one
    // form and their order counts: the fourth leaves the pointer over a, so the right press after
    // it logs no enter.
    const Case cases[] = {
        {"a click",
         {{WM_MOUSEMOVE, 15, 15, 0}, {WM_LBUTTONDOWN, 15, 15, MK_LBUTTON}, {WM_LBUTTONUP, 16, 15, 0},
          {WM_MOUSEMOVE, 100, 80, 0}},
         {"a:enter", "a:move@5,5", "a:down0@5,5", "a:up0", "a:click", "a:leave"}},
        {"the upper control wins where they overlap",
         {{WM_MOUSEMOVE, 35, 15, 0}, {WM_MOUSEMOVE, 100, 80, 0}},
         {"b:enter", "b:move@5,5", "b:leave"}},
        {"a press dragged off: the pointer's control changes, the pressed one keeps the mouse and gets no click",
         {{WM_MOUSEMOVE, 15, 15, 0}, {WM_LBUTTONDOWN, 15, 15, MK_LBUTTON}, {WM_MOUSEMOVE, 45, 15, MK_LBUTTON},
          {WM_LBUTTONUP, 45, 15, 0}, {WM_MOUSEMOVE, 100, 80, 0}},
         {"a:enter", "a:move@5,5", "a:down0@5,5", "a:leave", "b:enter", "a:move@35,5", "a:up0", "b:leave"}},
        {"dragged off and back: the click comes",
         {{WM_MOUSEMOVE, 15, 15, 0}, {WM_LBUTTONDOWN, 15, 15, MK_LBUTTON}, {WM_MOUSEMOVE, 100, 80, MK_LBUTTON},
          {WM_MOUSEMOVE, 15, 15, MK_LBUTTON}, {WM_LBUTTONUP, 15, 15, 0}},
         {"a:enter", "a:move@5,5", "a:down0@5,5", "a:leave", "a:move@90,70", "a:enter", "a:move@5,5", "a:up0",
          "a:click"}},
        {"a right press and release make no click",
         {{WM_RBUTTONDOWN, 15, 15, MK_RBUTTON}, {WM_RBUTTONUP, 15, 15, 0}},
         {"a:down1@5,5", "a:up1"}},
        {"a press outside every control reaches none",
         {{WM_LBUTTONDOWN, 100, 80, MK_LBUTTON}, {WM_LBUTTONUP, 15, 15, 0}},
         {"a:up0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Run(c.Steps), c.Expected);
    }
}

TEST_F(ContainerTest, HiddenControlsGetNoMouseAndAreNotPainted) {
    b_.SetVisible(false);
    // The point 35,15 lies in both controls. With b hidden it falls through to a, as 25,5 from a's
    // corner.
    EXPECT_EQ(Run({{WM_MOUSEMOVE, 35, 15, 0}}), (Log{"a:enter", "a:move@25,5"}));

    form_.Color = RGB(0, 0, 255);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT client = {0, 0, 200, 100};
    form_.PaintContent(dc, client);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255)) << "background";
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0)) << "a";
    EXPECT_EQ(GetPixel(dc, 39, 39), RGB(0, 0, 0)) << "a's last pixel";
    // Here x is past a's last column, 39, so only b could have painted this pixel.
    EXPECT_EQ(GetPixel(dc, 45, 15), RGB(0, 0, 255)) << "hidden b";
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
}  // namespace tk
