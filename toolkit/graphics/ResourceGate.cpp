// The process-wide gate for scarce platform resources; none installed grants everything.
#include "ResourceGate.h"

static TResourceGate* CurrentGate = nullptr;

TResourceGate* SetResourceGate(TResourceGate* Gate) {
  TResourceGate* Previous = CurrentGate;
  CurrentGate = Gate;
  return Previous;
}

bool GrantResource(TPlatformResource Resource) {
  return CurrentGate == nullptr || CurrentGate->Grant(Resource);
}
