#pragma once
// Text that comes from outside the program (a server's reason for refusing a
// connection, the display's name) made safe to print on a terminal.

#include <string>
#include <string_view>

// Text with every control character (C0, DEL and the C1 range), every byte
// that is not part of valid UTF-8 and the backslash written as an escape:
// \xHH for a byte (ESC is \x1b, a UTF-8 encoded U+009B is \xc2\x9b), \\ for a
// backslash. Printable UTF-8 passes unchanged.
std::string PrintableText(std::string_view Text);

// A server's reason as one printable line: its lines joined with "; ",
// empty lines, trailing white space and the padding of NULs at its end dropped.
std::string PrintableReason(std::string_view Reason);
