#pragma once
// A window's accessible tree as Windows' assistive technology reads it: an
// IAccessible for WM_GETOBJECT's OBJID_CLIENT (Microsoft Active
// Accessibility) and a UI Automation provider for UiaRootObjectId, with
// NotifyWinEvent and UI Automation events for the model's change notices.
//
// Every object handed to a client names its model object by AccessibleId and
// finds it again from the window's root at each call, through a host the
// window clears when it goes: a client asking after that gets
// CO_E_OBJNOTCONNECTED (UI Automation: UIA_E_ELEMENTNOTAVAILABLE), never a
// stale object. A request to act is posted to the window as
// AccessibleRequestMessage and delivered as an event from the loop. UI
// Automation's calls from its own threads are sent to the window as
// AccessibleCallMessage and answered on the window's thread.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "toolkit/widgetset/WidgetSet.h"

struct TWin32AccessibleHost;
struct IAccessible;
struct IRawElementProviderSimple;

class TWin32Accessibility {
 public:
  TWin32Accessibility(HWND Window, TAccessible& Root);
  // Disconnects every object handed out; a dialog announces its end.
  ~TWin32Accessibility();
  TWin32Accessibility(const TWin32Accessibility&) = delete;
  TWin32Accessibility& operator=(const TWin32Accessibility&) = delete;

  // WM_GETOBJECT's answer for the objects served here; none for the platform's own.
  std::optional<LRESULT> Answer(WPARAM W, LPARAM L);
  // The window was shown: a dialog announces its start.
  void Shown();
  void Changed(TAccessible& Object, TAccessibleChange Change);
  // One AccessibleRequestMessage was taken from the queue.
  void RequestArrived();
  // AccessibleCallMessage: runs the call L names, if one of this window's waits for it.
  void RunCall(LPARAM L);

 private:
  std::shared_ptr<TWin32AccessibleHost> Host;
  IAccessible* ClientObject = nullptr;          // made at the first request
  IRawElementProviderSimple* Provider = nullptr;  // ... and the fragment root, kept to disconnect it
  bool Announced = false;                        // a dialog's start was announced
};
