#pragma once
// Descriptors 0, 1 and 2 belong to standard input, output and error. A program
// started with one of them closed would hand it to the next file or socket it
// opens, and what it writes to stdout or stderr would land there.

// Opens the null device on each of descriptors 0, 1 and 2 that is closed.
void OpenStandardDescriptors();
