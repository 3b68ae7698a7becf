#pragma once
// The tally of writes to one store of pixels (a window's framebuffer, a
// bitmap's memory), shared by every canvas target drawing on it. It lets a
// plain copy repeated between the same two places copy only what has been
// written to its destination since the last time: the rest still equals the
// source, if nothing has touched the source meanwhile.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "GraphicsTypes.h"
#include "PixelSurface.h"

class TPixelWrites;

// A plain copy onto a store: Dest there (store coordinates) was made equal to
// Source on From (its store coordinates, the same size) when From's stamp was
// FromStamp. The addresses and strides of both areas are part of it, so that a
// store that moved in memory never matches an old copy.
struct TCopyMemo {
  const TPixelWrites* From = nullptr;
  std::uint64_t FromStamp = 0;
  TRect Dest, Source;
  const TPixel* DestBits = nullptr;
  const TPixel* SourceBits = nullptr;
  std::ptrdiff_t DestStride = 0, SourceStride = 0;
  friend bool operator==(const TCopyMemo&, const TCopyMemo&) = default;
};

class TPixelWrites {
 public:
  // The store's surface was asked for, so it may be written: a copy from it
  // remembered before no longer holds.
  void Touched() { ++Count; }
  // Area (store coordinates) may have changed.
  void Written(const TRect& Area) {
    ++Count;
    Dirty = UnionRect(Dirty, Area);
  }
  // Every pixel may have changed, or the memory moved (a resize, a new window).
  void Replaced() {
    ++Count;
    Memo.reset();
  }
  // Changes whenever the store may have been written.
  std::uint64_t Stamp() const { return Count; }

  // Copy has just been made onto this store: from now on only the pixels
  // written since may differ from its source.
  void Remember(const TCopyMemo& Copy) {
    Memo = Copy;
    Dirty = {};
  }
  // When Copy is the one remembered and its source has not been touched since:
  // the box (store coordinates) holding every pixel written here since, empty
  // if none. Otherwise nothing is known.
  std::optional<TRect> WrittenSince(const TCopyMemo& Copy) const {
    if (!Memo || !(*Memo == Copy)) return std::nullopt;
    return Dirty;
  }

 private:
  std::uint64_t Count = 0;
  TRect Dirty;
  std::optional<TCopyMemo> Memo;
};
