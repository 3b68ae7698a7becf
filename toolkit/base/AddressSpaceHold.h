#pragma once
// Holds a stretch of the process's address space, reserved but never usable
// and so never resident, for as long as it lives: work done meanwhile can only
// succeed if that much address space would still be left afterwards.

#include <cstddef>

class TAddressSpaceHold {
 public:
  explicit TAddressSpaceHold(std::size_t Bytes);
  ~TAddressSpaceHold();
  TAddressSpaceHold(const TAddressSpaceHold&) = delete;
  TAddressSpaceHold& operator=(const TAddressSpaceHold&) = delete;

  // False when the address space could not be reserved.
  bool Held() const { return Address != nullptr; }

 private:
  void* Address = nullptr;
  std::size_t Size = 0;
};
