// A libdecor plugin whose start never ends, as one that waits on a compositor
// which never answers: it blocks as it is loaded, inside libdecor's start.
#include <unistd.h>

namespace {

[[gnu::constructor]] void NeverEnds() {
  for (;;) pause();
}

}  // namespace
