#pragma once
// Start-up of the real program: from the fork that starts it to the moment
// the X server reports its main window mapped.

#include <string>
#include <vector>

struct TStartupRun {
  double MappedMs = 0;  // fork to MapNotify of the window with the program's _NET_WM_PID
  int ExitStatus = -1;  // after WM_DELETE_WINDOW
};

// Starts Program on Display (where no window manager runs) Runs times, each
// time closing it again; runs that failed are left out.
std::vector<TStartupRun> MeasureStartup(const std::string& Program, const std::string& Display,
                                        const std::vector<std::pair<std::string, std::string>>& Env,
                                        int Runs, std::string& Error);
