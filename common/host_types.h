// What both plug-ins call the host's addresses and points.
#pragma once

#include <cstdint>

// An address inside the host executable's image.
using HostAddress = uint32_t;

// Three floats in host world units.
struct Vector3 {
    float x, y, z;
};
static_assert(sizeof(Vector3) == 12);
