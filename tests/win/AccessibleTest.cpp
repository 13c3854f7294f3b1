// What a screen reader learns of the dialogs from the program itself: the
// object a window answers WM_GETOBJECT (OBJID_CLIENT) with, taken as a
// screen reader takes it (ObjectFromLresult), and walked with the object's
// own IAccessible methods. Wine runs no screen reader, and its oleacc makes
// no objects of its own for client areas, so the program's answers are what
// can be checked here.
#include "core/Texts.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Accessible.h"
#include "toolkit/Com.h"
#include "toolkit/Shell.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace marksmith {
namespace {

using testing::g_shellCalls;
using testing::PumpMessages;

// One reference to an object, released at the end.
class Object {
public:
    explicit Object(IAccessible* object = nullptr) : object_(object) {}
    ~Object() {
        if (object_) object_->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    IAccessible* operator->() const { return object_; }
    IAccessible* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_;
};

// The object of a window's client area, as a screen reader gets it.
IAccessible* ClientObject(HWND window) {
    const LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (answer <= 0) return nullptr;
    IAccessible* object = nullptr;
    if (FAILED(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)))) return nullptr;
    return object;
}

VARIANT Id(LONG id) {
    VARIANT variant;
    variant.vt = VT_I4;
    variant.lVal = id;
    return variant;
}

std::wstring NameOf(IAccessible* object, LONG id) {
    BSTR name = nullptr;
    if (object->get_accName(Id(id), &name) != S_OK || !name) return L"";
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

std::wstring TextOf(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object, LONG id) {
    BSTR text = nullptr;
    if ((object->*get)(Id(id), &text) != S_OK || !text) return L"";
    std::wstring result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

LONG NumberOf(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object, LONG id) {
    VARIANT value;
    value.vt = VT_EMPTY;
    if ((object->*get)(Id(id), &value) != S_OK || value.vt != VT_I4) return -1;
    return value.lVal;
}

RECT LocationOf(IAccessible* object, LONG id) {
    long left = 0, top = 0, width = 0, height = 0;
    if (object->accLocation(&left, &top, &width, &height, Id(id)) != S_OK) return {};
    return {left, top, left + width, top + height};
}

RECT ScreenRect(const tk::GraphicControl& control) {
    RECT rect = control.BoundsRect();
    MapWindowPoints(control.Parent().ContainerHandle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT ScreenRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// A child as a screen reader meets it: a window (an object of its own, told
// by its place) or a windowless element (told by its name and role).
struct Child {
    HWND Window;            // null: an element
    std::wstring Name;      // an element's
    LONG Role;              // an element's
    bool operator==(const Child&) const = default;
};

void PrintTo(const Child& child, std::ostream* out) {
    if (child.Window) {
        wchar_t text[64] = {};
        GetWindowTextW(child.Window, text, 64);
        *out << "window " << ::testing::PrintToString(std::wstring(text));
        return;
    }
    *out << "role " << child.Role << " " << ::testing::PrintToString(child.Name);
}

Child Window(HWND window) { return {window, L"", 0}; }
Child Element(LONG role, const std::wstring& name) { return {nullptr, name, role}; }

// The children by their ids, 1 to the count; a window is found by its place.
std::vector<Child> ChildrenOf(IAccessible* object, HWND parent) {
    long count = -1;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    std::vector<Child> children;
    for (LONG id = 1; id <= count; ++id) {
        IDispatch* dispatch = nullptr;
        const HRESULT result = object->get_accChild(Id(id), &dispatch);
        EXPECT_TRUE(result == S_OK || result == S_FALSE) << id;
        if (dispatch) dispatch->Release();
        const RECT place = LocationOf(object, id);
        HWND window = nullptr;
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT rect = ScreenRect(child);
            if (EqualRect(&place, &rect) && (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) window = child;
        }
        if (window) {
            children.push_back(Window(window));
            continue;
        }
        EXPECT_EQ(result, S_FALSE) << "a windowless element has no object of its own: " << id;
        children.push_back(Element(NumberOf(&IAccessible::get_accRole, object, id), NameOf(object, id)));
    }
    return children;
}

// Ids as accNavigate goes through them, forward from the first child and
// back from the last: a window's as its position, an element's as its id.
std::vector<LONG> Walk(IAccessible* object, bool back) {
    std::vector<LONG> ids;
    VARIANT at;
    at.vt = VT_EMPTY;
    HRESULT result = object->accNavigate(back ? NAVDIR_LASTCHILD : NAVDIR_FIRSTCHILD, Id(CHILDID_SELF), &at);
    long count = 0;
    object->get_accChildCount(&count);
    LONG position = back ? count : 1;
    while (result == S_OK && ids.size() < 50) {
        if (at.vt == VT_DISPATCH) {
            at.pdispVal->Release();
            ids.push_back(position);
        } else if (at.vt == VT_I4) {
            ids.push_back(at.lVal);
        } else {
            break;
        }
        position = ids.back() + (back ? -1 : 1);
        at.vt = VT_EMPTY;
        result = object->accNavigate(back ? NAVDIR_PREVIOUS : NAVDIR_NEXT, Id(ids.back()), &at);
    }
    return ids;
}

// Whether this thread is in a single-threaded apartment (another thread's
// multithreaded one may stand for "none").
bool InSingleThreadedApartment() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // The first such apartment of the process is its main one.
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
}

// The UI thread's holder enters nothing by itself: COM is entered at the
// first need, the real shell call's here (for a file that does not exist,
// so that nothing opens), and left with the holder.
TEST(ComApartment, IsEnteredAtTheFirstNeedAndLeftWithItsHolder) {
    std::thread([] {
        {
            tk::ComApartment holder;
            EXPECT_FALSE(InSingleThreadedApartment()) << "entered before any need";
            EXPECT_FALSE(holder.Entered());
            tk::ShellOpen({nullptr, L"open", L"C:\\no such folder\\nothing.htm", L"", L"", SW_SHOWNORMAL});
            EXPECT_TRUE(InSingleThreadedApartment()) << "not entered for a shell call";
            EXPECT_TRUE(holder.Entered());
            EXPECT_TRUE(tk::EnterComApartment()) << "entered already";
        }
        EXPECT_FALSE(InSingleThreadedApartment()) << "not left with the holder";
    }).join();
}

class AccessibleTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Start();
        ShowActive(*frmAbout);
    }
    void TearDown() override {
        if (frmAbout) frmAbout->Hide();
        ProgramTest::TearDown();
    }
    tk::ComApartment com_;
};

// Every text of the dialogs that has no window of its own is a child of its
// parent's object, by its visible text and role, in the order it is read,
// among the child windows; the logo is a graphic named by the product's
// name, the site a link. The white copy under the origin note and the hidden
// credits are not there.
TEST_F(AccessibleTest, EveryWindowlessTextTheLogoAndTheLinkAreChildrenOfTheirParentsObjects) {
    frmSettings->Show();
    struct Parent {
        const char* Name;
        HWND Window;
        LONG Role;
        std::wstring ObjectName;
        std::vector<Child> Children;
    };
    const Parent parents[] = {
        {"About dialog", frmAbout->Handle(), ROLE_SYSTEM_CLIENT, L"About Marksmith",
         {Window(frmAbout->pnlAboutTop.Handle()), Element(ROLE_SYSTEM_STATICTEXT, L"\u00A9 2008 Marksmith authors"),
          Element(ROLE_SYSTEM_LINK, L"marksmith.example.org"),
          Element(ROLE_SYSTEM_STATICTEXT, L"Thanks to everyone who sent ideas and corrections."),
          Window(frmAbout->pnlBottom.Handle())}},
        {"About's top band", frmAbout->pnlAboutTop.Handle(), ROLE_SYSTEM_CLIENT, L"",
         {Element(ROLE_SYSTEM_GRAPHIC, texts::kProductName), Element(ROLE_SYSTEM_STATICTEXT, L"Marksmith"),
          Element(ROLE_SYSTEM_STATICTEXT, L"version 1.5  [August 6, 2008]")}},
        {"About's bottom band", frmAbout->pnlBottom.Handle(), ROLE_SYSTEM_CLIENT, L"",
         {Element(ROLE_SYSTEM_STATICTEXT, L"Made on Linux, for Windows."), Window(frmAbout->btnOK.Handle())}},
        {"hot-key group", frmSettings->gbHotKey.Handle(), ROLE_SYSTEM_GROUPING, L" Enabling Hot Key ",
         {Window(frmSettings->lblHotKey.Handle()), Element(ROLE_SYSTEM_STATICTEXT, L"+"),
          Window(frmSettings->editHotKey.Handle())}},
        {"control-key group", frmSettings->rgMainKey.Handle(), ROLE_SYSTEM_GROUPING, L" Control Key ",
         {Window(frmSettings->rgMainKey.ItemHandle(0)), Window(frmSettings->rgMainKey.ItemHandle(1)),
          Window(frmSettings->rgMainKey.ItemHandle(2)), Window(frmSettings->rgMainKey.ItemHandle(3)),
          Window(frmSettings->rgMainKey.ItemHandle(4))}},
    };
    for (const Parent& parent : parents) {
        SCOPED_TRACE(parent.Name);
        const Object object(ClientObject(parent.Window));
        ASSERT_TRUE(object) << "no object of the program's own";
        EXPECT_EQ(NumberOf(&IAccessible::get_accRole, object.Get(), CHILDID_SELF), parent.Role);
        EXPECT_EQ(NameOf(object.Get(), CHILDID_SELF), parent.ObjectName);
        EXPECT_EQ(ChildrenOf(object.Get(), parent.Window), parent.Children);
        std::vector<LONG> ids(parent.Children.size());
        for (size_t index = 0; index < ids.size(); ++index) ids[index] = static_cast<LONG>(index + 1);
        EXPECT_EQ(Walk(object.Get(), false), ids) << "accNavigate, next";
        std::reverse(ids.begin(), ids.end());
        EXPECT_EQ(Walk(object.Get(), true), ids) << "accNavigate, previous";
    }
    // A form with no text of its own to show keeps the system's object.
    EXPECT_EQ(SendMessageW(frmSettings->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
    frmSettings->Hide();
}

TEST_F(AccessibleTest, TheLinkIsALinkToTheSiteWhoseDefaultActionOpensIt) {
    const Object object(ClientObject(frmAbout->Handle()));
    ASSERT_TRUE(object);
    const LONG link = tk::ContainerAccessible::ChildId(*frmAbout, &frmAbout->lblProgramSite);
    ASSERT_EQ(link, 3);
    EXPECT_EQ(NumberOf(&IAccessible::get_accRole, object.Get(), link), ROLE_SYSTEM_LINK);
    EXPECT_EQ(TextOf(&IAccessible::get_accValue, object.Get(), link), L"https://marksmith.example.org");
    EXPECT_EQ(TextOf(&IAccessible::get_accDefaultAction, object.Get(), link), L"Jump");
    const LONG state = NumberOf(&IAccessible::get_accState, object.Get(), link);
    EXPECT_EQ(state & (STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED),
              STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE);
    const RECT place = LocationOf(object.Get(), link), bounds = ScreenRect(frmAbout->lblProgramSite);
    EXPECT_TRUE(EqualRect(&place, &bounds));
    // The texts are read-only; the text before the link has no action.
    EXPECT_TRUE(NumberOf(&IAccessible::get_accState, object.Get(), 2) & STATE_SYSTEM_READONLY);
    EXPECT_EQ(object->accDoDefaultAction(Id(2)), DISP_E_MEMBERNOTFOUND);

    // Carried out by the dialog in its own time, through the link's click.
    g_shellCalls.clear();
    EXPECT_EQ(object->accDoDefaultAction(Id(link)), S_OK);
    EXPECT_TRUE(g_shellCalls.empty()) << "before the dialog's loop ran";
    PumpMessages();
    EXPECT_EQ(g_shellCalls, (std::vector<tk::ShellCall>{
                                {nullptr, L"Open", L"https://marksmith.example.org", L"", L"", SW_SHOWNORMAL}}));
}

// Windows reports the focus of a window; the dialog adds which windowless
// control has it, and answers for it when asked.
TEST_F(AccessibleTest, TheFocusedLinkIsReportedAndAnswered) {
    const Object object(ClientObject(frmAbout->Handle()));
    ASSERT_TRUE(object);
    const LONG link = tk::ContainerAccessible::ChildId(*frmAbout, &frmAbout->lblProgramSite);
    static std::vector<std::pair<HWND, LONG>> events;
    events.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(
        EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
            if (object == OBJID_CLIENT) events.emplace_back(window, child);
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    struct Way {
        const char* Name;
        void (*Move)(IAccessible*, LONG);
    };
    const Way ways[] = {
        {"Tab", [](IAccessible*, LONG) { Press(VK_TAB); }},
        {"a screen reader's accSelect", [](IAccessible* object, LONG id) {
             EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, Id(id)), S_OK);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        SetFocus(frmAbout->btnOK.Handle());
        PumpMessages();
        events.clear();
        way.Move(object.Get(), link);
        testing::PumpUntil([] { return !events.empty() && events.back().second != CHILDID_SELF; }, 2000);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), std::make_pair(frmAbout->Handle(), link));
        VARIANT focus;
        focus.vt = VT_EMPTY;
        EXPECT_EQ(object->get_accFocus(&focus), S_OK);
        EXPECT_EQ(focus.vt, VT_I4);
        EXPECT_EQ(focus.lVal, link);
        EXPECT_TRUE(NumberOf(&IAccessible::get_accState, object.Get(), link) & STATE_SYSTEM_FOCUSED);
    }
    UnhookWinEvent(hook);
}

// Asked where the focus is, the dialog's object names itself, its link or
// the band that holds the focused window; with the focus in no window of
// its own, nothing.
TEST_F(AccessibleTest, TheFocusIsTheDialogItselfItsLinkOrTheBandAroundTheFocusedWindow) {
    const Object object(ClientObject(frmAbout->Handle()));
    ASSERT_TRUE(object);
    const LONG link = tk::ContainerAccessible::ChildId(*frmAbout, &frmAbout->lblProgramSite);
    const LONG bottom = 5;
    struct Case {
        const char* Name;
        void (*Focus)();
        HRESULT Result;
        LONG Id;  // the band's: its id, or its window's object
    };
    const Case cases[] = {
        // As when the system's object of the window takes the focus for a
        // screen reader before any windowless control had it.
        {"the dialog itself", [] { SetFocus(frmAbout->Handle()); }, S_OK, CHILDID_SELF},
        {"the link", [] { frmAbout->lblProgramSite.SetFocus(); }, S_OK, link},
        {"the OK button", [] { SetFocus(frmAbout->btnOK.Handle()); }, S_OK, bottom},
        {"another window", [] { SetFocus(nullptr); }, S_FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Focus();
        VARIANT focus;
        focus.vt = VT_EMPTY;
        EXPECT_EQ(object->get_accFocus(&focus), c.Result);
        if (c.Result != S_OK) {
            EXPECT_EQ(focus.vt, VT_EMPTY);
            continue;
        }
        if (focus.vt == VT_DISPATCH) {
            IAccessible* band = nullptr;
            ASSERT_EQ(focus.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&band)), S_OK);
            focus.pdispVal->Release();
            const Object taken(band);
            HWND window = nullptr;
            EXPECT_EQ(WindowFromAccessibleObject(band, &window), S_OK);
            EXPECT_EQ(c.Id, bottom);
            EXPECT_EQ(window, frmAbout->pnlBottom.Handle());
            continue;
        }
        EXPECT_EQ(focus.vt, VT_I4);
        EXPECT_EQ(focus.lVal, c.Id);
    }
}

TEST_F(AccessibleTest, APointFindsWhatLiesThere) {
    const Object form(ClientObject(frmAbout->Handle())), bottom(ClientObject(frmAbout->pnlBottom.Handle()));
    ASSERT_TRUE(form && bottom);
    auto hit = [](IAccessible* object, const RECT& rect, VARIANT& found) {
        found.vt = VT_EMPTY;
        return object->accHitTest((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, &found);
    };
    VARIANT found;
    EXPECT_EQ(hit(form.Get(), ScreenRect(frmAbout->lblProgramSite), found), S_OK);
    EXPECT_EQ(found.vt, VT_I4);
    EXPECT_EQ(found.lVal, 3) << "the link";
    // The form's bare face between the texts.
    RECT face = ScreenRect(frmAbout->lblDanke);
    OffsetRect(&face, 0, -12);
    EXPECT_EQ(hit(form.Get(), face, found), S_OK);
    EXPECT_EQ(found.vt, VT_I4);
    EXPECT_EQ(found.lVal, CHILDID_SELF);
    // A child window: its object, or its id where the system has none.
    EXPECT_EQ(hit(bottom.Get(), ScreenRect(frmAbout->btnOK.Handle()), found), S_OK);
    if (found.vt == VT_DISPATCH) {
        found.pdispVal->Release();
    } else {
        EXPECT_EQ(found.vt, VT_I4);
        EXPECT_EQ(found.lVal, 2);
    }
    RECT outside = ScreenRect(frmAbout->Handle());
    OffsetRect(&outside, outside.right - outside.left + 50, 0);
    EXPECT_EQ(hit(form.Get(), outside, found), S_FALSE);
    EXPECT_EQ(found.vt, VT_EMPTY);
}

// The object id is a 32-bit value in lParam: a 32-bit screen reader's
// OBJID_CLIENT reaches the 64-bit program sign-extended or zero-extended,
// and both ask for the client area. The window's other objects stay the
// system's (the window answers 0).
TEST_F(AccessibleTest, TheClientAreaIsAskedForByLParamsLow32Bits) {
    struct Case {
        const char* Name;
        LPARAM Id;
        bool Ours;
    };
    const Case cases[] = {
        {"OBJID_CLIENT sign-extended", static_cast<LPARAM>(OBJID_CLIENT), true},
        {"OBJID_CLIENT zero-extended", static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)), true},
        {"OBJID_WINDOW", static_cast<LPARAM>(OBJID_WINDOW), false},
        {"OBJID_WINDOW zero-extended", static_cast<LPARAM>(static_cast<DWORD>(OBJID_WINDOW)), false},
        {"a child's id", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LRESULT answer = SendMessageW(frmAbout->Handle(), WM_GETOBJECT, 0, c.Id);
        if (!c.Ours) {
            EXPECT_EQ(answer, 0);
            continue;
        }
        ASSERT_GT(answer, 0);
        IAccessible* taken = nullptr;
        ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&taken)), S_OK);
        const Object object(taken);
        EXPECT_EQ(NameOf(object.Get(), CHILDID_SELF), L"About Marksmith");
    }
}

// Questions a screen reader should not ask get errors, never a crash; an
// object held after its dialog is gone says so.
TEST_F(AccessibleTest, BadQuestionsAndQuestionsAfterTheEndAreRefused) {
    Object object(ClientObject(frmAbout->Handle()));
    ASSERT_TRUE(object);
    BSTR name = nullptr;
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    for (const VARIANT& bad : {Id(99), Id(-1), text}) {
        EXPECT_EQ(object->get_accName(bad, &name), E_INVALIDARG);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(object->accDoDefaultAction(bad), E_INVALIDARG);
    }
    EXPECT_EQ(object->get_accName(Id(1), nullptr), E_POINTER);
    EXPECT_EQ(object->get_accChildCount(nullptr), E_POINTER);
    IUnknown* other = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    frmAbout->Hide();
    Stop();
    long count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(object->get_accName(Id(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(object->accDoDefaultAction(Id(3)), CO_E_OBJNOTCONNECTED);
}

// UI Automation brings COM into the program: the notice loads it only while a
// screen reader runs, and only once there is something to say.
TEST(ScreenReaderNotice, LoadsUiAutomationOnlyWhileAScreenReaderRuns) {
    ASSERT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
    BOOL before = FALSE;
    SystemParametersInfoW(SPI_GETSCREENREADER, 0, &before, 0);
    SystemParametersInfoW(SPI_SETSCREENREADER, FALSE, nullptr, 0);
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        tk::ScreenReaderNotice notice;
        notice.Say(window, L"3 matches");
        EXPECT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr) << "no screen reader: nothing loaded";
        SystemParametersInfoW(SPI_SETSCREENREADER, TRUE, nullptr, 0);
        notice.Say(window, L"");
        EXPECT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr) << "nothing to say: nothing loaded";
        notice.Say(window, L"4 matches");
        // Wine has the library, so it is there now; freed with the notice.
        EXPECT_NE(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
    SystemParametersInfoW(SPI_SETSCREENREADER, before, nullptr, 0);
    DestroyWindow(window);
}

}  // namespace
}  // namespace marksmith
