// The window's accessible tree for Microsoft Active Accessibility and UI
// Automation (see Win32Accessibility.h). Clients reach these objects through
// the platform, which calls them on the window's thread (COM's single-threaded
// apartment for MSAA; UI Automation without COM threading); a call from any
// other thread is refused, so the tree is only read where the controls run.
#include "Win32Accessibility.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "UiAutomation.h"
#include "Win32MessageTranslation.h"
#include "toolkit/fonts/win32/Win32Text.h"

// A call made on another thread, run on the window's (AccessibleCallMessage)
// unless its caller stopped waiting first.
struct TWin32AccessibleCall {
  // Refers to variables on the waiting caller's stack, so it must not be run once that caller has
  // returned.
  std::function<HRESULT()> Run;
  std::mutex Lock;  // held while it runs, and to give up on it
  bool Abandoned = false;
  // What the caller gets if the message was answered but Run was never called.
  HRESULT Result = UIA_E_ELEMENTNOTAVAILABLE;
};

// Shared by the window's TWin32Accessibility and by each COM object handed to clients. A client
// may hold its object longer than the window lives, so the objects look here first and find Window
// null afterwards.
struct TWin32AccessibleHost {
  std::atomic<HWND> Window{nullptr};  // null once the window has gone (read on any thread)
  DWORD Thread = 0;                   // the window's
  // A copy, so that any thread can tell whether an element is the root without touching Root.
  std::uint64_t RootId = 0;
  // The window's thread only:
  TAccessible* Root = nullptr;
  // Raised by PostRequest and lowered by RequestArrived; it bounds how many requests clients can
  // pile up in the queue.
  std::size_t Waiting = 0;  // requests posted and not yet taken from the queue
  // The calls waiting for the window's thread: only these are run, so that a
  // forged message's number is never taken for one.
  std::mutex CallsLock;
  std::map<LPARAM, std::shared_ptr<TWin32AccessibleCall>> Calls;
  LPARAM LastCall = 0;
};

namespace {

using THost = std::shared_ptr<TWin32AccessibleHost>;

// A BSTR of Text for the caller to free; S_FALSE and none for an empty text.
HRESULT TextOut(const std::string& Text, BSTR* Out) {
  if (!Out) return E_POINTER;
  *Out = nullptr;
  // Callers rely on S_FALSE to tell an empty text from a failure, and leave their VARIANT empty
  // for it.
  if (Text.empty()) return S_FALSE;
  const std::wstring Wide = Widen(Text);
  *Out = SysAllocStringLen(Wide.data(), UINT(Wide.size()));
  return *Out ? S_OK : E_OUTOFMEMORY;
}

// The object Id names while its window lives, on the window's thread; else null.
TAccessible* Find(const THost& Host, std::uint64_t Id) {
  // Both tests must come before Root is read, since Root is cleared with the window and belongs to
  // its thread. The lookup goes by id, so a client's object holds no pointer to a control.
  if (!Host->Window || GetCurrentThreadId() != Host->Thread) return nullptr;
  return Host->Root->FindAccessible(Id);
}

// Call's answer, run on the window's thread: UI Automation calls a provider
// without COM threading on threads of its own, so such a call is sent to the
// window and run there between the loop's other messages (in a modal loop
// too). A window that does not answer within a few seconds (its thread busy,
// or waiting for UI Automation itself as the window goes) fails the call
// with UIA_E_TIMEOUT rather than hold both threads.
template <class TCall>
HRESULT OnWindowThread(const THost& Host, TCall&& Call) {
  if (GetCurrentThreadId() == Host->Thread) return Call();
  const HWND Window = Host->Window.load();
  if (!Window) return UIA_E_ELEMENTNOTAVAILABLE;
  // Shared, because RunCall may still hold the job after it has been taken out of the map.
  auto Job = std::make_shared<TWin32AccessibleCall>();
  Job->Run = [&] { return Call(); };
  LPARAM Number;
  {
    // Entered before the message is sent, or RunCall would not find the number. This lock is
    // released before the job's own is taken, here and in RunCall, so the two are never held
    // together.
    const std::lock_guard<std::mutex> Lock(Host->CallsLock);
    Number = ++Host->LastCall;
    Host->Calls[Number] = Job;
  }
  DWORD_PTR Ignored = 0;
  const bool Answered = SendMessageTimeoutW(Window, AccessibleCallMessage, 0, Number, SMTO_NORMAL, 5000, &Ignored);
  {
    // From here on a message that arrives late finds no entry and runs nothing.
    const std::lock_guard<std::mutex> Lock(Host->CallsLock);
    Host->Calls.erase(Number);
  }
  const std::lock_guard<std::mutex> Lock(Job->Lock);  // waits for a run under way: Call's captures are this frame's
  // Covers a RunCall that had already fetched the job but not yet locked it: it sees the flag and
  // leaves Run alone.
  Job->Abandoned = true;
  if (Answered) return Job->Result;
  // Tells a window that was too busy to answer from one that went away during the wait.
  return Host->Window.load() ? UIA_E_TIMEOUT : UIA_E_ELEMENTNOTAVAILABLE;
}

// Where the client area's top-left corner is on the screen now.
POINT ClientOrigin(const THost& Host) {
  POINT P{0, 0};
  ClientToScreen(Host->Window, &P);
  return P;
}

// Object bounds count from the client area's corner. The sum is made in 64 bits and clamped, so a
// right edge of 2147483647 in a window at 100 stays 2147483647 and does not wrap.
TRect ScreenBounds(const THost& Host, const TAccessible& Object) {
  const POINT O = ClientOrigin(Host);
  const TRect B = Object.AccessibleBounds();
  return {ClampToInt32(std::int64_t(B.Left) + O.x), ClampToInt32(std::int64_t(B.Top) + O.y),
          ClampToInt32(std::int64_t(B.Right) + O.x), ClampToInt32(std::int64_t(B.Bottom) + O.y)};
}

// Right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10, so
// neighbours that share an edge never both match.
bool Contains(const TRect& R, std::int32_t X, std::int32_t Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// The deepest object under the screen point in Object's subtree; null outside it.
TAccessible* ObjectAt(const THost& Host, TAccessible& Object, std::int32_t X, std::int32_t Y) {
  // The parent is tested before its children, so the part of a child that sticks out of its parent
  // is never hit.
  if (!Contains(ScreenBounds(Host, Object), X, Y)) return nullptr;
  // The unsigned index is tested before it is lowered: three children are tried as 2, 1, 0, and
  // none at all ends the loop at once.
  for (std::size_t I = Object.AccessibleChildCount(); I-- > 0;)  // the last drawn is on top
    if (TAccessible* Child = Object.AccessibleChild(I))
      if (TAccessible* Hit = ObjectAt(Host, *Child, X, Y)) return Hit;
  return &Object;
}

// The object in Object's subtree that has the keyboard focus, if any.
TAccessible* FocusedIn(TAccessible& Object) {
  // Searches depth first and tests an object before its children, so a focused parent is found
  // ahead of a focused child.
  if (Object.AccessibleStates() & asFocused) return &Object;
  for (std::size_t I = 0, N = Object.AccessibleChildCount(); I < N; ++I)
    if (TAccessible* Child = Object.AccessibleChild(I))
      if (TAccessible* Found = FocusedIn(*Child)) return Found;
  return nullptr;
}

// Only the sign of Step counts. The root, the first child going back and the last child going on
// all give null.
TAccessible* Sibling(const TAccessible& Object, int Step) {
  const TAccessible* Parent = Object.AccessibleParent();
  if (!Parent) return nullptr;
  const std::size_t Index = Object.AccessibleIndexInParent();
  // Index is unsigned, so 0 minus 1 would wrap to a huge value.
  if (Step < 0 && Index == 0) return nullptr;
  const std::size_t Next = Step < 0 ? Index - 1 : Index + 1;
  return Next < Parent->AccessibleChildCount() ? Parent->AccessibleChild(Next) : nullptr;
}

// Posts a request to act on Object (Action >= 0) or to focus it
// (AccessibleFocusRequest); false when too many wait or the post fails.
bool PostRequest(const THost& Host, const TAccessible& Object, LPARAM Action) {
  // Waiting is not atomic, so this must run on the window's thread, which Find ensures for the
  // callers. The request is only posted, so the client has its answer before the control acts,
  // even if the action opens a modal dialog.
  if (Host->Waiting >= MaxAccessibleRequests) return false;
  if (!PostMessageW(Host->Window, AccessibleRequestMessage, WPARAM(Object.AccessibleId()), Action)) return false;
  // Counted only once the post has succeeded, since RequestArrived lowers the count for messages
  // that arrive.
  ++Host->Waiting;
  return true;
}

bool HasAction(const TAccessible& Object) { return !Object.AccessibleActions().empty(); }

// ---- Microsoft Active Accessibility ----

LONG MsaaRole(TAccessibleRole Role) {
  switch (Role) {
    case TAccessibleRole::Frame: return ROLE_SYSTEM_CLIENT;  // the platform's window object around it says "window"
    case TAccessibleRole::Dialog: return ROLE_SYSTEM_DIALOG;
    case TAccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case TAccessibleRole::Canvas: return ROLE_SYSTEM_PANE;
    case TAccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
    case TAccessibleRole::Icon: return ROLE_SYSTEM_GRAPHIC;
  }
  return ROLE_SYSTEM_CLIENT;
}

// MSAA flags the lack of some states: an object that is not enabled is unavailable, and one that
// is not visible is invisible. Off-screen is used only for an object that is visible but not
// showing.
LONG MsaaStates(TAccessibleStates S) {
  LONG M = 0;
  if (!(S & asEnabled)) M |= STATE_SYSTEM_UNAVAILABLE;
  if (S & asFocusable) M |= STATE_SYSTEM_FOCUSABLE;
  if (S & asFocused) M |= STATE_SYSTEM_FOCUSED;
  if (!(S & asVisible)) M |= STATE_SYSTEM_INVISIBLE;
  else if (!(S & asShowing)) M |= STATE_SYSTEM_OFFSCREEN;
  if (S & asDefault) M |= STATE_SYSTEM_DEFAULT;
  if (S & asResizable) M |= STATE_SYSTEM_SIZEABLE;
  return M;
}

// The platform's name of an action ("click": a button's "Press").
std::string MsaaActionName(const std::string& Action) { return Action == "click" ? "Press" : Action; }

// MSAA's child id of Object in events: its id, negated, which get_accChild
// takes from the root (positive ids are the root's children in order).
LONG EventChildId(const TAccessible& Object, const TAccessible& Root) {
  // Object 12 is reported as -12, and get_accChild with -12 finds it from the root again. An id
  // above INT32_MAX does not fit a LONG, so the event then names the whole window.
  if (&Object == &Root) return CHILDID_SELF;
  return Object.AccessibleId() <= std::uint64_t(INT32_MAX) ? -LONG(Object.AccessibleId()) : CHILDID_SELF;
}

// Holds only the host and an id and finds the object afresh in each call that needs it. A client
// can therefore keep it past the end of the control or the window and just gets an error.
class TMsaaObject final : public IAccessible {
 public:
  TMsaaObject(THost Host, std::uint64_t Id) : Host(std::move(Host)), Id(Id) {}

  // The new object starts with one reference, which passes to the caller, so results are handed
  // out without another AddRef.
  static IDispatch* For(const THost& Host, const TAccessible& Object) {
    return new TMsaaObject(Host, Object.AccessibleId());
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
    if (!Out) return E_POINTER;
    if (Iid == __uuidof(IUnknown) || Iid == __uuidof(IDispatch) || Iid == __uuidof(IAccessible)) {
      *Out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied because the member no longer exists after the delete.
    const ULONG Left = --Refs;
    if (Left == 0) delete this;
    return Left;
  }

  // IDispatch: the interface is reached through its vtable only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
    if (!Count) return E_POINTER;
    *Count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** Info) override {
    if (Info) *Info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
    if (!Parent) return E_POINTER;
    *Parent = nullptr;
    TAccessible* Self = Find(Host, Id);
    // Find gives null for a control that has gone, for a closed window and for a call on another
    // thread, so clients see this one code for all three.
    if (!Self) return CO_E_OBJNOTCONNECTED;
    if (TAccessible* Up = Self->AccessibleParent()) {
      *Parent = For(Host, *Up);
      return S_OK;
    }
    // The root's parent is the platform's object for the window itself.
    return AccessibleObjectFromWindow(Host->Window, DWORD(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(Parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* Count) override {
    if (!Count) return E_POINTER;
    *Count = 0;
    TAccessible* Self = Find(Host, Id);
    if (!Self) return CO_E_OBJNOTCONNECTED;
    *Count = LONG(std::min<std::size_t>(Self->AccessibleChildCount(), INT32_MAX));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Out) override {
    if (!Out) return E_POINTER;
    *Out = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    // CHILDID_SELF, or the object's own id negated, resolves to this object, which is not its own
    // child.
    if (Target->AccessibleId() == Id) return E_INVALIDARG;
    *Out = For(Host, *Target);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
    // A null Name gets past this line; TextOut turns it into E_POINTER once the child id has been
    // checked.
    if (Name) *Name = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    return TextOut(Target->AccessibleName(), Name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
    if (Value) *Value = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    // No object here has a value, but a wrong child id or a lost window is still reported first
    // with its own error.
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override {
    if (Description) *Description = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    return TextOut(Target->AccessibleDescription(), Description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
    if (!Role) return E_POINTER;
    // Makes the result VT_EMPTY, so the client can clear it whichever way the call ends.
    VariantInit(Role);
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    Role->vt = VT_I4;
    Role->lVal = MsaaRole(Target->AccessibleRole());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
    if (!State) return E_POINTER;
    VariantInit(State);
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    State->vt = VT_I4;
    State->lVal = MsaaStates(Target->AccessibleStates());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override { return NoText(Child, Help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, LONG* Topic) override {
    if (Topic) *Topic = 0;
    return NoText(Child, File);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override {
    return NoText(Child, Shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
    if (!Focus) return E_POINTER;
    VariantInit(Focus);
    TAccessible* Self = Find(Host, Id);
    if (!Self) return CO_E_OBJNOTCONNECTED;
    // An object may keep its focused state while another window has the keyboard, so the real
    // focus is asked first.
    if (GetFocus() != Host->Window) return S_FALSE;
    TAccessible* Focused = FocusedIn(*Self);
    // When the window has the focus but no object claims it, the root answers for itself and an
    // object further down says it has none.
    if (!Focused && Self != Host->Root) return S_FALSE;
    return OutObject(Focused ? Focused : Self, Focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override {
    if (!Selection) return E_POINTER;
    VariantInit(Selection);
    return Find(Host, Id) ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
    if (Action) *Action = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    // The first action is the default one, matching the action 0 that accDoDefaultAction posts.
    const std::vector<std::string> Actions = Target->AccessibleActions();
    return Actions.empty() ? S_FALSE : TextOut(MsaaActionName(Actions[0]), Action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG Flags, VARIANT Child) override {
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    if (!(Flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;  // nothing here is selectable
    // S_FALSE tells the client that nothing was done, as opposed to E_FAIL when the request could
    // not be queued.
    if (!(Target->AccessibleStates() & asFocusable)) return S_FALSE;
    return PostRequest(Host, *Target, AccessibleFocusRequest) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Child) override {
    if (!Left || !Top || !Width || !Height) return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    // Width and height are taken in 64 bits: edges at -2147483648 and 2147483647 lie 4294967295
    // apart, which is clamped to 2147483647.
    const TRect B = ScreenBounds(Host, *Target);
    *Left = B.Left;
    *Top = B.Top;
    *Width = ClampToInt32(std::int64_t(B.Right) - B.Left);
    *Height = ClampToInt32(std::int64_t(B.Bottom) - B.Top);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG Direction, VARIANT Start, VARIANT* End) override {
    if (!End) return E_POINTER;
    VariantInit(End);
    TAccessible* From = nullptr;
    if (const HRESULT R = Resolve(Start, From); R != S_OK) return R;
    TAccessible* To = nullptr;
    switch (Direction) {
      case NAVDIR_FIRSTCHILD:
        To = From->AccessibleChildCount() ? From->AccessibleChild(0) : nullptr;
        break;
      case NAVDIR_LASTCHILD: {
        const std::size_t N = From->AccessibleChildCount();
        // The count is tested first because N - 1 would wrap for an object without children.
        To = N ? From->AccessibleChild(N - 1) : nullptr;
        break;
      }
      case NAVDIR_NEXT: To = Sibling(*From, +1); break;
      case NAVDIR_PREVIOUS: To = Sibling(*From, -1); break;
      // Directions by position, such as up or left, are not supported; only the order of the tree
      // is.
      default: return DISP_E_MEMBERNOTFOUND;
    }
    return To ? OutObject(To, End) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG X, LONG Y, VARIANT* Hit) override {
    if (!Hit) return E_POINTER;
    VariantInit(Hit);
    TAccessible* Self = Find(Host, Id);
    if (!Self) return CO_E_OBJNOTCONNECTED;
    // The search starts at this object, so a point outside its bounds gives S_FALSE even if
    // another control lies there.
    TAccessible* At = ObjectAt(Host, *Self, X, Y);
    return At ? OutObject(At, Hit) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    if (!HasAction(*Target)) return DISP_E_MEMBERNOTFOUND;
    return PostRequest(Host, *Target, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that an object can be ended only through Release.
  ~TMsaaObject() = default;

  // The object a child id names: this one (CHILDID_SELF), its children by
  // their place from 1, or any object below it by an event's negated id.
  HRESULT Resolve(const VARIANT& Child, TAccessible*& Target) const {
    TAccessible* Self = Find(Host, Id);
    if (!Self) return CO_E_OBJNOTCONNECTED;
    if (Child.vt != VT_I4) return E_INVALIDARG;
    const LONG C = Child.lVal;
    // 0 is this object, 1 its child at index 0, and -12 the object with id 12 below it. The
    // negation is made in 64 bits because -2147483648 has no positive counterpart in 32.
    if (C == CHILDID_SELF) Target = Self;
    else if (C > 0 && std::size_t(C) <= Self->AccessibleChildCount()) Target = Self->AccessibleChild(std::size_t(C) - 1);
    else if (C < 0) Target = Self->FindAccessible(std::uint64_t(-std::int64_t(C)));
    return Target ? S_OK : E_INVALIDARG;
  }
  // For texts no object here has: the child id is still checked, so a bad one fails and a good one
  // gives S_FALSE.
  HRESULT NoText(const VARIANT& Child, BSTR* Text) const {
    if (Text) *Text = nullptr;
    TAccessible* Target = nullptr;
    if (const HRESULT R = Resolve(Child, Target); R != S_OK) return R;
    return S_FALSE;
  }
  // Object as a VARIANT: CHILDID_SELF for this one, else its own IDispatch.
  HRESULT OutObject(TAccessible* Object, VARIANT* Out) const {
    // Compares ids and not pointers, since this COM object keeps no pointer to its control.
    if (Object->AccessibleId() == Id) {
      Out->vt = VT_I4;
      Out->lVal = CHILDID_SELF;
    } else {
      Out->vt = VT_DISPATCH;
      Out->pdispVal = For(Host, *Object);
    }
    return S_OK;
  }

  // Atomic, since COM references may be dropped on any thread; it starts at 1 for whoever created
  // the object.
  std::atomic<ULONG> Refs{1};
  const THost Host;
  const std::uint64_t Id;
};

// ---- UI Automation ----

CONTROLTYPEID UiaControlType(TAccessibleRole Role) {
  switch (Role) {
    case TAccessibleRole::Frame:
    case TAccessibleRole::Dialog: return UIA_WindowControlTypeId;
    case TAccessibleRole::PushButton: return UIA_ButtonControlTypeId;
    case TAccessibleRole::Canvas: return UIA_PaneControlTypeId;
    case TAccessibleRole::Label: return UIA_TextControlTypeId;
    case TAccessibleRole::Icon: return UIA_ImageControlTypeId;
  }
  return UIA_PaneControlTypeId;
}

// A fragment's runtime id: UiaAppendRuntimeId, then the object's id in two halves.
std::array<int, 3> RuntimeIdParts(std::uint64_t Id) {
  // Each half is 31 bits wide, so neither turns negative as an int. Id 2147483653, which is 2 to
  // the 31st plus 5, gives 5 and 1. Changed uses the same parts, so its events match the elements
  // clients hold.
  return {UiaAppendRuntimeId, int(Id & 0x7FFFFFFF), int((Id >> 31) & 0x7FFFFFFF)};
}

void SetBool(VARIANT* V, bool Value) {
  // VARIANT_TRUE is -1, so a C++ bool cannot be stored as it is.
  V->vt = VT_BOOL;
  V->boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Serves the root and all objects below it; IsRoot makes the difference. Like TMsaaObject it holds
// only the host and an id, but calls that need the tree go through OnWindowThread, since they may
// start on other threads.
class TUiaElement final : public IRawElementProviderSimple,
                          public IRawElementProviderFragment,
                          public IRawElementProviderFragmentRoot,
                          public IInvokeProvider {
 public:
  TUiaElement(THost Host, std::uint64_t Id) : Host(std::move(Host)), Id(Id) {}

  static IRawElementProviderSimple* For(const THost& Host, const TAccessible& Object) {
    return static_cast<IRawElementProviderSimple*>(new TUiaElement(Host, Object.AccessibleId()));
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
    if (!Out) return E_POINTER;
    *Out = nullptr;
    // Each base brings its own IUnknown, so the casts must name one. COM tells objects apart by
    // the IUnknown pointer, so that request must give the same base each time.
    if (Iid == __uuidof(IUnknown) || Iid == __uuidof(IRawElementProviderSimple))
      *Out = static_cast<IRawElementProviderSimple*>(this);
    else if (Iid == __uuidof(IRawElementProviderFragment))
      *Out = static_cast<IRawElementProviderFragment*>(this);
    else if (Iid == __uuidof(IRawElementProviderFragmentRoot) && IsRoot())
      *Out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else if (Iid == __uuidof(IInvokeProvider))  // Invoke refuses for an object without an action
      *Out = static_cast<IInvokeProvider*>(this);
    if (!*Out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG Left = --Refs;
    if (Left == 0) delete this;
    return Left;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* Options) override {
    // COM threading is not asked for here, which is why UI Automation may call from its own
    // threads.
    if (!Options) return E_POINTER;
    *Options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID Pattern, IUnknown** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      // S_OK with a null result is how a provider says that it lacks a pattern; it is not an
      // error.
      if (Pattern == UIA_InvokePatternId && HasAction(*Self)) {
        *Out = static_cast<IInvokeProvider*>(this);
        // The element returned is this one and not a new one, so the client's reference has to be
        // added by hand.
        AddRef();
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID Property, VARIANT* Value) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Value) return E_POINTER;
      VariantInit(Value);
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      const TAccessibleStates S = Self->AccessibleStates();
      switch (Property) {
        case UIA_ControlTypePropertyId:
          Value->vt = VT_I4;
          Value->lVal = UiaControlType(Self->AccessibleRole());
          return S_OK;
        case UIA_NamePropertyId:
        case UIA_HelpTextPropertyId: {
          const std::string Text = Property == UIA_NamePropertyId ? Self->AccessibleName() : Self->AccessibleDescription();
          const HRESULT R = TextOut(Text, &Value->bstrVal);
          // The type is set only when there is a string. An empty name leaves VT_EMPTY, which
          // counts as a property this provider does not supply.
          if (R == S_OK) Value->vt = VT_BSTR;
          return R == E_OUTOFMEMORY ? R : S_OK;
        }
        case UIA_IsKeyboardFocusablePropertyId: SetBool(Value, S & asFocusable); return S_OK;
        // The leading colons pick the Windows function; without them the name would mean this
        // class's own GetFocus.
        case UIA_HasKeyboardFocusPropertyId: SetBool(Value, (S & asFocused) && ::GetFocus() == Host->Window); return S_OK;
        case UIA_IsEnabledPropertyId: SetBool(Value, S & asEnabled); return S_OK;
        case UIA_IsOffscreenPropertyId: SetBool(Value, !(S & asShowing)); return S_OK;
        case UIA_IsInvokePatternAvailablePropertyId: SetBool(Value, HasAction(*Self)); return S_OK;
        default: return S_OK;  // VT_EMPTY: the platform's default, or the host's
      }
    });
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      if (!Find(Host, Id)) return UIA_E_ELEMENTNOTAVAILABLE;
      // Only the root is tied to a window handle. An element inside it answers S_OK with null.
      return IsRoot() ? UiaHostProviderFromHwnd(Host->Window, Out) : S_OK;
    });
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection Direction, IRawElementProviderFragment** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      // Stays null at the ends of the tree, which is reported as S_OK with no element. The root
      // has neither parent nor siblings here; its window's host provider supplies those.
      TAccessible* To = nullptr;
      const std::size_t N = Self->AccessibleChildCount();
      switch (Direction) {
        case NavigateDirection_Parent: To = Self->AccessibleParent(); break;
        case NavigateDirection_NextSibling: To = Sibling(*Self, +1); break;
        case NavigateDirection_PreviousSibling: To = Sibling(*Self, -1); break;
        case NavigateDirection_FirstChild: To = N ? Self->AccessibleChild(0) : nullptr; break;
        case NavigateDirection_LastChild: To = N ? Self->AccessibleChild(N - 1) : nullptr; break;
      }
      if (To) *Out = new TUiaElement(Host, To->AccessibleId());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      if (!Find(Host, Id)) return UIA_E_ELEMENTNOTAVAILABLE;
      // A null array with S_OK leaves the id to the platform.
      if (IsRoot()) return S_OK;  // the host's window gives the root's
      return RuntimeId(Out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = {};
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      // Width and height are subtracted as doubles below, so bounds at the far ends of the 32-bit
      // range do not overflow.
      const TRect B = ScreenBounds(Host, *Self);
      *Out = {double(B.Left), double(B.Top), double(B.Right) - B.Left, double(B.Bottom) - B.Top};
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** Out) override {
    if (!Out) return E_POINTER;
    *Out = nullptr;
    // None of these elements hosts another window's tree, so the answer is null without a trip to
    // the window's thread.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      if (IsRoot()) return S_OK;  // the platform activates the window
      // Refused at once, so that no request is queued for an object that cannot take the focus.
      if (!(Self->AccessibleStates() & asFocusable)) return UIA_E_ELEMENTNOTENABLED;
      return PostRequest(Host, *Self, AccessibleFocusRequest) ? S_OK : E_FAIL;
    });
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      if (!Find(Host, Id)) return UIA_E_ELEMENTNOTAVAILABLE;
      *Out = new TUiaElement(Host, Host->RootId);
      return S_OK;
    });
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double X, double Y, IRawElementProviderFragment** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      // Converting a double outside the int32 range is undefined. The test is written as a negated
      // "inside" so that NaN, which fails each comparison, is turned away as well.
      if (!(X >= INT32_MIN && X <= INT32_MAX && Y >= INT32_MIN && Y <= INT32_MAX)) return S_OK;
      if (TAccessible* At = ObjectAt(Host, *Self, std::int32_t(X), std::int32_t(Y)))
        *Out = new TUiaElement(Host, At->AccessibleId());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** Out) override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      if (!Out) return E_POINTER;
      *Out = nullptr;
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      TAccessible* Focused = FocusedIn(*Self);
      // Null tells the platform that no element below this one has the focus, which includes the
      // case where this element has it itself.
      if (Focused && Focused != Self) *Out = new TUiaElement(Host, Focused->AccessibleId());
      return S_OK;
    });
  }

  // IInvokeProvider: asks for the action and returns at once, as the platform requires.
  HRESULT STDMETHODCALLTYPE Invoke() override {
    return OnWindowThread(Host, [&]() -> HRESULT {
      TAccessible* Self = Find(Host, Id);
      if (!Self) return UIA_E_ELEMENTNOTAVAILABLE;
      if (!HasAction(*Self)) return UIA_E_ELEMENTNOTENABLED;
      // The event below is raised only if the request was queued. The action itself comes later,
      // since this code still occupies the window's thread.
      if (!PostRequest(Host, *Self, 0)) return E_FAIL;
      if (UiaClientsAreListening()) UiaRaiseAutomationEvent(static_cast<IRawElementProviderSimple*>(this), UIA_Invoke_InvokedEventId);
      return S_OK;
    });
  }


 private:
  HRESULT RuntimeId(SAFEARRAY** Out) const {
    std::array<int, 3> Parts = RuntimeIdParts(Id);
    SAFEARRAY* A = SafeArrayCreateVector(VT_I4, 0, ULONG(Parts.size()));
    if (!A) return E_OUTOFMEMORY;
    // SafeArrayPutElement copies each value, so the local array may go when the function returns.
    // The caller owns the SAFEARRAY.
    for (LONG I = 0; I < LONG(Parts.size()); ++I) SafeArrayPutElement(A, &I, &Parts[std::size_t(I)]);
    *Out = A;
    return S_OK;
  }
  ~TUiaElement() = default;
  bool IsRoot() const { return Host->RootId == Id; }

  std::atomic<ULONG> Refs{1};
  const THost Host;
  const std::uint64_t Id;
};

// COM on the window's thread, started at the first client's request (a
// program no client asks pays nothing for it).
bool ComReady() {
  // Runs once and keeps its result, so a failed start is not tried again. RPC_E_CHANGED_MODE means
  // COM already runs on this thread in its other mode, which is enough here.
  static const bool Ready = [] {
    const HRESULT R = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(R) || R == RPC_E_CHANGED_MODE;
  }();
  return Ready;
}

}  // namespace

// Must run on the thread that owns the window, as the current thread is recorded as the one that
// may read the tree.
TWin32Accessibility::TWin32Accessibility(HWND Window, TAccessible& Root)
    : Host(std::make_shared<TWin32AccessibleHost>()) {
  Host->Window = Window;
  Host->Root = &Root;
  Host->Thread = GetCurrentThreadId();
  Host->RootId = Root.AccessibleId();
}

// The events and the disconnect need the window handle, so they come before it is cleared. Clients
// may still hold elements afterwards; with Window null those calls fail without reaching the
// controls.
TWin32Accessibility::~TWin32Accessibility() {
  if (Announced) NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, Host->Window, OBJID_WINDOW, CHILDID_SELF);
  if (Provider) {
    // The platform forgets the window's providers, then lets go of the root's.
    UiaReturnRawElementProvider(Host->Window, 0, 0, nullptr);
    // GetModuleHandleW does not load the library, and a system without this function gives null,
    // in which case the step is skipped.
    if (const HMODULE Core = GetModuleHandleW(L"uiautomationcore.dll"))
      if (const auto Disconnect =
              reinterpret_cast<TUiaDisconnectProvider>(reinterpret_cast<void*>(GetProcAddress(Core, "UiaDisconnectProvider"))))
        Disconnect(Provider);
  }
  // Makes Find fail from now on, including for calls still waiting on other threads.
  Host->Window = nullptr;
  Host->Root = nullptr;
  if (ClientObject) ClientObject->Release();
  if (Provider) Provider->Release();
}

std::optional<LRESULT> TWin32Accessibility::Answer(WPARAM W, LPARAM L) {
  // On 64-bit Windows the value -4 may come as 0xFFFFFFFC or with its upper bits set as well; cut
  // to 32 bits, both compare equal to OBJID_CLIENT.
  const LONG Object = LONG(DWORD(L));  // the object id is the low 32 bits, sign-extended or not
  if (Object == LONG(OBJID_CLIENT)) {
    if (!ComReady()) return std::nullopt;
    // Made at the first request and kept for later ones; the reference held here is dropped in the
    // destructor.
    if (!ClientObject) ClientObject = new TMsaaObject(Host, Host->Root->AccessibleId());
    return LresultFromObject(__uuidof(IAccessible), W, ClientObject);
  }
  if (Object == UiaRootObjectId) {
    // From here on a non-null Provider also tells Changed that a UI Automation client has asked
    // for this window.
    if (!Provider) Provider = TUiaElement::For(Host, *Host->Root);
    return UiaReturnRawElementProvider(Host->Window, W, L, Provider);
  }
  return std::nullopt;
}

// Announces a dialog once, however often it is shown. Announced also makes the destructor send the
// matching end event.
void TWin32Accessibility::Shown() {
  if (Announced || Host->Root->AccessibleRole() != TAccessibleRole::Dialog) return;
  Announced = true;
  NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, Host->Window, OBJID_WINDOW, CHILDID_SELF);
}

void TWin32Accessibility::RunCall(LPARAM L) {
  std::shared_ptr<TWin32AccessibleCall> Job;
  {
    const std::lock_guard<std::mutex> Lock(Host->CallsLock);
    const auto Found = Host->Calls.find(L);
    if (Found == Host->Calls.end()) return;  // a forged number, or a call given up
    Job = Found->second;
  }
  // Held for the whole run: a caller whose wait timed out blocks on this lock until Run is done,
  // so the variables Run refers to stay alive.
  const std::lock_guard<std::mutex> Lock(Job->Lock);
  if (!Job->Abandoned) Job->Result = Job->Run();
}

void TWin32Accessibility::RequestArrived() {
  // The test keeps a message that PostRequest did not send from wrapping the unsigned count below
  // zero, which would block all later requests.
  if (Host->Waiting > 0) --Host->Waiting;
}

void TWin32Accessibility::Changed(TAccessible& Object, TAccessibleChange Change) {
  const HWND Window = Host->Window;
  const LONG Child = EventChildId(Object, *Host->Root);
  // A change of states counts as a focus change only if the object is focused and the window
  // really has the keyboard.
  const bool Focus = Change == TAccessibleChange::States && (Object.AccessibleStates() & asFocused) &&
                     GetFocus() == Window;
  switch (Change) {
    case TAccessibleChange::Name: NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Window, OBJID_CLIENT, Child); break;
    case TAccessibleChange::States: NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Window, OBJID_CLIENT, Child); break;
    case TAccessibleChange::Bounds: NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, Window, OBJID_CLIENT, Child); break;
    case TAccessibleChange::Children: NotifyWinEvent(EVENT_OBJECT_REORDER, Window, OBJID_CLIENT, Child); break;
  }
  // Sent in addition to the state change, because MSAA has an event of its own for the focus.
  if (Focus) NotifyWinEvent(EVENT_OBJECT_FOCUS, Window, OBJID_CLIENT, Child);

  if (!Provider || !UiaClientsAreListening()) return;  // no UI Automation client has asked
  // A temporary element for the events below; the Release at the end drops the reference it was
  // created with.
  IRawElementProviderSimple* Element = TUiaElement::For(Host, Object);
  if (Focus) UiaRaiseAutomationEvent(Element, UIA_AutomationFocusChangedEventId);
  if (Change == TAccessibleChange::Name) {
    // Old stays VT_EMPTY, as the previous name is not known here. New stays empty too if the name
    // is now empty.
    VARIANT Old, New;
    VariantInit(&Old);
    VariantInit(&New);
    if (TextOut(Object.AccessibleName(), &New.bstrVal) == S_OK) New.vt = VT_BSTR;
    UiaRaiseAutomationPropertyChangedEvent(Element, UIA_NamePropertyId, Old, New);
    // Frees the string TextOut allocated.
    VariantClear(&New);
  }
  if (Change == TAccessibleChange::Children) {
    std::array<int, 3> Id = RuntimeIdParts(Object.AccessibleId());
    const bool Root = &Object == Host->Root;  // the root's runtime id is its window's
    UiaRaiseStructureChangedEvent(Element, StructureChangeType_ChildrenInvalidated, Root ? nullptr : Id.data(),
                                  Root ? 0 : int(Id.size()));
  }
  Element->Release();
}
