#pragma once
// The presents of one connection's windows: the images the server may still
// be reading, and the fence that tells, without asking, when it has read them.
// A window's image may be drawn again only once the presenter has settled it.

#include <memory>
#include <vector>

#include "X11Context.h"

class TX11PresentFence;
class TX11WindowImage;

class TX11Presenter {
 public:
  // Keeps the connection until the fence, which lives on it, has gone.
  explicit TX11Presenter(std::shared_ptr<TX11Context> Context);
  ~TX11Presenter();
  TX11Presenter(const TX11Presenter&) = delete;
  TX11Presenter& operator=(const TX11Presenter&) = delete;

  // An image takes part from when it is made until it goes.
  void Add(TX11WindowImage& Image);
  void Remove(TX11WindowImage& Image);

  // Waits until the server has read every shared-memory image sent so far, so
  // that the images may be written again; it waits only when no reply, event
  // or fence says so already.
  void Settle();
  // The fence that follows shared-memory images, made at the first; none
  // where the server cannot have one (images then ask for completion events).
  TX11PresentFence* Fence();
  bool HasFence() const { return PresentFence != nullptr; }

 private:
  bool AnyInFlight() const;

  std::shared_ptr<TX11Context> Ctx;
  TX11Context& C;
  std::vector<TX11WindowImage*> Images;
  std::unique_ptr<TX11PresentFence> PresentFence;
  bool FenceTried = false;
};
