// Planned refusals of platform resources, by request number per kind.
#include "HeadlessFaultGate.h"

#include <stdexcept>

// Decides whether a resource request is granted, with a separate count and plan for each kind.
// Grant numbers requests from 1 and refuses one if its kind is refused altogether or RefuseNth
// planned its number, which is then erased.
bool THeadlessFaultGate::Grant(TPlatformResource Resource) {
  TKindState& K = Kinds[Resource];
  const std::int64_t Number = ++K.Requests;
  const bool Refuse = K.RefuseEvery || K.Refused.erase(Number) > 0;
  if (Refuse) ++K.Refusals;
  return !Refuse;
}

void THeadlessFaultGate::RefuseNth(TPlatformResource Resource, std::int64_t N) {
  if (N < 1) throw std::invalid_argument("THeadlessFaultGate::RefuseNth: N counts from 1");
  TKindState& K = Kinds[Resource];
  // Stored as an absolute number: after 5 requests, N = 2 plans request 7.
  K.Refused.insert(K.Requests + N);
}

void THeadlessFaultGate::RefuseAll(TPlatformResource Resource) { Kinds[Resource].RefuseEvery = true; }

void THeadlessFaultGate::GrantAll(TPlatformResource Resource) {
  // The counts stay, so numbering continues where it was.
  TKindState& K = Kinds[Resource];
  K.RefuseEvery = false;
  K.Refused.clear();
}

std::int64_t THeadlessFaultGate::Requests(TPlatformResource Resource) const {
  const auto It = Kinds.find(Resource);
  return It == Kinds.end() ? 0 : It->second.Requests;
}

std::int64_t THeadlessFaultGate::Refusals(TPlatformResource Resource) const {
  const auto It = Kinds.find(Resource);
  return It == Kinds.end() ? 0 : It->second.Refusals;
}
