#pragma once
// Knows, without asking, when the server has read the images presented from
// shared memory. The server carries out a connection's requests in order, so
// once it has carried out a request sent after an image it has read the image.
// After each image the fence has the server draw one pixel of a tiny pixmap
// that lives in memory shared with us, each time in the next of four values;
// when the pixel shows the latest, every image sent before it has been read.
// No reply and no event: the server writes nothing to the connection, and the
// program neither wakes for it nor waits unless the server is behind.

#include <X11/Xlib.h>

#include <memory>

#include "X11Context.h"
#include "X11SharedMemory.h"

class TX11PresentFence {
 public:
  // None when the server shares no pixmaps or no writable memory with us.
  static std::unique_ptr<TX11PresentFence> Create(TX11Context& C);
  ~TX11PresentFence();
  TX11PresentFence(const TX11PresentFence&) = delete;
  TX11PresentFence& operator=(const TX11PresentFence&) = delete;

  // Follows the requests sent so far with the one that marks them done.
  void Mark();
  // The server has carried out every request sent before the last Mark.
  bool Passed();

 private:
  static constexpr int Count = 4;  // values the pixel takes in turn
  explicit TX11PresentFence(TX11Context& C) : C(C) {}
  int Shown() const;

  TX11Context& C;
  TX11SharedMemory Memory;
  Pixmap Pixel = 0;
  GC Values[Count] = {};  // each draws the pixel in value K: K in every byte
  int Last = 0;           // the value the last Mark drew
  int Unconfirmed = 0;    // Marks since the pixel last showed the latest
};
