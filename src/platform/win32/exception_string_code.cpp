// The standard exceptions with a message (std::runtime_error, std::logic_error and the others)
// keep it in the library's older, reference-counted string, whichever string the program
// uses. Like the program's own strings (string_code.cpp), that string's members come as one
// archive member with every member and its unwind tables, and with them the random-number
// device that member also holds (some 30 KB in the 32-bit exe). Compiled here, for that older
// string, they go through the exe's whole-program link: only the members the exceptions call
// are kept. The file must choose the older string before anything includes the library.
#define _GLIBCXX_USE_CXX11_ABI 0
#include <string>

template class std::basic_string<char>;
