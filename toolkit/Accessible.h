// What a screen reader reads of windowless controls. A container (a form, a
// panel, a group box) that holds some answers WM_GETOBJECT for its client
// area with an accessible object of its own (IAccessible), whose children
// are its child windows and its windowless controls in their order: the
// windows as their own (the system's) objects, the windowless controls as
// simple elements with a name, a role and, for a link, a default action.
// oleacc, which hands the object to the screen reader, is no KnownDLL: it is
// loaded at run time from the system folder, as are ole32 and oleaut32, so
// that COM is mapped only once a screen reader asks.
#pragma once

#include "Com.h"
#include "Graphic.h"
#include "Handle.h"

#include <string>

#include <oleacc.h>

namespace tk {

// The accessible object of a container's client area. Its child ids count
// from 1 through the container's shown children (Children()): child
// windows and the windowless controls a screen reader is told of.
class ContainerAccessible final : public IAccessible {
public:
    explicit ContainerAccessible(Container& container) : container_(&container) {}
    ContainerAccessible(const ContainerAccessible&) = delete;
    ContainerAccessible& operator=(const ContainerAccessible&) = delete;

    // The container is going: every question from now on is answered
    // CO_E_OBJNOTCONNECTED, whoever still holds the object.
    void Disconnect() { container_ = nullptr; }

    // The children a screen reader is told of, in their order.
    static std::vector<Container::Child> Children(const Container& container);
    // A windowless control's child id; 0 when the screen reader is not told of it.
    static LONG ChildId(const Container& container, const GraphicControl* control);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: none of it; screen readers call the methods themselves.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~ContainerAccessible() = default;

    // The child a VARIANT names: the container itself (CHILDID_SELF), one of
    // its children, or none (an error to answer).
    enum class Target { Self, Child, None };
    Target Find(const VARIANT& id, Container::Child& child) const;
    // The child as a VARIANT: a window's object, else its id.
    void Express(HWND window, LONG id, VARIANT& out) const;

    LONG references_ = 1;
    Container* container_;
};

// For a container's window procedure: answers WM_GETOBJECT for the client
// area with the container's object (made at the first question, kept in
// `object`); false leaves the question to Windows.
bool AnswerGetObject(Container& container, ContainerAccessible*& object, WPARAM wParam, LPARAM lParam,
                     LRESULT& result);

// Makes the containers of this program answer screen readers.
void EnableAccessibility();

// The name of a link's default action ("Jump" until set).
void SetLinkActionName(std::wstring name);

// The caret of another program's window as its accessible caret object
// (OBJID_CARET) places it, on screen: what Chromium, Electron and XAML
// programs give where GetGUIThreadInfo knows no caret. Asked on the calling
// thread, which enters COM; false when the window gives none. The program may
// take its time: call it where waiting does no harm.
bool AccessibleCaret(HWND window, RECT& caret);

// Tells screen readers of a change they hear of in no other way (a new count
// of matches, the row chosen while the focus stays in a box), through UI
// Automation's notification event, where Windows has it (Windows 10 1709 and
// later). Only while a screen reader runs (SPI_GETSCREENREADER): then
// uiautomationcore, which brings COM with it, is loaded at the first text and
// held while the object lives; otherwise nothing is loaded and nothing said.
class ScreenReaderNotice {
public:
    ScreenReaderNotice() = default;
    ScreenReaderNotice(const ScreenReaderNotice&) = delete;
    ScreenReaderNotice& operator=(const ScreenReaderNotice&) = delete;

    // The newest text replaces one not yet said.
    void Say(HWND window, const std::wstring& text);

private:
    UniqueModule library_;
    bool loaded_ = false;
};

}  // namespace tk
