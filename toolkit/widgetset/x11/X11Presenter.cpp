/*
 * Keeps plain pointers to the windows' images, so each must be removed before it goes. Settle goes
 * from cheap evidence to costly: the last serial processed, then the fence, then a round trip.
 */
#include "X11Presenter.h"

#include <algorithm>

#include "X11PresentFence.h"
#include "X11WindowImage.h"

TX11Presenter::TX11Presenter(std::shared_ptr<TX11Context> Context) : Ctx(std::move(Context)), C(*Ctx) {}

TX11Presenter::~TX11Presenter() = default;

void TX11Presenter::Add(TX11WindowImage& Image) { Images.push_back(&Image); }

void TX11Presenter::Remove(TX11WindowImage& Image) { std::erase(Images, &Image); }

bool TX11Presenter::AnyInFlight() const {
  return std::any_of(Images.begin(), Images.end(), [](const TX11WindowImage* I) { return I->InFlight(); });
}

void TX11Presenter::Settle() {
  if (!AnyInFlight()) return;
  // A reply or event to a later request says the images before it are read.
  for (TX11WindowImage* I : Images) I->Completed(LastKnownRequestProcessed(C.Dpy));
  if (!AnyInFlight()) return;
  if (!PresentFence || !PresentFence->Passed()) C.RoundTrip();
  for (TX11WindowImage* I : Images) I->Settled();
}

TX11PresentFence* TX11Presenter::Fence() {
  if (!FenceTried) {
    // Set before the attempt, so a fence that could not be made is not tried again at each call.
    FenceTried = true;
    PresentFence = TX11PresentFence::Create(C);
  }
  return PresentFence.get();
}
