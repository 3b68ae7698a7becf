// A shared library that defines nothing: it stands in for a system library
// without the functions the program needs.
