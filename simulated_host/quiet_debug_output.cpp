// GoogleTest hands the text of every failure to OutputDebugStringA as well, for a
// debugger's output window. Wine delivers that text by raising an exception, and where
// Wine's 32-bit side runs under qemu-i386 emulation, raising one can end the test program
// before the failure is counted. The test programs run without a debugger and print every
// failure themselves, so their calls land here instead of in Windows: this definition of
// the import slot is taken over the one of the kernel32 import library.
#include <windows.h>

namespace {

void WINAPI DiscardDebugOutput(LPCSTR) {}

}  // namespace

extern "C" {
extern void(WINAPI* const ImportedOutputDebugStringA)(LPCSTR) __asm__("__imp__OutputDebugStringA@4");
void(WINAPI* const ImportedOutputDebugStringA)(LPCSTR) = DiscardDebugOutput;
}
