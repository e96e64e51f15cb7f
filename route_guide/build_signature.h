// How the route guide tells builds 1.0 and 1.1 of the game apart: four bytes of data that
// differ between them. Free of Windows: the settings inspector reads them from gta3.exe on
// disk.
#pragma once

#include <cstdint>

// Where the build's signature lies; the same in both builds.
constexpr uint32_t HostSignatureAddress = 0x60F428;
// The signature read as one little-endian dword: "Rock" and "IPSI" in memory order.
constexpr uint32_t HostSignatureBuild10 = 0x6B636F52;
constexpr uint32_t HostSignatureBuild11 = 0x49535049;
