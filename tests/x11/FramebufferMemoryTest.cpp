// A framebuffer whose pixels must be converted for the server (a 16-bit
// screen) holds the server's image in shared memory and our pixels beside it:
// refused the memory for our pixels, it lets go of the image and its shared
// memory before it reports the failure.
#include "X11Fixture.h"

#include <fstream>
#include <new>
#include <string>

#include "tests/support/AllocationCounter.h"

namespace {

// The bytes of memory files this process maps, from /proc/self/maps.
long MemoryFileBytes() {
  std::ifstream In("/proc/self/maps");
  long Bytes = 0;
  for (std::string Line; std::getline(In, Line);) {
    unsigned long From = 0, To = 0;
    if (Line.find("/memfd:") != std::string::npos && std::sscanf(Line.c_str(), "%lx-%lx", &From, &To) == 2)
      Bytes += long(To - From);
  }
  return Bytes;
}

class TFramebufferMemoryTest : public TX11Test {
 protected:
  std::string Geometry() const override { return "640x480x16"; }
};

// Each allocation of the window's making fails in turn, the converted pixels'
// among them.
TEST_F(TFramebufferMemoryTest, RefusedMemoryForTheConvertedPixelsLeavesNoSharedMemoryMapped) {
  Open(Params(0, 0, 400, 300));  // the transport settled: what one window holds besides its own
  Windows.clear();
  const long Before = MemoryFileBytes();
  int Refused = 0;
  for (std::size_t N = 1; N < 100; ++N) {
    SCOPED_TRACE("allocation " + std::to_string(N) + " refused");
    const std::size_t Start = AllocationCount();
    FailAllocation(N);
    bool Made = false;
    try {
      std::unique_ptr<TNativeWindow> W = Set->NewWindow(Params(0, 0, 400, 300), Sink);
      Made = true;
    } catch (const std::bad_alloc&) {
      ++Refused;
    }
    FailAllocation(0);
    EXPECT_EQ(MemoryFileBytes(), Before);
    if (Made && AllocationCount() - Start < N) break;  // the refusal came after the window was made
  }
  EXPECT_GT(Refused, 0);
}

}  // namespace
