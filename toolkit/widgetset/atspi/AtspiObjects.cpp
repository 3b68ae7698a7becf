// The interfaces of the bridge's objects. Every call names its object by its
// path and finds it again (Resolve): a path whose object has gone gets
// UnknownObject, an argument of the wrong type InvalidArgs (both from sd-bus).
#include "AtspiObjects.h"

#include <cstring>
#include <string>
#include <vector>

#include "AtspiBridge.h"
#include "AtspiTranslation.h"
#include "SdBusLibrary.h"  // last: routes the sd_bus_ calls

namespace {

using TTarget = TAtspiBridge::TTarget;

// Userdata is the bridge that AddAtspiObjects registers. The find callbacks hand the same pointer
// on through Found, and the tables give their properties offset 0, so the cast holds in the
// handlers as well.
TAtspiBridge& BridgeOf(void* Userdata) { return *static_cast<TAtspiBridge*>(Userdata); }

// The object a call is addressed to; it exists (the find callbacks said so).
std::optional<TTarget> TargetOfPath(const char* Path, void* Userdata, sd_bus_error* Error) {
  std::optional<TTarget> T = BridgeOf(Userdata).Resolve(Path);
  // The error keeps pointers to these strings instead of copying them, so they must be literals.
  // Once it is set, sd-bus answers with it whatever negative number the handler returns; the
  // callers' -ENOENT only marks the failure.
  if (!T) sd_bus_error_set_const(Error, SD_BUS_ERROR_UNKNOWN_OBJECT, "No such object");
  return T;
}

std::optional<TTarget> TargetOf(sd_bus_message* M, void* Userdata, sd_bus_error* Error) {
  return TargetOfPath(sd_bus_message_get_path(M), Userdata, Error);
}

// Answers M with a reply that Append fills (returning an sd-bus result); the
// first failure is the call's result.
template <typename TAppend>
int ReplyWith(sd_bus_message* M, TAppend&& Append) {
  // Null until the reply has been made; unref accepts null, so the one call below serves success
  // and failure alike. Sending takes its own reference, and a null bus there means the bus the
  // message belongs to.
  sd_bus_message* Reply = nullptr;
  int R = sd_bus_message_new_method_return(M, &Reply);
  if (R >= 0) R = Append(Reply);
  if (R >= 0) R = sd_bus_send(nullptr, Reply, nullptr);
  sd_bus_message_unref(Reply);
  return R;
}

// The application's children are the shown windows. A window without a tree is counted too,
// although ChildOf gives none for it, so callers that walk up to this count must test each child.
std::size_t ChildCount(TAtspiBridge& B, const TTarget& T) {
  return T.Object ? T.Object->AccessibleChildCount() : B.Windows().size();
}

// Child Index of T as a target; none past the end.
std::optional<TTarget> ChildOf(TAtspiBridge& B, const TTarget& T, std::size_t Index) {
  if (!T.Object) {
    // Index is a position in Windows(), the same number IndexInParent gives for a window's root.
    if (Index >= B.Windows().size() || !B.Windows()[Index]->AccessibleRoot()) return std::nullopt;
    return TTarget{B.Windows()[Index], B.Windows()[Index]->AccessibleRoot()};
  }
  // The count is checked first, so AccessibleChild is never asked for an index past the end; it
  // may still return null for one within it.
  TAccessible* Child = Index < T.Object->AccessibleChildCount() ? T.Object->AccessibleChild(Index) : nullptr;
  if (!Child) return std::nullopt;
  return TTarget{T.Window, Child};
}

// A reference is the pair of bus name and object path. The bridge's own objects all carry its
// unique name, so only the path tells them apart.
int AppendReference(sd_bus_message* Reply, TAtspiBridge& B, const std::string& Path) {
  return sd_bus_message_append(Reply, "(so)", B.UniqueName().c_str(), Path.c_str());
}

int AppendNullReference(sd_bus_message* Reply) { return sd_bus_message_append(Reply, "(so)", "", AtspiNullPath); }

int AppendParent(sd_bus_message* Reply, TAtspiBridge& B, const TTarget& T) {
  if (!T.Object) {
    // The application's parent is the registry's desktop object. While its name is empty, as
    // before the registry has answered, the null reference stands in.
    if (B.DesktopName().empty()) return AppendNullReference(Reply);
    return sd_bus_message_append(Reply, "(so)", B.DesktopName().c_str(), B.DesktopPath().c_str());
  }
  // A window's root has a null parent here, and PathOf turns null into the application's path, so
  // the chain of parents runs from a control through its window to the application.
  return AppendReference(Reply, B, B.PathOf(T.Object->AccessibleParent()));
}

// An object inside a window knows its own index. A window's root has no parent object, so its
// index is found by searching the shown windows: the third one shown gives 2. The application, and
// a window no longer in the list, give -1.
std::int32_t IndexInParent(TAtspiBridge& B, const TTarget& T) {
  if (!T.Object) return -1;
  if (T.Object->AccessibleParent()) return std::int32_t(T.Object->AccessibleIndexInParent());
  for (std::size_t I = 0; I < B.Windows().size(); ++I)
    if (B.Windows()[I] == T.Window) return std::int32_t(I);
  return -1;
}

// This list must agree with what FindComponent, FindAction and FindApplication let through. A
// client told of an interface that its find callback refuses would get errors when calling it.
std::vector<const char*> InterfacesOf(const TTarget& T) {
  if (!T.Object) return {"org.a11y.atspi.Accessible", "org.a11y.atspi.Application"};
  std::vector<const char*> I = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"};
  if (!T.Object->AccessibleActions().empty()) I.push_back("org.a11y.atspi.Action");
  return I;
}

std::uint32_t RoleOf(const TTarget& T) {
  return T.Object ? AtspiRole(T.Object->AccessibleRole()).Number : AtspiApplicationRole;
}
std::string RoleNameOf(const TTarget& T) {
  return T.Object ? std::string(AtspiRole(T.Object->AccessibleRole()).Name) : "application";
}

int AppendStates(sd_bus_message* Reply, const TTarget& T) {
  const std::array<std::uint32_t, 2> Words = AtspiStateSet(T.Object ? T.Object->AccessibleStates() : 0);
  // For an array sd-bus expects the element count, then exactly that many values; the 2 must stay
  // equal to the number of words passed.
  return sd_bus_message_append(Reply, "au", 2, Words[0], Words[1]);
}

// ---- the find callbacks: which paths carry which interface

int FindAccessible(sd_bus*, const char* Path, const char*, void* Userdata, void** Found, sd_bus_error*) {
  // The tables are registered for a whole path prefix, so sd-bus asks here for each path below it.
  // 0 means the path does not carry the interface; 1, with Found set, lets the handler run.
  if (!BridgeOf(Userdata).Resolve(Path)) return 0;
  *Found = Userdata;
  return 1;
}

int FindComponent(sd_bus*, const char* Path, const char*, void* Userdata, void** Found, sd_bus_error*) {
  const std::optional<TTarget> T = BridgeOf(Userdata).Resolve(Path);
  // The application has no bounds, so it does not carry Component. The handlers in ComponentVtable
  // rely on this test: they use T->Object without checking it for null.
  if (!T || !T->Object) return 0;
  *Found = Userdata;
  return 1;
}

int FindAction(sd_bus*, const char* Path, const char*, void* Userdata, void** Found, sd_bus_error*) {
  const std::optional<TTarget> T = BridgeOf(Userdata).Resolve(Path);
  // An object whose action list is empty does not carry Action at all, which matches InterfacesOf.
  // The handlers in ActionVtable may therefore take T->Object as present.
  if (!T || !T->Object || T->Object->AccessibleActions().empty()) return 0;
  *Found = Userdata;
  return 1;
}

int FindApplication(sd_bus*, const char* Path, const char*, void* Userdata, void** Found, sd_bus_error*) {
  const std::optional<TTarget> T = BridgeOf(Userdata).Resolve(Path);
  // The reverse of FindComponent: only the path whose target has no object, the application's,
  // gets through.
  if (!T || T->Object) return 0;
  *Found = Userdata;
  return 1;
}

// ---- org.a11y.atspi.Accessible

int GetName(sd_bus*, const char* Path, const char*, const char*, sd_bus_message* Reply, void* U, sd_bus_error* E) {
  // A property getter receives the path as an argument, because its message is the reply being
  // filled and not the call. That is why getters use TargetOfPath and method handlers TargetOf.
  const std::optional<TTarget> T = TargetOfPath(Path, U, E);
  if (!T) return -ENOENT;
  // The string is held in a local because c_str() must stay valid until the append has copied it
  // into the message.
  const std::string Name = T->Object ? T->Object->AccessibleName() : BridgeOf(U).ApplicationName();
  return sd_bus_message_append(Reply, "s", Name.c_str());
}

int GetDescription(sd_bus*, const char* Path, const char*, const char*, sd_bus_message* Reply, void* U,
                   sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOfPath(Path, U, E);
  if (!T) return -ENOENT;
  const std::string Text = T->Object ? T->Object->AccessibleDescription() : std::string();
  return sd_bus_message_append(Reply, "s", Text.c_str());
}

int GetParent(sd_bus*, const char* Path, const char*, const char*, sd_bus_message* Reply, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOfPath(Path, U, E);
  if (!T) return -ENOENT;
  return AppendParent(Reply, BridgeOf(U), *T);
}

int GetChildCount(sd_bus*, const char* Path, const char*, const char*, sd_bus_message* Reply, void* U,
                  sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOfPath(Path, U, E);
  if (!T) return -ENOENT;
  return sd_bus_message_append(Reply, "i", std::int32_t(ChildCount(BridgeOf(U), *T)));
}

int GetEmptyString(sd_bus*, const char*, const char*, const char*, sd_bus_message* Reply, void*, sd_bus_error*) {
  return sd_bus_message_append(Reply, "s", "");
}

// An index outside the children is answered with the null reference, not with an error: for three
// children, 2 gives the last one, while 3 and -1 both give the null reference.
int GetChildAtIndex(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t Index = 0;
  if (const int R = sd_bus_message_read(M, "i", &Index); R < 0) return R;
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  TAtspiBridge& B = BridgeOf(U);
  const std::optional<TTarget> Child = Index < 0 ? std::nullopt : ChildOf(B, *T, std::size_t(Index));
  return ReplyWith(M, [&](sd_bus_message* Reply) {
    return Child ? AppendReference(Reply, B, B.PathOf(*Child)) : AppendNullReference(Reply);
  });
}

int GetChildren(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  TAtspiBridge& B = BridgeOf(U);
  return ReplyWith(M, [&](sd_bus_message* Reply) {
    // Windows without a tree are left out, so the array can be shorter than ChildCount, and a
    // position in it need not be the child's index. The first failed append ends the loop and
    // skips the closing, and ReplyWith then returns that failure without sending the reply.
    int R = sd_bus_message_open_container(Reply, 'a', "(so)");
    for (std::size_t I = 0, N = ChildCount(B, *T); R >= 0 && I < N; ++I)
      if (const std::optional<TTarget> Child = ChildOf(B, *T, I)) R = AppendReference(Reply, B, B.PathOf(*Child));
    if (R >= 0) R = sd_bus_message_close_container(Reply);
    return R;
  });
}

int GetIndexInParent(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return sd_bus_reply_method_return(M, "i", IndexInParent(BridgeOf(U), *T));
}

int GetRelationSet(sd_bus_message* M, void* U, sd_bus_error* E) {
  // The target is not used for the answer, but looking it up makes a path that has gone fail as it
  // does in the other methods.
  if (!TargetOf(M, U, E)) return -ENOENT;
  // The 0 is the array's element count: an empty set of relations.
  return sd_bus_reply_method_return(M, "a(ua(so))", 0);
}

int GetRole(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return sd_bus_reply_method_return(M, "u", RoleOf(*T));
}

int GetRoleName(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return sd_bus_reply_method_return(M, "s", RoleNameOf(*T).c_str());
}

int GetState(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return ReplyWith(M, [&](sd_bus_message* Reply) { return AppendStates(Reply, *T); });
}

int GetAttributes(sd_bus_message* M, void* U, sd_bus_error* E) {
  if (!TargetOf(M, U, E)) return -ENOENT;
  return sd_bus_reply_method_return(M, "a{ss}", 1, "toolkit", "sky");
}

int GetApplication(sd_bus_message* M, void* U, sd_bus_error* E) {
  if (!TargetOf(M, U, E)) return -ENOENT;
  // The answer is the same for every object: the bridge's own name with the root path, which
  // stands for the application.
  return sd_bus_reply_method_return(M, "(so)", BridgeOf(U).UniqueName().c_str(), AtspiRootPath);
}

int GetInterfaces(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return ReplyWith(M, [&](sd_bus_message* Reply) {
    int R = sd_bus_message_open_container(Reply, 'a', "s");
    for (const char* I : InterfacesOf(*T))
      if (R >= 0) R = sd_bus_message_append(Reply, "s", I);
    if (R >= 0) R = sd_bus_message_close_container(Reply);
    return R;
  });
}

// The tables are not const because AddAtspiObjects passes them to SetVtableFormat before
// registering them. sd-bus keeps pointing at a registered table, so it needs static storage. The
// signatures here are what clients see by introspection and what sd-bus checks arguments against;
// change one together with the reads and appends of its handler.
sd_bus_vtable AccessibleVtable[] = {
    SKY_SD_BUS_VTABLE_START,
    SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", GetDescription, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", GetEmptyString, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", GetEmptyString, 0, 0),
    SD_BUS_PROPERTY("HelpText", "s", GetEmptyString, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, 0),
    SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, 0),
    SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, 0),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, 0),
    SD_BUS_METHOD("GetRole", "", "u", GetRole, 0),
    SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetState", "", "au", GetState, 0),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, 0),
    SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, 0),
    SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, 0),
    SD_BUS_VTABLE_END,
};

// ---- org.a11y.atspi.Component

// T's bounds in the coordinates Type names.
std::optional<TRect> Extents(const TTarget& T, std::uint32_t Type) {
  // AccessibleBounds is measured from the client area's corner, so Window needs no shift and
  // Screen adds ClientOrigin. Take bounds 10,5 to 30,25, a client origin of 100,50 and a parent at
  // 4,2: Screen gives 110,55 to 130,75 and Parent gives 6,3 to 26,23.
  const TRect B = T.Object->AccessibleBounds();
  TPoint Origin{};
  switch (TAtspiCoords(Type)) {
    case TAtspiCoords::Screen: Origin = T.Window->ClientOrigin(); break;
    case TAtspiCoords::Window: break;
    case TAtspiCoords::Parent:
      if (const TAccessible* P = T.Object->AccessibleParent()) {
        const TRect PB = P->AccessibleBounds();
        Origin = {-PB.Left, -PB.Top};
      } else {
        // A window's root has only the application above it, which has no position, so its place
        // relative to the parent is its place on the screen.
        Origin = T.Window->ClientOrigin();
      }
      break;
    // Type comes straight from the client and can be any 32-bit number; those that match no case
    // end here, and the callers turn the empty result into InvalidArgs.
    default: return std::nullopt;
  }
  // The sums are made in 64 bits, where two 32-bit values cannot overflow, and only then brought
  // back to 32.
  return TRect{ClampToInt32(std::int64_t(B.Left) + Origin.X), ClampToInt32(std::int64_t(B.Top) + Origin.Y),
               ClampToInt32(std::int64_t(B.Right) + Origin.X), ClampToInt32(std::int64_t(B.Bottom) + Origin.Y)};
}

int InvalidCoords(sd_bus_error* E) {
  // sd_bus_error_set_const returns a negative number matching the error's name, so the result can
  // be returned from a handler as it is.
  return sd_bus_error_set_const(E, SD_BUS_ERROR_INVALID_ARGS, "Unknown coordinate type");
}

// The called object's extents in the coordinates of Type, into Out; else the
// error the handler returns (no such object, or an unknown coordinate type).
int CalledObjectExtents(sd_bus_message* M, void* U, sd_bus_error* E, std::uint32_t Type, TRect& Out) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  const std::optional<TRect> R = Extents(*T, Type);
  if (!R) return InvalidCoords(E);
  Out = *R;
  return 0;
}

int GetExtents(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::uint32_t Type = 0;
  if (const int R = sd_bus_message_read(M, "u", &Type); R < 0) return R;
  TRect R;
  if (const int Error = CalledObjectExtents(M, U, E, Type, R); Error < 0) return Error;
  // The answer is a corner and a size, not two corners: 110,55 to 130,75 is sent as 110, 55, 20,
  // 20.
  return sd_bus_reply_method_return(M, "(iiii)", R.Left, R.Top, std::int32_t(R.Width()), std::int32_t(R.Height()));
}

int GetPosition(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::uint32_t Type = 0;
  if (const int R = sd_bus_message_read(M, "u", &Type); R < 0) return R;
  TRect R;
  if (const int Error = CalledObjectExtents(M, U, E, Type, R); Error < 0) return Error;
  // Two separate integers, unlike GetExtents, whose four values are wrapped in one struct.
  return sd_bus_reply_method_return(M, "ii", R.Left, R.Top);
}

int GetSize(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  // A shift of origin does not change the size, so this method takes no coordinate type and reads
  // the bounds directly.
  const TRect B = T->Object->AccessibleBounds();
  return sd_bus_reply_method_return(M, "ii", std::int32_t(B.Width()), std::int32_t(B.Height()));
}

int Contains(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t X = 0, Y = 0;
  std::uint32_t Type = 0;
  if (const int R = sd_bus_message_read(M, "iiu", &X, &Y, &Type); R < 0) return R;
  TRect R;
  // The rectangle is moved into the caller's coordinates and the point is left as it came, so the
  // test needs no conversion back.
  if (const int Error = CalledObjectExtents(M, U, E, Type, R); Error < 0) return Error;
  return sd_bus_reply_method_return(M, "b", int(R.Contains(X, Y)));
}

// Looks at the direct children only and answers the null reference when none of them holds the
// point; a client goes deeper by asking the child it was given. With Parent coordinates the point
// is relative to the called object, since each child is measured from its own parent.
int GetAccessibleAtPoint(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t X = 0, Y = 0;
  std::uint32_t Type = 0;
  if (const int R = sd_bus_message_read(M, "iiu", &X, &Y, &Type); R < 0) return R;
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  TAtspiBridge& B = BridgeOf(U);
  // Later children lie over earlier ones, hence the backward walk. The decrement inside the test
  // suits an unsigned counter: three children are visited as 2, 1, 0, and with none the body does
  // not run.
  for (std::size_t I = T->Object->AccessibleChildCount(); I-- > 0;) {  // topmost first
    TAccessible* Child = T->Object->AccessibleChild(I);
    if (!Child) continue;
    const std::optional<TRect> R = Extents({T->Window, Child}, Type);
    if (!R) return InvalidCoords(E);
    if (R->Contains(X, Y)) return sd_bus_reply_method_return(M, "(so)", B.UniqueName().c_str(), B.PathOf(Child).c_str());
  }
  return sd_bus_reply_method_return(M, "(so)", "", AtspiNullPath);
}

int GetLayer(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  // An object without a parent is a window's root, which alone gets the window layer.
  return sd_bus_reply_method_return(M, "u", std::uint32_t(T->Object->AccessibleParent() ? 3 : 7));  // widget, window
}

// This answer and GetAlpha's are the same for every object, so neither looks one up; FindComponent
// has already turned away paths that name none.
int GetMdiZOrder(sd_bus_message* M, void*, sd_bus_error*) { return sd_bus_reply_method_return(M, "n", std::int16_t(-1)); }
int GetAlpha(sd_bus_message* M, void*, sd_bus_error*) { return sd_bus_reply_method_return(M, "d", 1.0); }

int GrabFocus(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  // The state is tested first, so an object that cannot take the focus uses up no place in the
  // queue. True means only that the request is queued: the focus moves when the loop delivers it.
  // The request carries the object's id, not its pointer.
  const bool Can = (T->Object->AccessibleStates() & asFocusable) &&
                   BridgeOf(U).Request(*T->Window, TWindowEvent::TKind::AccessibleFocus, T->Object->AccessibleId(), 0);
  return sd_bus_reply_method_return(M, "b", int(Can));
}

// The program places its windows and controls itself.
int Refuse(sd_bus_message* M, void*, sd_bus_error*) { return sd_bus_reply_method_return(M, "b", 0); }

sd_bus_vtable ComponentVtable[] = {
    SKY_SD_BUS_VTABLE_START,
    SD_BUS_METHOD("Contains", "iiu", "b", Contains, 0),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, 0),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, 0),
    SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, 0),
    SD_BUS_METHOD("GetSize", "", "ii", GetSize, 0),
    SD_BUS_METHOD("GetLayer", "", "u", GetLayer, 0),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMdiZOrder, 0),
    SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, 0),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, 0),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", Refuse, 0),
    SD_BUS_METHOD("SetPosition", "iiu", "b", Refuse, 0),
    SD_BUS_METHOD("SetSize", "ii", "b", Refuse, 0),
    SD_BUS_METHOD("ScrollTo", "u", "b", Refuse, 0),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", Refuse, 0),
    SD_BUS_VTABLE_END,
};

// ---- org.a11y.atspi.Action

int GetNActions(sd_bus*, const char* Path, const char*, const char*, sd_bus_message* Reply, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOfPath(Path, U, E);
  if (!T || !T->Object) return -ENOENT;
  return sd_bus_message_append(Reply, "i", std::int32_t(T->Object->AccessibleActions().size()));
}

// Action Index's name; none (an InvalidArgs error set) past the end.
std::optional<std::string> ActionName(sd_bus_message* M, void* U, sd_bus_error* E, std::int32_t& Index,
                                      std::optional<TTarget>& T) {
  // Both Index and T are handed back to the caller, so that DoAction can queue the request without
  // reading the message or resolving the path a second time. On every path that returns none, the
  // error has been set first.
  if (sd_bus_message_read(M, "i", &Index) < 0) {
    sd_bus_error_set_const(E, SD_BUS_ERROR_INVALID_ARGS, "Expected an action index");
    return std::nullopt;
  }
  T = TargetOf(M, U, E);
  if (!T) return std::nullopt;
  const std::vector<std::string> Actions = T->Object->AccessibleActions();
  // The sign is tested before the conversion to an unsigned size. With two actions, 0 and 1 pass,
  // while -1 and 2 get InvalidArgs.
  if (Index < 0 || std::size_t(Index) >= Actions.size()) {
    sd_bus_error_set_const(E, SD_BUS_ERROR_INVALID_ARGS, "No such action");
    return std::nullopt;
  }
  return Actions[std::size_t(Index)];
}

int GetActionName(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t Index = 0;
  std::optional<TTarget> T;
  const std::optional<std::string> Name = ActionName(M, U, E, Index, T);
  // The client sees the error ActionName has set, not this number; if the object had gone, that is
  // UnknownObject and not InvalidArgs.
  if (!Name) return -EINVAL;
  return sd_bus_reply_method_return(M, "s", Name->c_str());
}

int GetActionEmpty(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t Index = 0;
  std::optional<TTarget> T;
  // The name is thrown away, but asking for it checks the index, so a wrong one fails here as it
  // does in GetActionName.
  if (!ActionName(M, U, E, Index, T)) return -EINVAL;
  return sd_bus_reply_method_return(M, "s", "");
}

int GetActions(sd_bus_message* M, void* U, sd_bus_error* E) {
  const std::optional<TTarget> T = TargetOf(M, U, E);
  if (!T) return -ENOENT;
  return ReplyWith(M, [&](sd_bus_message* Reply) {
    int R = sd_bus_message_open_container(Reply, 'a', "(sss)");
    for (const std::string& A : T->Object->AccessibleActions())
      if (R >= 0) R = sd_bus_message_append(Reply, "(sss)", A.c_str(), "", "");
    if (R >= 0) R = sd_bus_message_close_container(Reply);
    return R;
  });
}

// Answered at once; the action runs when the loop delivers it (WidgetSet.h).
int DoAction(sd_bus_message* M, void* U, sd_bus_error* E) {
  std::int32_t Index = 0;
  std::optional<TTarget> T;
  if (!ActionName(M, U, E, Index, T)) return -EINVAL;
  // False when Request has no room, and then nothing will run. The index has already been checked
  // against the object's present list of actions.
  const bool Taken =
      BridgeOf(U).Request(*T->Window, TWindowEvent::TKind::AccessibleAction, T->Object->AccessibleId(), Index);
  return sd_bus_reply_method_return(M, "b", int(Taken));
}

sd_bus_vtable ActionVtable[] = {
    SKY_SD_BUS_VTABLE_START,
    SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, 0),
    SD_BUS_METHOD("GetDescription", "i", "s", GetActionEmpty, 0),
    SD_BUS_METHOD("GetName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", GetActionEmpty, 0),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, 0),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, 0),
    SD_BUS_VTABLE_END,
};

// ---- org.a11y.atspi.Application

int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* Reply, void*, sd_bus_error*) {
  return sd_bus_message_append(Reply, "s", "sky");
}
int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* Reply, void*, sd_bus_error*) {
  return sd_bus_message_append(Reply, "s", "1.0");
}
int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* Reply, void*, sd_bus_error*) {
  return sd_bus_message_append(Reply, "s", "2.1");
}
int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* Reply, void* U, sd_bus_error*) {
  return sd_bus_message_append(Reply, "i", BridgeOf(U).ApplicationId);
}
int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* Value, void* U, sd_bus_error*) {
  // Reads straight into the bridge's field, the same one GetId answers from, so the number the
  // registry assigns is what clients read back.
  return sd_bus_message_read(Value, "i", &BridgeOf(U).ApplicationId);
}
int GetLocale(sd_bus_message* M, void*, sd_bus_error*) {
  std::uint32_t Category = 0;
  // The category does not influence the answer; it is read only so that a failure to read it is
  // reported.
  if (const int R = sd_bus_message_read(M, "u", &Category); R < 0) return R;
  return sd_bus_reply_method_return(M, "s", "");
}
int GetBusAddress(sd_bus_message* M, void*, sd_bus_error*) { return sd_bus_reply_method_return(M, "s", ""); }

// The three properties marked constant are fixed strings, which clients may keep after one read.
// Id must not be marked so, because the registry writes it.
sd_bus_vtable ApplicationVtable[] = {
    SKY_SD_BUS_VTABLE_START,
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, 0),
    SD_BUS_METHOD("GetApplicationBusAddress", "", "s", GetBusAddress, 0),
    SD_BUS_VTABLE_END,
};

// ---- org.a11y.atspi.Cache: every window's objects, each with what a client
// would otherwise ask for one call at a time.

int AppendCacheItem(sd_bus_message* Reply, TAtspiBridge& B, const TTarget& T) {
  // Calls itself for the children, so a parent comes before its descendants in the array. For a
  // window with two buttons that makes three items, the window's first with a child count of 2,
  // then the buttons with the indexes 0 and 1.
  const std::string Path = B.PathOf(T.Object);
  // The appends below must follow this signature field by field: the object, the application, the
  // parent, index and child count, interfaces, name, role, description, states. Changing one means
  // changing the signature here, in GetItems and in CacheVtable.
  int R = sd_bus_message_open_container(Reply, 'r', "(so)(so)(so)iiassusau");
  if (R >= 0) R = AppendReference(Reply, B, Path);
  if (R >= 0) R = AppendReference(Reply, B, AtspiRootPath);
  if (R >= 0) R = AppendParent(Reply, B, T);
  if (R >= 0) R = sd_bus_message_append(Reply, "ii", IndexInParent(B, T), std::int32_t(ChildCount(B, T)));
  if (R >= 0) R = sd_bus_message_open_container(Reply, 'a', "s");
  for (const char* I : InterfacesOf(T))
    if (R >= 0) R = sd_bus_message_append(Reply, "s", I);
  if (R >= 0) R = sd_bus_message_close_container(Reply);
  const std::string Name = T.Object ? T.Object->AccessibleName() : B.ApplicationName();
  const std::string Description = T.Object ? T.Object->AccessibleDescription() : std::string();
  if (R >= 0) R = sd_bus_message_append(Reply, "sus", Name.c_str(), RoleOf(T), Description.c_str());
  if (R >= 0) R = AppendStates(Reply, T);
  // The struct is closed before the children are appended: the items are neighbours in one flat
  // array and not nested in their parent's. The parent references carry the tree's shape.
  if (R >= 0) R = sd_bus_message_close_container(Reply);
  for (std::size_t I = 0, N = ChildCount(B, T); R >= 0 && I < N; ++I)
    if (const std::optional<TTarget> Child = ChildOf(B, T, I)) R = AppendCacheItem(Reply, B, *Child);
  return R;
}

int GetItems(sd_bus_message* M, void* U, sd_bus_error*) {
  // The cache sits at one fixed path and is registered without a find callback, so there is no
  // target to resolve and the userdata is the bridge as registered.
  TAtspiBridge& B = BridgeOf(U);
  return ReplyWith(M, [&](sd_bus_message* Reply) {
    int R = sd_bus_message_open_container(Reply, 'a', "((so)(so)(so)iiassusau)");
    // An empty target stands for the application, so ChildOf yields the windows' roots. The
    // application gets no item of its own; the items refer to it by path.
    for (std::size_t I = 0; R >= 0 && I < B.Windows().size(); ++I)
      if (const std::optional<TTarget> W = ChildOf(B, TTarget{}, I)) R = AppendCacheItem(Reply, B, *W);
    if (R >= 0) R = sd_bus_message_close_container(Reply);
    return R;
  });
}

sd_bus_vtable CacheVtable[] = {
    SKY_SD_BUS_VTABLE_START,
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, 0),
    SD_BUS_SIGNAL("AddAccessible", "((so)(so)(so)iiassusau)", 0),
    SD_BUS_SIGNAL("RemoveAccessible", "(so)", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

int AddAtspiObjects(sd_bus* Bus, TAtspiBridge& Bridge) {
  // Must come before the registrations below, since sd-bus examines a table when it is added.
  for (sd_bus_vtable* Table : {AccessibleVtable, ComponentVtable, ActionVtable, ApplicationVtable, CacheVtable})
    SetVtableFormat(Table);
  // A fallback table answers for all paths under the prefix, so objects can come and go without
  // being registered one by one; the find callback decides at each call. The null slot ties the
  // registration to the bus's lifetime, so Bridge must live as long as the bus can still dispatch
  // calls.
  int R = sd_bus_add_fallback_vtable(Bus, nullptr, AtspiObjectPrefix, "org.a11y.atspi.Accessible", AccessibleVtable,
                                     FindAccessible, &Bridge);
  if (R >= 0)
    R = sd_bus_add_fallback_vtable(Bus, nullptr, AtspiObjectPrefix, "org.a11y.atspi.Component", ComponentVtable,
                                   FindComponent, &Bridge);
  if (R >= 0)
    R = sd_bus_add_fallback_vtable(Bus, nullptr, AtspiObjectPrefix, "org.a11y.atspi.Action", ActionVtable, FindAction,
                                   &Bridge);
  if (R >= 0)
    R = sd_bus_add_fallback_vtable(Bus, nullptr, AtspiObjectPrefix, "org.a11y.atspi.Application", ApplicationVtable,
                                   FindApplication, &Bridge);
  if (R >= 0) R = sd_bus_add_object_vtable(Bus, nullptr, AtspiCachePath, "org.a11y.atspi.Cache", CacheVtable, &Bridge);
  // Negative when a registration failed. Those after it were skipped, but those before it stay on
  // the bus until the bus itself is released.
  return R;
}
