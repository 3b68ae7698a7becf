#pragma once
// The headless widget set's way of refusing the platform's resources: it
// refuses chosen requests of a resource kind and counts every request per kind.

#include <cstdint>
#include <map>
#include <set>

enum class TPlatformResource {
  WindowContext,  // a drawing context over a control's part of a window
  BitmapContext,  // a drawing context for an off-screen image
  SystemTimer,    // an armed system timer
};

class THeadlessFaultGate final {
 public:
  // Counts a request of Resource; false when it is to be refused.
  bool Grant(TPlatformResource Resource);

  // Refuses the N-th request of Resource counted from this call (1: the next one).
  void RefuseNth(TPlatformResource Resource, std::int64_t N);
  // Refuses every request of Resource until GrantAll.
  void RefuseAll(TPlatformResource Resource);
  // Forgets every refusal planned for Resource.
  void GrantAll(TPlatformResource Resource);

  // Requests and refusals of Resource since this gate was made.
  std::int64_t Requests(TPlatformResource Resource) const;
  std::int64_t Refusals(TPlatformResource Resource) const;

 private:
  struct TKindState {
    std::int64_t Requests = 0;
    std::int64_t Refusals = 0;
    bool RefuseEvery = false;
    std::set<std::int64_t> Refused;  // request numbers to refuse
  };
  std::map<TPlatformResource, TKindState> Kinds;  // a kind's entry is made at its first use
};
