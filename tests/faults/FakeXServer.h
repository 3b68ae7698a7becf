#pragma once
// A stand-in X server for one test, listening on an unused display number (on
// the abstract unix socket Xlib tries first). Its clients hear nothing, are
// refused with a given reason, or are relayed to a real server that can be
// made to fall silent at a chosen moment or to describe its screen otherwise.
// It serves from a thread of its own until the object goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct TFakeXScript {
  enum class TMode {
    Silent,  // accepts, reads and never answers
    Refuse,  // answers the connection setup with a refusal
    Relay,   // passes both ways to the server on RealDisplay
  };
  enum class TStop {
    Never,
    AfterSetup,  // the server's setup reply reaches the client, then nothing
    AtFirstMap,  // nothing from the client's first MapWindow request on
    AtFirstSync,  // nothing from the client's first GetInputFocus request (an XSync's) on
    CloseAfterSetup,  // the server's setup reply reaches the client, then the connection closes
    CloseAtFirstMap,  // the connection closes at the client's first MapWindow request
  };
  TMode Mode = TMode::Silent;
  std::uint8_t RefusalStatus = 0;  // 0 Failed, 2 Authenticate
  std::string Reason;
  std::string RealDisplay;  // ":N"
  TStop Stop = TStop::Never;
  // Changes the class (StaticGray 0 ... DirectColor 5) the setup reply gives
  // each visual of the given depth.
  std::function<void(int Depth, std::uint8_t& Class)> Visuals;
};

class TFakeXServer {
 public:
  explicit TFakeXServer(TFakeXScript Script);
  ~TFakeXServer();
  TFakeXServer(const TFakeXServer&) = delete;
  TFakeXServer& operator=(const TFakeXServer&) = delete;

  // ":N", or empty when no display number could be had.
  const std::string& Display() const { return Name; }
  // Clients accepted so far.
  int Accepted() const { return AcceptCount; }

 private:
  void Serve();

  TFakeXScript Script;
  std::string Name;
  int Listener = -1;
  int Wake[2] = {-1, -1};
  std::atomic<int> AcceptCount{0};
  std::thread Server;
};
