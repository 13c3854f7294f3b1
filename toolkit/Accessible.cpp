/*
 * Presents a container window, with its child windows and windowless controls, to screen readers
 * as one IAccessible object, and adds two helpers that find a caret and speak a notice.
 * EnableAccessibility registers the entry points; AnswerGetObject then creates the object at the
 * first question and hands it to oleacc. Methods that take a child id resolve it through Find
 * against a freshly filtered child list; a child window is mostly asked through its own system
 * object, a windowless control is answered for here. These questions run inside Answer, which
 * refuses them once container_ is null. System libraries are loaded at run time.
 */
#include "Accessible.h"

#include "Library.h"

#include <algorithm>
#include <new>
#include <string>

namespace tk {
namespace {

// Taken from the interface's declaration: oleacc's import library, linked
// into a program, would give IID_IAccessible as the address of a stub.
const IID kIAccessible = __uuidof(IAccessible);

// Windows' own name for what a link does: follow it.
// What a screen reader calls following a link; the program sets it in its language.
std::wstring g_linkAction = L"Jump";

// oleacc, loaded once and kept for the run.
HMODULE Oleacc() {
    // The static is initialised once, even when several threads ask together, and whatever the
    // first load gave is kept, so later calls do not try again.
    static const HMODULE module = LoadSystemLibrary(L"oleacc.dll").Release();
    return module;
}

// The system's object of a window (as the system's client area object gives
// its child windows), or a failure.
HRESULT WindowObject(HWND window, REFIID iid, void** object) {
    *object = nullptr;
    using Function = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    auto function = ProcAddress<Function>(Oleacc(), "AccessibleObjectFromWindow");
    // Without the function the callers get an ordinary failure: AskWindow passes it on, and
    // Express falls back to a plain child id.
    if (!function) return E_NOTIMPL;
    return function(window, static_cast<DWORD>(OBJID_WINDOW), iid, object);
}

// A control the reader should not meet is left out of the numbering altogether, not merely marked
// invisible. Decoration and the role None therefore have the same effect as hiding it.
bool Shown(const GraphicControl& control) {
    return control.Visible() && !control.Decoration && control.Role() != AccessibleRole::None;
}

// Reads the child's own style bit instead of calling IsWindowVisible, which also looks at the
// parents. Hiding the whole container thus leaves its children and their ids as they are.
bool Shown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Both None and Client end as the client role, so a container without a role of its own still
// reports something valid. Windowless children with the role None never get here, because Shown
// drops them.
LONG RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Grouping: return ROLE_SYSTEM_GROUPING;
        case AccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::Graphic: return ROLE_SYSTEM_GRAPHIC;
        case AccessibleRole::Link: return ROLE_SYSTEM_LINK;
        case AccessibleRole::None:
        case AccessibleRole::Client: break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// oleaut32's string allocator: the reader frees what it is given with
// SysFreeString. Loaded at the first text asked for, never imported.
HRESULT Text(const std::wstring& text, BSTR* out) {
    // The result has three shapes: S_OK with a string the caller owns, S_FALSE with null for an
    // empty text, or a failure with null. S_FALSE counts as success for SUCCEEDED, so a caller
    // that needs a string must compare with S_OK.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    static const HMODULE oleaut32 = LoadSystemLibrary(L"oleaut32.dll").Release();
    using Function = BSTR(WINAPI*)(const OLECHAR*, UINT);
    static const auto allocate = ProcAddress<Function>(oleaut32, "SysAllocStringLen");
    if (!allocate) return E_OUTOFMEMORY;
    *out = allocate(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The value is written without clearing the variant first, since an output variant may arrive
// uninitialised and VariantClear would then act on garbage.
void Integer(LONG value, VARIANT& out) {
    out.vt = VT_I4;
    out.lVal = value;
}

void Empty(VARIANT& out) { out.vt = VT_EMPTY; }

// CHILDID_SELF asks an object about itself. It is what a child window's own object must be given,
// as the container's id for that child means nothing there.
VARIANT SelfId() {
    VARIANT self;
    Integer(CHILDID_SELF, self);
    return self;
}

// The rectangle goes through as two points in one call. MapWindowPoints then treats them as a
// rectangle and keeps left below right in mirrored windows, which mapping the corners one by one
// would not.
RECT ScreenBounds(const Container& container, const GraphicControl& control) {
    RECT rect = control.BoundsRect();
    MapWindowPoints(container.ContainerHandle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Runs a question and turns an exception into a failure: none crosses COM.
template <typename Question>
HRESULT Answer(const Container* container, Question question) noexcept {
    // A reader can keep its reference after the container has gone. The null test ends the
    // question before the lambda dereferences the container.
    if (!container) return CO_E_OBJNOTCONNECTED;
    try {
        return question();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// A question about a child window, put to its own object.
template <typename Question>
HRESULT AskWindow(HWND window, Question question) {
    // The object is borrowed for one question and released before returning. The question's own
    // HRESULT is passed back unchanged, so S_FALSE from a child window reaches the reader as
    // S_FALSE.
    IAccessible* object = nullptr;
    const HRESULT result = WindowObject(window, kIAccessible, reinterpret_cast<void**>(&object));
    // A success code without an object would otherwise be returned as an answer although the
    // output was never filled; it becomes E_FAIL.
    if (FAILED(result) || !object) return FAILED(result) ? result : E_FAIL;
    const HRESULT answer = question(*object, SelfId());
    object->Release();
    return answer;
}

}  // namespace

// This list defines the child ids: an id is a position in it, counted from 1. It is built anew for
// each question, so ids shift when visibility changes. With three children of which the second is
// hidden, the third has id 2. Code that hands out or resolves ids must go through this function,
// or the numbers will disagree.
std::vector<Container::Child> ContainerAccessible::Children(const Container& container) {
    std::vector<Container::Child> children = container.Children();
    std::erase_if(children, [](const Container::Child& child) {
        return child.Window ? !Shown(child.Window) : !Shown(*child.Control);
    });
    return children;
}

LONG ContainerAccessible::ChildId(const Container& container, const GraphicControl* control) {
    // No control: not the first child window, whose Control is null too.
    if (!control) return 0;
    const std::vector<Container::Child> children = Children(container);
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const Container::Child& child) { return child.Control == control; });
    // The first entry gives 0 + 1 = 1. A control that is absent, or filtered out as not shown,
    // gives 0, which equals CHILDID_SELF and so points at the container.
    return found == children.end() ? 0 : static_cast<LONG>(found - children.begin() + 1);
}

// Turns a reader's id into the container itself, one child, or nothing. The child argument is
// filled only for Target::Child, so callers must look at the result before touching it.
ContainerAccessible::Target ContainerAccessible::Find(const VARIANT& id, Container::Child& child) const {
    if (id.vt != VT_I4) return Target::None;
    if (id.lVal == CHILDID_SELF) return Target::Self;
    const std::vector<Container::Child> children = Children(*container_);
    // The range is checked before the subtraction below. With three children, id 3 reads
    // children[2], while 4 and negative ids give None.
    if (id.lVal < 1 || id.lVal > static_cast<LONG>(children.size())) return Target::None;
    child = children[static_cast<size_t>(id.lVal - 1)];
    return Target::Child;
}

// Names a child in an output variant. A child window is given as its own object, whose reference
// passes to the reader; a windowless control, or a window whose object cannot be had, is given as
// its id in the container.
void ContainerAccessible::Express(HWND window, LONG id, VARIANT& out) const {
    IDispatch* object = nullptr;
    if (window && SUCCEEDED(WindowObject(window, IID_IDispatch, reinterpret_cast<void**>(&object))) && object) {
        out.vt = VT_DISPATCH;
        out.pdispVal = object;
        return;
    }
    Integer(id, out);
}

HRESULT ContainerAccessible::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all three.
    // Returning the same pointer for IUnknown each time is what COM uses to tell whether two
    // references mean one object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ContainerAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG ContainerAccessible::Release() {
    // The count is kept in a local because the object may be deleted on the next line, after which
    // references_ must not be read.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// Zero says there is no type information. Together with the E_NOTIMPL answers below it means that
// readers have to call the IAccessible methods directly, not by name through IDispatch.
HRESULT ContainerAccessible::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ContainerAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ContainerAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT ContainerAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

HRESULT ContainerAccessible::get_accParent(IDispatch** parent) {
    // The pointer check and the clearing of the output stand outside Answer, so a disconnected
    // container or an exception still leaves the reader a defined value instead of a stray
    // pointer.
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return Answer(container_, [&] {
        // The window's own object, above its client area.
        const HRESULT result = WindowObject(container_->ContainerHandle(), IID_IDispatch, reinterpret_cast<void**>(parent));
        return SUCCEEDED(result) && *parent ? S_OK : S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accChildCount(long* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return Answer(container_, [&] {
        *count = static_cast<long>(Children(*container_).size());
        return S_OK;
    });
}

HRESULT ContainerAccessible::get_accChild(VARIANT id, IDispatch** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        // CHILDID_SELF is refused as well: the reader already holds the container's object, and
        // only children can be fetched here.
        if (Find(id, child) != Target::Child) return E_INVALIDARG;
        // A windowless control is a simple element: its parent answers for it.
        if (!child.Window) return S_FALSE;
        const HRESULT result = WindowObject(child.Window, IID_IDispatch, reinterpret_cast<void**>(object));
        return SUCCEEDED(result) && *object ? S_OK : S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accName(VARIANT id, BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            // An unnamed container gives S_FALSE and a null string, by way of Text.
            case Target::Self: return Text(container_->AccessibleName(), name);
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.get_accName(self, name); });
        return Text(child.Control->AccessibleName(), name);
    });
}

HRESULT ContainerAccessible::get_accValue(VARIANT id, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            case Target::Self: return S_FALSE;
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.get_accValue(self, value); });
        return Text(child.Control->AccessibleValue(), value);
    });
}

HRESULT ContainerAccessible::get_accDescription(VARIANT id, BSTR* description) {
    if (!description) return E_POINTER;
    *description = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        const Target target = Find(id, child);
        if (target == Target::None) return E_INVALIDARG;
        if (target == Target::Child && child.Window)
            return AskWindow(child.Window,
                             [&](IAccessible& object, VARIANT self) { return object.get_accDescription(self, description); });
        // Neither the container nor a windowless control has a description, which is a valid
        // answer without a value, unlike the E_INVALIDARG for an unknown id.
        return S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accRole(VARIANT id, VARIANT* role) {
    if (!role) return E_POINTER;
    Empty(*role);
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            case Target::Self: Integer(RoleOf(container_->Role()), *role); return S_OK;
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.get_accRole(self, role); });
        Integer(RoleOf(child.Control->Role()), *role);
        return S_OK;
    });
}

// Builds the state flags for the container or a windowless control; a child window reports its
// own. A focused link that is a tab stop, enabled and in a visible window gets LINKED, FOCUSABLE
// and FOCUSED, together 0x500004.
HRESULT ContainerAccessible::get_accState(VARIANT id, VARIANT* state) {
    if (!state) return E_POINTER;
    Empty(*state);
    return Answer(container_, [&] {
        HWND window = container_->ContainerHandle();
        // GetFocus reports the focus of the calling thread's windows. Windowless controls have no
        // focus of their own in Windows, so they can be focused only while the container's window
        // is.
        const bool hasFocus = GetFocus() == window;
        Container::Child child = {};
        switch (Find(id, child)) {
            case Target::Self: {
                LONG flags = 0;
                if (!IsWindowVisible(window)) flags |= STATE_SYSTEM_INVISIBLE;
                if (!IsWindowEnabled(window)) flags |= STATE_SYSTEM_UNAVAILABLE;
                // Only a container that is itself a top-level window is reported as focusable; one
                // placed inside another window is not.
                if (GetAncestor(window, GA_ROOT) == window) flags |= STATE_SYSTEM_FOCUSABLE;
                // When a control inside holds the focus, the container does not claim it too, so
                // that two elements are not both reported as focused.
                if (hasFocus && !container_->FocusedControl()) flags |= STATE_SYSTEM_FOCUSED;
                Integer(flags, *state);
                return S_OK;
            }
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.get_accState(self, state); });
        const GraphicControl& control = *child.Control;
        LONG flags = 0;
        if (control.Role() == AccessibleRole::Link) {
            flags |= STATE_SYSTEM_LINKED;
            if (control.TabStop) flags |= STATE_SYSTEM_FOCUSABLE;
            if (hasFocus && control.Focused()) flags |= STATE_SYSTEM_FOCUSED;
        } else {
            // Whatever is not a link is something to read, so it gets neither the focusable nor
            // the focused flag, even if it is a tab stop.
            flags |= STATE_SYSTEM_READONLY;
        }
        if (!control.Enabled()) flags |= STATE_SYSTEM_UNAVAILABLE;
        // Hidden controls are already missing from the list, so this covers the other case: the
        // control is shown, but its window or a parent of it is not.
        if (!IsWindowVisible(window)) flags |= STATE_SYSTEM_INVISIBLE;
        Integer(flags, *state);
        return S_OK;
    });
}

HRESULT ContainerAccessible::get_accHelp(VARIANT id, BSTR* help) {
    if (!help) return E_POINTER;
    *help = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        // No element has help text, yet the id is still resolved so that a wrong one is reported
        // as an error rather than as missing help.
        return Find(id, child) == Target::None ? E_INVALIDARG : S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accHelpTopic(BSTR* file, VARIANT id, long* topic) {
    if (!file || !topic) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    return Answer(container_, [&] {
        Container::Child child = {};
        return Find(id, child) == Target::None ? E_INVALIDARG : S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) {
    if (!shortcut) return E_POINTER;
    *shortcut = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        const Target target = Find(id, child);
        if (target == Target::None) return E_INVALIDARG;
        if (target == Target::Child && child.Window)
            return AskWindow(child.Window,
                             [&](IAccessible& object, VARIANT self) { return object.get_accKeyboardShortcut(self, shortcut); });
        return S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accFocus(VARIANT* focus) {
    if (!focus) return E_POINTER;
    Empty(*focus);
    return Answer(container_, [&] {
        HWND window = container_->ContainerHandle();
        HWND focused = GetFocus();
        if (focused == window) {
            // With no focused control ChildId gives 0, which is CHILDID_SELF: the container itself
            // has the focus. A focused control that is filtered out of the child list ends the
            // same way.
            const LONG id = ChildId(*container_, container_->FocusedControl());
            Integer(id, *focus);
            return S_OK;
        }
        // A child window, or a window inside one.
        const std::vector<Container::Child> children = Children(*container_);
        // The focus may lie deeper than a direct child, as with the edit field inside a combo box.
        // IsChild finds such descendants, and the direct child holding them is reported; the
        // reader can ask that child further.
        for (size_t index = 0; index < children.size(); ++index) {
            HWND child = children[index].Window;
            if (child && (child == focused || IsChild(child, focused))) {
                Express(child, static_cast<LONG>(index + 1), *focus);
                return S_OK;
            }
        }
        return S_FALSE;
    });
}

HRESULT ContainerAccessible::get_accSelection(VARIANT* selection) {
    if (!selection) return E_POINTER;
    Empty(*selection);
    return Answer(container_, [] { return S_FALSE; });
}

HRESULT ContainerAccessible::get_accDefaultAction(VARIANT id, BSTR* action) {
    if (!action) return E_POINTER;
    *action = nullptr;
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            case Target::Self: return S_FALSE;
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window,
                             [&](IAccessible& object, VARIANT self) { return object.get_accDefaultAction(self, action); });
        // Only links have an action. If the name set for it is empty, Text makes this S_FALSE as
        // well.
        return child.Control->Role() == AccessibleRole::Link ? Text(g_linkAction, action) : S_FALSE;
    });
}

HRESULT ContainerAccessible::accSelect(long flags, VARIANT id) {
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            // The lambda's return type is deduced and must be the same for each return; the cast
            // keeps it HRESULT.
            case Target::Self: return static_cast<HRESULT>(DISP_E_MEMBERNOTFOUND);
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.accSelect(flags, self); });
        // Windowless controls take the focus, and there is nothing to select.
        if (flags != SELFLAG_TAKEFOCUS || !child.Control->TabStop) return static_cast<HRESULT>(DISP_E_MEMBERNOTFOUND);
        child.Control->SetFocus();
        return S_OK;
    });
}

HRESULT ContainerAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT id) {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    return Answer(container_, [&] {
        HWND window = container_->ContainerHandle();
        Container::Child child = {};
        RECT rect = {};
        switch (Find(id, child)) {
            case Target::Self:
                // The container stands for its client area, so its frame and title bar are left
                // out. A child window below is measured by its full window rectangle, which is
                // already in screen coordinates.
                GetClientRect(window, &rect);
                MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
                break;
            case Target::None: return E_INVALIDARG;
            case Target::Child:
                if (child.Window)
                    GetWindowRect(child.Window, &rect);
                else
                    rect = ScreenBounds(*container_, *child.Control);
                break;
        }
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    });
}

HRESULT ContainerAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (!end) return E_POINTER;
    Empty(*end);
    return Answer(container_, [&] {
        if (start.vt != VT_I4) return E_INVALIDARG;
        // One list serves for the count and for the window looked up at the end, so the target id
        // and the child it names cannot drift apart within a call.
        const std::vector<Container::Child> children = Children(*container_);
        const auto count = static_cast<LONG>(children.size());
        LONG to = 0;
        switch (direction) {
            case NAVDIR_FIRSTCHILD:
            case NAVDIR_LASTCHILD:
                if (start.lVal != CHILDID_SELF) return E_INVALIDARG;
                // In an empty container the first child gives 1 and the last gives 0. Both fail
                // the range test below and end as S_FALSE, so no separate check is needed.
                to = direction == NAVDIR_FIRSTCHILD ? 1 : count;
                break;
            case NAVDIR_NEXT:
            case NAVDIR_PREVIOUS:
                // Among the container's children; the container's own
                // neighbours are its window's to tell.
                if (start.lVal < 1 || start.lVal > count) return start.lVal == CHILDID_SELF ? S_FALSE : E_INVALIDARG;
                to = start.lVal + (direction == NAVDIR_NEXT ? 1 : -1);
                break;
            default: return S_FALSE;  // no spatial navigation
        }
        // Stepping off either end is no error. With three children, next from 3 gives 4 and
        // previous from 1 gives 0, and both answer S_FALSE with an empty variant.
        if (to < 1 || to > count) return S_FALSE;
        Express(children[static_cast<size_t>(to - 1)].Window, to, *end);
        return S_OK;
    });
}

HRESULT ContainerAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (!child) return E_POINTER;
    Empty(*child);
    return Answer(container_, [&] {
        HWND window = container_->ContainerHandle();
        POINT point = {x, y};
        // The reader asks in screen coordinates, while the client rectangle, the child window
        // search and ControlAt are all used with client coordinates.
        ScreenToClient(window, &point);
        RECT client = {};
        GetClientRect(window, &client);
        if (!PtInRect(&client, point)) return S_FALSE;
        const std::vector<Container::Child> children = Children(*container_);
        // Looks at direct children only and returns the container's own window when none lies
        // under the point. Windowless controls are searched only in that case, so a child window
        // wins over a control drawn beneath it.
        HWND under = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        const GraphicControl* control = under == window ? container_->ControlAt(point) : nullptr;
        for (size_t index = 0; index < children.size(); ++index) {
            const bool hit = under != window ? children[index].Window == under
                                             : control && children[index].Control == control;
            if (hit) {
                Express(children[index].Window, static_cast<LONG>(index + 1), *child);
                return S_OK;
            }
        }
        // The point is inside the client area but on nothing listed, for instance on bare
        // background or a decoration, so the container itself is the hit.
        Integer(CHILDID_SELF, *child);
        return S_OK;
    });
}

HRESULT ContainerAccessible::accDoDefaultAction(VARIANT id) {
    return Answer(container_, [&] {
        Container::Child child = {};
        switch (Find(id, child)) {
            case Target::Self: return static_cast<HRESULT>(DISP_E_MEMBERNOTFOUND);
            case Target::None: return E_INVALIDARG;
            case Target::Child: break;
        }
        if (child.Window)
            return AskWindow(child.Window, [&](IAccessible& object, VARIANT self) { return object.accDoDefaultAction(self); });
        // A link that is disabled is refused like an element without an action, and nothing is
        // posted.
        if (child.Control->Role() != AccessibleRole::Link || !child.Control->Enabled())
            return static_cast<HRESULT>(DISP_E_MEMBERNOTFOUND);
        // The click runs in the container's own time: the screen reader's
        // call returns at once, whatever the click opens.
        return PostMessageW(container_->ContainerHandle(), DefaultActionMessage(), 0,
                            reinterpret_cast<LPARAM>(child.Control))
                   ? S_OK
                   : E_FAIL;
    });
}

HRESULT ContainerAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT ContainerAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

// Answers a window's request for its accessible object. False leaves result untouched and means
// the caller should let Windows answer. The double cast cuts lParam to its low 32 bits first:
// 0xFFFFFFFC becomes -4, which is OBJID_CLIENT, whether or not the upper half of a 64-bit value
// was sign-extended.
bool AnswerGetObject(Container& container, ContainerAccessible*& object, WPARAM wParam, LPARAM lParam,
                     LRESULT& result) {
    // The object id is a 32-bit value, whatever lParam's width.
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !container.AnswersAccessibility()) return false;
    using Function = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    // The object reaches the reader through COM, entered at the first question.
    if (!EnterComApartment()) return false;
    auto lresultFromObject = ProcAddress<Function>(Oleacc(), "LresultFromObject");
    if (!lresultFromObject) return false;
    // The object is made once and stays in the caller's pointer, so later questions reuse it. The
    // caller's reference is given up through the Disconnect entry registered in
    // EnableAccessibility.
    if (!object) object = new (std::nothrow) ContainerAccessible(container);
    if (!object) return false;
    // oleacc takes its own references for the reader, so the one held through object remains the
    // container's.
    const LRESULT answer = lresultFromObject(kIAccessible, wParam, object);
    // A failure is an HRESULT: Windows' own object answers then.
    if (answer < 0) return false;
    result = answer;
    return true;
}

// Fills the table of functions through which containers reach this code, so they need not call it
// directly.
void EnableAccessibility() {
    AccessibilityAnswers answers;
    answers.AnswerGetObject = AnswerGetObject;
    answers.ChildId = ContainerAccessible::ChildId;
    answers.Disconnect = [](ContainerAccessible* object) {
        // Disconnect has to come first, because Release may delete the object. If a reader still
        // holds a reference, the object lives on and answers without its container.
        object->Disconnect();
        object->Release();
    };
    SetAccessibilityAnswers(answers);
}

// The new name counts from the next question for a link's default action. The string is replaced
// without a lock, so it should be set while no question can be running on another thread.
void SetLinkActionName(std::wstring name) { g_linkAction = std::move(name); }

// Asks for the caret of a window through its accessible object and returns it in screen
// coordinates. On false, caret is left as it was.
bool AccessibleCaret(HWND window, RECT& caret) {
    if (!window || !EnterComApartment()) return false;
    IAccessible* object = nullptr;
    using Function = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    auto function = ProcAddress<Function>(Oleacc(), "AccessibleObjectFromWindow");
    if (!function || FAILED(function(window, static_cast<DWORD>(OBJID_CARET), kIAccessible,
                                     reinterpret_cast<void**>(&object))) || !object)
        return false;
    long left = 0, top = 0, width = 0, height = 0;
    const HRESULT result = object->accLocation(&left, &top, &width, &height, SelfId());
    object->Release();
    // No caret shown: a rectangle of nothing.
    if (result != S_OK || height <= 0 || width < 0) return false;
    // accLocation gives a position and a size, a RECT needs the far corner: left 200, top 50,
    // width 1 and height 16 become {200, 50, 201, 66}. A width of 0 is accepted, a height of 0 is
    // not.
    caret = {left, top, left + width, top + height};
    return true;
}

namespace {

// UI Automation's words, as its header numbers them.
constexpr int kNotificationKindOther = 4;
constexpr int kNotificationProcessingMostRecent = 3;

}  // namespace

void ScreenReaderNotice::Say(HWND window, const std::wstring& text) {
    BOOL screenReader = FALSE;
    // The cheap tests come first, so without a screen reader or a text the UI Automation library
    // is not even loaded.
    if (text.empty() || !SystemParametersInfoW(SPI_GETSCREENREADER, 0, &screenReader, 0) || !screenReader) return;
    if (!loaded_) {
        // Set before the load, so that a library that cannot be loaded is tried once per object
        // and not at every notice.
        loaded_ = true;
        library_ = LoadSystemLibrary(L"uiautomationcore.dll");
    }
    using Listening = BOOL(WINAPI*)();
    using HostProvider = HRESULT(WINAPI*)(HWND, IUnknown**);
    using Raise = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
    // The functions are looked up by name because older Windows lacks the notification call; the
    // notice is then silently dropped.
    auto listening = ProcAddress<Listening>(library_.Get(), "UiaClientsAreListening");
    auto hostProvider = ProcAddress<HostProvider>(library_.Get(), "UiaHostProviderFromHwnd");
    auto raise = ProcAddress<Raise>(library_.Get(), "UiaRaiseNotificationEvent");
    if (!listening || !hostProvider || !raise || !listening()) return;
    IUnknown* provider = nullptr;
    if (FAILED(hostProvider(window, &provider)) || !provider) return;
    BSTR said = nullptr, activity = nullptr;
    // Compared with S_OK because Text's S_FALSE would pass as success while leaving the string
    // null.
    if (Text(text, &said) == S_OK && Text(L"MarksmithNotice", &activity) == S_OK)
        raise(provider, kNotificationKindOther, kNotificationProcessingMostRecent, said, activity);
    using Free = void(WINAPI*)(BSTR);
    static const auto free = ProcAddress<Free>(LoadSystemLibrary(L"oleaut32.dll").Release(), "SysFreeString");
    if (free) {
        // Raising the event does not take over the strings, so they are freed here on success and
        // failure alike. SysFreeString accepts null, which covers a text that could not be
        // allocated.
        free(said);
        free(activity);
    }
    provider->Release();
}

}  // namespace tk
