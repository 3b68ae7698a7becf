#pragma once
// The UI Automation declarations the platform's headers here lack, as
// Microsoft documents them (uiautomationcoreapi.h, uiautomationcore.h): the
// provider side the widget set uses and the flat client API its tests read
// the tree with. uiautomationcore.def lists the functions for the import
// library the build makes.

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

// Control type identifiers.
inline constexpr CONTROLTYPEID UIA_ButtonControlTypeId = 50000;
inline constexpr CONTROLTYPEID UIA_ImageControlTypeId = 50006;
inline constexpr CONTROLTYPEID UIA_TextControlTypeId = 50020;
inline constexpr CONTROLTYPEID UIA_WindowControlTypeId = 50032;
inline constexpr CONTROLTYPEID UIA_PaneControlTypeId = 50033;

// Event identifiers.
inline constexpr EVENTID UIA_AutomationFocusChangedEventId = 20005;
inline constexpr EVENTID UIA_Invoke_InvokedEventId = 20009;
inline constexpr EVENTID UIA_Window_WindowOpenedEventId = 20016;
inline constexpr EVENTID UIA_Window_WindowClosedEventId = 20017;

// WM_GETOBJECT's object identifier for a UI Automation provider.
inline constexpr LONG UiaRootObjectId = -25;
// The first element of a runtime identifier that UI Automation completes with the window's.
inline constexpr int UiaAppendRuntimeId = 3;

inline constexpr HRESULT UIA_E_ELEMENTNOTAVAILABLE = HRESULT(0x80040201);
inline constexpr HRESULT UIA_E_ELEMENTNOTENABLED = HRESULT(0x80040200);
inline constexpr HRESULT UIA_E_TIMEOUT = HRESULT(0x80131505);

enum StructureChangeType {
  StructureChangeType_ChildAdded = 0,
  StructureChangeType_ChildRemoved = 1,
  StructureChangeType_ChildrenInvalidated = 2,
  StructureChangeType_ChildrenBulkAdded = 3,
  StructureChangeType_ChildrenBulkRemoved = 4,
  StructureChangeType_ChildrenReordered = 5,
};

// The Invoke control pattern's provider.
MIDL_INTERFACE("54fcb24b-e18e-47a2-b4d3-eccbe77599a2")
IInvokeProvider : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
__CRT_UUID_DECL(IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2)

// The flat client API (deprecated for clients on Windows, and the one a
// client without the COM client objects has).
DECLARE_HANDLE(HUIANODE);

enum TreeScope {
  TreeScope_Element = 0x1,
  TreeScope_Children = 0x2,
  TreeScope_Descendants = 0x4,
  TreeScope_Subtree = 0x7,
  TreeScope_Parent = 0x8,
  TreeScope_Ancestors = 0x10,
};
enum ConditionType {
  ConditionType_True = 0,
  ConditionType_False = 1,
  ConditionType_Property = 2,
  ConditionType_And = 3,
  ConditionType_Or = 4,
  ConditionType_Not = 5,
};
enum AutomationElementMode {
  AutomationElementMode_None = 0,
  AutomationElementMode_Full = 1,
};
struct UiaCondition {
  enum ConditionType ConditionType;
};
struct UiaCacheRequest {
  UiaCondition* pViewCondition;
  TreeScope Scope;
  PROPERTYID* pProperties;
  int cProperties;
  PATTERNID* pPatterns;
  int cPatterns;
  AutomationElementMode automationElementMode;
};

extern "C" {
// The provider side.
LRESULT WINAPI UiaReturnRawElementProvider(HWND hwnd, WPARAM wParam, LPARAM lParam, IRawElementProviderSimple* el);
HRESULT WINAPI UiaHostProviderFromHwnd(HWND hwnd, IRawElementProviderSimple** ppProvider);
HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple* pProvider, EVENTID id);
HRESULT WINAPI UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple* pProvider, PROPERTYID id,
                                                       VARIANT oldValue, VARIANT newValue);
HRESULT WINAPI UiaRaiseStructureChangedEvent(IRawElementProviderSimple* pProvider, StructureChangeType structureChangeType,
                                              int* pRuntimeId, int cRuntimeIdLen);
BOOL WINAPI UiaClientsAreListening();
// Windows 8 and later: looked up when a window goes, not imported.
using TUiaDisconnectProvider = HRESULT(WINAPI*)(IRawElementProviderSimple* pProvider);

// The client side.
HRESULT WINAPI UiaNodeFromHandle(HWND hwnd, HUIANODE* phnode);
BOOL WINAPI UiaNodeRelease(HUIANODE hnode);
HRESULT WINAPI UiaGetPropertyValue(HUIANODE hnode, PROPERTYID propertyId, VARIANT* pValue);
HRESULT WINAPI UiaNavigate(HUIANODE hnode, NavigateDirection direction, UiaCondition* pCondition,
                           UiaCacheRequest* pRequest, SAFEARRAY** ppRequestedData, BSTR* ppTreeStructure);
HRESULT WINAPI UiaHUiaNodeFromVariant(VARIANT* pvar, HUIANODE* phnode);
HRESULT WINAPI UiaGetReservedNotSupportedValue(IUnknown** punkNotSupportedValue);
}
