#pragma once
// What this machine charges a process that wakes every 30 ms, measured on
// stand-ins for the program's tick: a bare timer wake; the wake with a cold
// copy of the band (597 x 60 pixels between two buffers of the program's
// strides); and with, in addition, one 40-byte write to a peer process that
// sleeps in read (what sending a present to the X server costs the sender).

struct TWakeFloor {
  bool Valid = false;
  double WakeUs = 0, CopyUs = 0, WriteUs = 0;  // per tick, each on top of the one before
  double PeerUs = 0;                           // the peer's own cost per message read
  double TotalS() const { return (WakeUs + CopyUs + WriteUs) * 1e-3; }  // per 1000 ticks
};

TWakeFloor MeasureWakeFloor(int Ticks);
