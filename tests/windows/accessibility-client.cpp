// A screen reader's view of a program's window, through the platform's own
// clients of Microsoft Active Accessibility and UI Automation:
//   accessibility-client tree CAPTION [FOCUSED]
//       the window's rectangles ("window L T R B", "client X Y": the client
//       area's corner on the screen) and its MSAA tree from
//       AccessibleObjectFromWindow(OBJID_CLIENT), one line an object:
//       "object DEPTH ROLE L T W H STATES... | NAME | DEFAULT-ACTION | DESCRIPTION";
//       with FOCUSED, first waits (for focus events) until that object has the focus
//   accessibility-client move CAPTION DX DY
//       moves the window by DX, DY (SetWindowPos), waits until the platform
//       has it there, then prints as tree does
//   accessibility-client press CAPTION NAME [COUNT]
//       accDoDefaultAction on the child named NAME, COUNT times at once:
//       "pressed ACCEPTED refused REFUSED"
//   accessibility-client dialog CAPTION BUTTON ANSWER
//       waits for EVENT_SYSTEM_DIALOGSTART after pressing BUTTON of CAPTION's
//       window, prints the dialog's tree, presses BUTTON again while it is
//       open, moves the focus to ANSWER (accSelect) and presses it; after EVENT_SYSTEM_DIALOGEND asks the
//       dialog's object for its name again: "after 0xHRESULT"
//   accessibility-client uia CAPTION
//       the UI Automation tree through the flat API (UiaNodeFromHandle,
//       UiaNavigate, UiaGetPropertyValue): "uia DEPTH TYPE L T W H FOCUS FOCUSABLE | NAME"
// Every wait ends at an event or a state; each gives up after 30 s, exit 1.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ShownWindow.h"
#include "toolkit/widgetset/win32/UiAutomation.h"

namespace {

std::string Narrow(const wchar_t* Text) {
  if (!Text) return {};
  const int Length = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  std::string Out(std::size_t(Length > 0 ? Length - 1 : 0), '\0');
  if (Length > 1) WideCharToMultiByte(CP_UTF8, 0, Text, -1, Out.data(), Length, nullptr, nullptr);
  return Out;
}

// The text a BSTR getter gives, freed; lines of it joined by "\n" so one object is one line.
template <class TGet>
std::string Text(TGet Get) {
  BSTR B = nullptr;
  if (FAILED(Get(&B)) || !B) return {};
  std::string S = Narrow(B);
  SysFreeString(B);
  std::string Out;
  for (char C : S) Out += C == '\n' ? std::string("\\n") : std::string(1, C);
  return Out;
}

VARIANT Self() {
  VARIANT V;
  VariantInit(&V);
  V.vt = VT_I4;
  V.lVal = CHILDID_SELF;
  return V;
}

const char* RoleName(LONG Role) {
  switch (Role) {
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_DIALOG: return "dialog";
    case ROLE_SYSTEM_PUSHBUTTON: return "pushbutton";
    case ROLE_SYSTEM_PANE: return "pane";
    case ROLE_SYSTEM_STATICTEXT: return "statictext";
    case ROLE_SYSTEM_GRAPHIC: return "graphic";
    case ROLE_SYSTEM_WINDOW: return "window";
    default: return "other";
  }
}

std::string StateNames(LONG S) {
  static const struct { LONG Bit; const char* Name; } Names[] = {
      {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSABLE, "focusable"},
      {STATE_SYSTEM_FOCUSED, "focused"},         {STATE_SYSTEM_INVISIBLE, "invisible"},
      {STATE_SYSTEM_OFFSCREEN, "offscreen"},     {STATE_SYSTEM_DEFAULT, "default"},
      {STATE_SYSTEM_SIZEABLE, "sizeable"},
  };
  std::string Out;
  for (const auto& N : Names)
    if (S & N.Bit) Out += std::string(" ") + N.Name;
  return Out;
}

// The children of Object as their own objects.
std::vector<IAccessible*> Children(IAccessible* Object) {
  std::vector<IAccessible*> Out;
  LONG Count = 0;
  if (FAILED(Object->get_accChildCount(&Count))) return Out;
  for (LONG I = 1; I <= Count; ++I) {
    VARIANT C;
    VariantInit(&C);
    C.vt = VT_I4;
    C.lVal = I;
    IDispatch* D = nullptr;
    if (Object->get_accChild(C, &D) != S_OK || !D) continue;
    IAccessible* A = nullptr;
    if (SUCCEEDED(D->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&A)))) Out.push_back(A);
    D->Release();
  }
  return Out;
}

std::string Name(IAccessible* Object) {
  return Text([&](BSTR* B) { return Object->get_accName(Self(), B); });
}

LONG States(IAccessible* Object) {
  VARIANT S;
  VariantInit(&S);
  return SUCCEEDED(Object->get_accState(Self(), &S)) && S.vt == VT_I4 ? S.lVal : 0;
}

void Print(IAccessible* Object, int Depth) {
  VARIANT Role;
  VariantInit(&Role);
  Object->get_accRole(Self(), &Role);
  LONG L = 0, T = 0, W = 0, H = 0;
  Object->accLocation(&L, &T, &W, &H, Self());
  std::printf("object %d %s %ld %ld %ld %ld%s | %s | %s | %s\n", Depth, RoleName(Role.vt == VT_I4 ? Role.lVal : -1), L, T,
              W, H, StateNames(States(Object)).c_str(), Name(Object).c_str(),
              Text([&](BSTR* B) { return Object->get_accDefaultAction(Self(), B); }).c_str(),
              Text([&](BSTR* B) { return Object->get_accDescription(Self(), B); }).c_str());
  for (IAccessible* Child : Children(Object)) {
    Print(Child, Depth + 1);
    Child->Release();
  }
}

IAccessible* ClientObject(HWND Window) {
  IAccessible* A = nullptr;
  if (FAILED(AccessibleObjectFromWindow(Window, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&A))))
    return nullptr;
  return A;
}

// The child of Root named Name, or null.
IAccessible* ChildNamed(IAccessible* Root, const std::string& Wanted) {
  IAccessible* Found = nullptr;
  for (IAccessible* Child : Children(Root)) {
    if (!Found && Name(Child) == Wanted) Found = Child;
    else Child->Release();
  }
  return Found;
}

// Win events, as an out-of-context hook delivers them to this thread's queue.
struct TEvent {
  DWORD Event;
  HWND Window;
  LONG Object, Child;
};
std::vector<TEvent> Events;
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD, DWORD) {
  Events.push_back({Event, Window, Object, Child});
}

// Runs the queue until Done holds, waking at each message (each event); false after 30 s.
template <class TDone>
bool PumpUntil(TDone Done) {
  const ULONGLONG Until = GetTickCount64() + 30000;
  for (;;) {
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&M);
    if (Done()) return true;
    const ULONGLONG Now = GetTickCount64();
    if (Now >= Until) return false;
    // Also wakes now and then: a state can change without an event for it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(Until - Now, 200)), QS_ALLINPUT);
  }
}

int Fail(const char* What) {
  std::fprintf(stderr, "%s\n", What);
  return 1;
}

int Move(HWND Window, int Dx, int Dy) {
  RECT Was{};
  GetWindowRect(Window, &Was);
  SetWindowPos(Window, nullptr, Was.left + Dx, Was.top + Dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT Now{};
  if (!PumpUntil([&] { return GetWindowRect(Window, &Now) && Now.left == Was.left + Dx && Now.top == Was.top + Dy; }))
    return Fail("the window did not move");
  return 0;
}

int Tree(HWND Window, const char* Focused) {
  IAccessible* Root = nullptr;
  if (!PumpUntil([&] { return (Root = ClientObject(Window)) != nullptr; })) return Fail("no client object");
  if (Focused && !PumpUntil([&] {
        IAccessible* Child = ChildNamed(Root, Focused);
        const bool Has = Child && (States(Child) & STATE_SYSTEM_FOCUSED);
        if (Child) Child->Release();
        return Has;
      }))
    return Fail("the object never had the focus");
  RECT Outer{};
  GetWindowRect(Window, &Outer);
  POINT Origin{0, 0};
  ClientToScreen(Window, &Origin);
  std::printf("window %ld %ld %ld %ld\nclient %ld %ld\n", Outer.left, Outer.top, Outer.right, Outer.bottom, Origin.x,
              Origin.y);
  Print(Root, 0);
  Root->Release();
  return 0;
}

// Presses the child named Wanted Count times; the number accepted and refused.
int Press(HWND Window, const char* Wanted, int Count) {
  IAccessible* Root = nullptr;
  if (!PumpUntil([&] { return (Root = ClientObject(Window)) != nullptr; })) return Fail("no client object");
  IAccessible* Button = ChildNamed(Root, Wanted);
  if (!Button) return Fail("no such child");
  int Accepted = 0, Refused = 0;
  for (int I = 0; I < Count; ++I) (Button->accDoDefaultAction(Self()) == S_OK ? Accepted : Refused)++;
  std::printf("pressed %d refused %d\n", Accepted, Refused);
  Button->Release();
  Root->Release();
  return 0;
}

int Dialog(HWND Window, const char* ButtonName, const char* Answer) {
  SetWinEventHook(EVENT_SYSTEM_DIALOGSTART, EVENT_SYSTEM_DIALOGEND, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  IAccessible* Root = nullptr;
  if (!PumpUntil([&] { return (Root = ClientObject(Window)) != nullptr; })) return Fail("no client object");
  IAccessible* Button = ChildNamed(Root, ButtonName);
  if (!Button || Button->accDoDefaultAction(Self()) != S_OK) return Fail("cannot press the button");
  HWND Box = nullptr;
  if (!PumpUntil([&] {
        for (const TEvent& E : Events)
          if (E.Event == EVENT_SYSTEM_DIALOGSTART) Box = E.Window;
        return Box != nullptr;
      }))
    return Fail("no dialog started");
  IAccessible* BoxObject = ClientObject(Box);
  if (!BoxObject) return Fail("no client object for the dialog");
  IAccessible* AnswerButton = ChildNamed(BoxObject, Answer);
  if (!AnswerButton) return Fail("no such button in the dialog");
  std::printf("dialogstart\n");
  // The focus moves into the box as it becomes the active window: the object
  // the event names, found from the event as a screen reader finds it.
  std::optional<TEvent> Focus;  // a copy: COM's calls below dispatch more events
  if (!PumpUntil([&] {
        for (const TEvent& E : Events)
          if (E.Event == EVENT_OBJECT_FOCUS && E.Window == Box && E.Object == LONG(OBJID_CLIENT) &&
              E.Child != CHILDID_SELF)
            Focus = E;
        return Focus.has_value();
      }))
    return Fail("no focus event from the dialog");
  IAccessible* FocusParent = nullptr;
  VARIANT FocusChild;
  VariantInit(&FocusChild);
  if (FAILED(AccessibleObjectFromEvent(Box, DWORD(Focus->Object), DWORD(Focus->Child), &FocusParent, &FocusChild)))
    return Fail("the focus event names no object");
  std::printf("focus %s\n", Text([&](BSTR* B) { return FocusParent->get_accName(FocusChild, B); }).c_str());
  FocusParent->Release();
  Print(BoxObject, 0);
  std::printf("during %s\n", Button->accDoDefaultAction(Self()) == S_OK ? "accepted" : "refused");
  std::fflush(stdout);
  // The focus asked for moves there first.
  if (AnswerButton->accSelect(SELFLAG_TAKEFOCUS, Self()) != S_OK ||
      !PumpUntil([&] { return (States(AnswerButton) & STATE_SYSTEM_FOCUSED) != 0; }))
    return Fail("the focus did not move to the dialog's button");
  std::printf("focused %s\n", Answer);
  std::fflush(stdout);
  if (AnswerButton->accDoDefaultAction(Self()) != S_OK) return Fail("cannot press the dialog's button");
  if (!PumpUntil([&] {
        for (const TEvent& E : Events)
          if (E.Event == EVENT_SYSTEM_DIALOGEND && E.Window == Box) return true;
        return false;
      }))
    return Fail("the dialog did not end");
  BSTR Late = nullptr;
  const HRESULT R = BoxObject->get_accName(Self(), &Late);
  if (Late) SysFreeString(Late);
  std::printf("dialogend\nafter 0x%08lX\n", static_cast<unsigned long>(R));
  AnswerButton->Release();
  BoxObject->Release();
  Button->Release();
  Root->Release();
  return 0;
}

// ---- UI Automation ----

std::string UiaText(HUIANODE Node, PROPERTYID Property) {
  VARIANT V;
  VariantInit(&V);
  if (FAILED(UiaGetPropertyValue(Node, Property, &V))) return "?";
  std::string Out = V.vt == VT_BSTR ? Narrow(V.bstrVal) : std::string();
  VariantClear(&V);
  return Out;
}

std::string UiaNumber(HUIANODE Node, PROPERTYID Property) {
  VARIANT V;
  VariantInit(&V);
  if (FAILED(UiaGetPropertyValue(Node, Property, &V))) return "?";
  std::string Out = V.vt == VT_I4 ? std::to_string(V.lVal) : V.vt == VT_BOOL ? (V.boolVal ? "1" : "0") : "-";
  VariantClear(&V);
  return Out;
}

std::string UiaRectangle(HUIANODE Node) {
  VARIANT V;
  VariantInit(&V);
  if (const HRESULT R = UiaGetPropertyValue(Node, UIA_BoundingRectanglePropertyId, &V); FAILED(R)) {
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "error 0x%08lX", static_cast<unsigned long>(R));
    return Buffer;
  }
  std::string Out = "- - - -";
  if (V.vt == (VT_ARRAY | VT_R8) && V.parray && V.parray->rgsabound[0].cElements == 4) {
    double* D = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(V.parray, reinterpret_cast<void**>(&D)))) {
      char Buffer[96];
      std::snprintf(Buffer, sizeof Buffer, "%.0f %.0f %.0f %.0f", D[0], D[1], D[2], D[3]);
      Out = Buffer;
      SafeArrayUnaccessData(V.parray);
    }
  }
  VariantClear(&V);
  return Out;
}

// The node UiaNavigate reaches from Node in Direction, or null.
HUIANODE Navigate(HUIANODE Node, NavigateDirection Direction) {
  UiaCondition True{ConditionType_True};
  UiaCacheRequest Request{&True, TreeScope_Element, nullptr, 0, nullptr, 0, AutomationElementMode_Full};
  SAFEARRAY* Data = nullptr;
  BSTR Structure = nullptr;
  if (FAILED(UiaNavigate(Node, Direction, &True, &Request, &Data, &Structure)) || !Data) return nullptr;
  HUIANODE Found = nullptr;
  LONG Index[2] = {0, 0};
  VARIANT V;
  VariantInit(&V);
  if (SUCCEEDED(SafeArrayGetElement(Data, Index, &V))) UiaHUiaNodeFromVariant(&V, &Found);
  // The node is the caller's now; the array's copy of it is only released.
  if (Found) V.vt = VT_EMPTY;
  VariantClear(&V);
  SafeArrayDestroy(Data);
  SysFreeString(Structure);
  return Found;
}

void UiaPrint(HUIANODE Node, int Depth) {
  std::printf("uia %d %s %s %s %s | %s\n", Depth, UiaNumber(Node, UIA_ControlTypePropertyId).c_str(),
              UiaRectangle(Node).c_str(), UiaNumber(Node, UIA_HasKeyboardFocusPropertyId).c_str(),
              UiaNumber(Node, UIA_IsKeyboardFocusablePropertyId).c_str(), UiaText(Node, UIA_NamePropertyId).c_str());
  for (HUIANODE Child = Navigate(Node, NavigateDirection_FirstChild); Child;) {
    UiaPrint(Child, Depth + 1);
    HUIANODE Next = Navigate(Child, NavigateDirection_NextSibling);
    UiaNodeRelease(Child);
    Child = Next;
  }
}

int Uia(HWND Window) {
  HUIANODE Root = nullptr;
  if (FAILED(UiaNodeFromHandle(Window, &Root)) || !Root) return Fail("UiaNodeFromHandle failed");
  UiaPrint(Root, 0);
  UiaNodeRelease(Root);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) return Fail("usage: accessibility-client tree|press|dialog|uia CAPTION ...");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HWND Window = WaitForShownWindow(Argv[2]);
  if (!Window) return Fail("no such window appeared");
  const std::string Mode = Argv[1];
  int Result = 2;
  if (Mode == "tree") Result = Tree(Window, Argc > 3 ? Argv[3] : nullptr);
  else if (Mode == "press" && Argc > 3) Result = Press(Window, Argv[3], Argc > 4 ? std::atoi(Argv[4]) : 1);
  else if (Mode == "dialog" && Argc > 4) Result = Dialog(Window, Argv[3], Argv[4]);
  else if (Mode == "uia") Result = Uia(Window);
  else if (Mode == "move" && Argc > 4) Result = Move(Window, std::atoi(Argv[3]), std::atoi(Argv[4]));
  if (Mode == "move" && Result == 0) Result = Tree(Window, nullptr);
  std::fflush(stdout);
  return Result;
}
