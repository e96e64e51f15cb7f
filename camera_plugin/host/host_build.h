// Which build of the host executable is running, told by a four-byte signature in its
// start-up code. The camera plug-in knows build 1.0 only.
#pragma once

#include <cstdint>

#include "camera_plugin/host/build_signatures.h"

// -1 until the probe, then 0 (unrecognised) or 1 to 6 (see host_build.cpp).
extern int32_t HostBuildIndex;

// Probes the running executable for its build, once: at process attach, before anything
// uses a host address. (A caller that comes first probes it then.)
void ChooseHostBuild();

// The build-1.0 address of a host routine when build 1.0 is running, else 0.
uint32_t SelectHostAddress(uint32_t build10Address);

// True when the probe finds build 1.0.
bool IsHostBuild10();

// What the probe read at each row it tried, in order (for the start-up report).
struct BuildProbeReading {
    uint32_t address;
    int32_t index;         // the build index the row stands for
    const char* build;     // which executable that is
    bool tried;            // rows after a match are not read
    bool readable;
    uint32_t value;        // little-endian, when readable
};
extern BuildProbeReading BuildProbeReadings[BuildProbeRowCount];
