#include <string>

// The string classes' code, compiled into the exe. The standard library ships the members of
// std::string and std::wstring ready-made, one archive member per class, and its headers keep
// a program from compiling them itself; the static link then takes in every member of both
// classes with its unwind tables (some 30 KB each in the 32-bit exe), where the program calls
// only a few dozen. Instantiated here, they go through the exe's whole-program link like the
// program's own code: the members that nothing calls are dropped, the small ones inlined. The
// library keeps these instantiations in discardable sections, so a member defined both here and
// there is linked once. Only the exe links this file; the test programs use the library's.
template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
