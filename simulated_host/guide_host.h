// The route guide's host, written out once from the host's tables for both builds: its
// signature, patch sites, variables, and a double of every host routine it calls. The
// addresses are independent of the plug-in, so that a wrong address in the plug-in shows up
// as a call that never arrives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "simulated_host/host_fake.h"
#include "simulated_host/host_memory.h"

namespace sim::gps {

// Doubles receive these through pointers, so tests read x and then y as the plug-in laid them out.
struct Point2 {
    float x, y;
};
struct Point3 {
    float x, y, z;
};
struct Colour {
    uint8_t r, g, b, a;
    // The defaulted comparison lets tests compare colours passed to QuadSetup or TextColour with
    // EXPECT_EQ.
    bool operator==(const Colour&) const = default;
};

template <bool Build11>
constexpr uint32_t Pick(uint32_t build10, uint32_t build11) {
    // Constexpr, so the result can be a template argument of a double; Pick<true>(0x4A42D6,
    // 0x4A43C6) gives 0x4A43C6.
    return Build11 ? build11 : build10;
}

// Every member is static, so each build is a separate type. A double whose address and signature
// match in both builds, such as RouteSearch at 0x42B040, is one instantiation whose calls and
// answer both builds share.
template <bool Build11>
struct GuideHost {
    // BuildName uses this to name typed tests.
    static constexpr const char* name = Build11 ? "Build11" : "Build10";
    // The same address in both builds; only the bytes written there differ.
    static constexpr uint32_t SignatureAddress = 0x60F428;
    static constexpr std::array<uint8_t, 4> signature =
        Build11 ? std::array<uint8_t, 4>{0x49, 0x50, 0x53, 0x49}    // "IPSI"
                : std::array<uint8_t, 4>{0x52, 0x6F, 0x63, 0x6B};  // "Rock"

    // Patch sites
    static constexpr uint32_t RadarDrawSite = Pick<Build11>(0x4A42D6, 0x4A43C6);
    static constexpr uint32_t RadarFrameSite = Pick<Build11>(0x4A6C8D, 0x4A6D7D);
    static constexpr uint32_t ResetSite = Pick<Build11>(0x48C4F6, 0x48C5F6);
    static constexpr uint32_t NopSite = Pick<Build11>(0x4A6B50, 0x4A6C40);

    // Host objects and variables
    static constexpr uint32_t RouteGraph = Pick<Build11>(0x8F6754, 0x8F690C);
    static constexpr uint32_t DepthOffset = Pick<Build11>(0x5FF2B4, 0x5FF09C);
    // No Pick is used here: VertexArray2D, DrawContextPointer and BlipTable share one address
    // across builds.
    static constexpr uint32_t VertexArray2D = 0x6E9168;
    static constexpr uint32_t ScreenExtentW = Pick<Build11>(0x8F436C, 0x8F4420);
    static constexpr uint32_t ScreenExtentH = Pick<Build11>(0x8F4370, 0x8F4424);
    static constexpr uint32_t ObjectPool1 = Pick<Build11>(0x9430DC, 0x943294);
    static constexpr uint32_t ObjectPool2 = Pick<Build11>(0x8F2C60, 0x8F2D14);
    static constexpr uint32_t ObjectPool3 = Pick<Build11>(0x880E28, 0x880DD8);
    static constexpr uint32_t DrawContextPointer = 0x661228;
    static constexpr uint32_t RouteWidthDivisor = Pick<Build11>(0x8E281C, 0x8E27CC);
    static constexpr uint32_t BlipTable = 0x6ED5E0;
    static constexpr uint32_t AreaNumber = Pick<Build11>(0x941514, 0x9416CC);
    static constexpr uint32_t SoundObject = Pick<Build11>(0x95CDBE, 0x95CF76);
    static constexpr uint32_t TimeMs = Pick<Build11>(0x885B48, 0x885AF8);

    // Host routines
    using GetPlayerVehicle = PlainFake<Pick<Build11>(0x4A10C0, 0x4A11B0), uint32_t()>;
    using RouteSearch =
        MethodFake<0x42B040, void(uint32_t graph, int32_t, float, float, float, int32_t, float,
                                  float, float, uint32_t* nodes, int16_t* nodeCount, int32_t,
                                  uint32_t vehicle, int32_t, float, int32_t)>;
    using WorldToRadar =
        PlainFake<Pick<Build11>(0x4A50D0, 0x4A51C0), void(Point2* radar, const Point3* world)>;
    using RadarToScreen =
        PlainFake<Pick<Build11>(0x4A5040, 0x4A5130), void(Point2* screen, const Point2* radar)>;
    using QuadDepthQuery = PlainFake<Pick<Build11>(0x5A43A0, 0x5A4660), float()>;
    using DrawStateSet = PlainFake<Pick<Build11>(0x5A43C0, 0x5A4680), void(int32_t, int32_t)>;
    using SecondaryStateSet =
        PlainFake<Pick<Build11>(0x5B3CF0, 0x5B3FB0), void(int32_t, int32_t)>;
    using QuadSetup =
        PlainFake<Pick<Build11>(0x51F070, 0x51F2A0),
                  void(float, float, float, float, float, float, float, float, const Colour*,
                       const Colour*, const Colour*, const Colour*)>;
    using SubmitVertices2D =
        PlainFake<Pick<Build11>(0x5A4430, 0x5A46F0), void(int32_t, uint32_t, int32_t)>;
    using BlipColourQuery =
        PlainFake<Pick<Build11>(0x4A5BB0, 0x4A5CA0), uint32_t(uint32_t, uint32_t)>;
    using DrawRadarMarker =
        PlainFake<Pick<Build11>(0x4A5870, 0x4A5960),
                  void(float, float, int32_t, int32_t, int32_t, int32_t, int32_t)>;
    using HandleToObject1 = MethodFake<0x43EAF0, uint32_t(uint32_t pool, int32_t handle)>;
    using HandleToObject2 = MethodFake<0x43EB30, uint32_t(uint32_t pool, int32_t handle)>;
    using HandleToObject3 = MethodFake<0x43EAB0, uint32_t(uint32_t pool, int32_t handle)>;
    using RadarDrawStep = MethodFake<Pick<Build11>(0x4A6C20, 0x4A6D10), void(uint32_t)>;
    using RadarFrameStep = MethodFake<Pick<Build11>(0x4A69C0, 0x4A6AB0), void(uint32_t)>;
    using ResetStep = MethodFake<Pick<Build11>(0x4A3EF0, 0x4A3FE0), uint32_t(uint32_t)>;
    using PlaySound =
        MethodFake<Pick<Build11>(0x57CC20, 0x57CF70), void(uint32_t, int32_t, int32_t)>;
    using TextFromAscii =
        PlainFake<Pick<Build11>(0x5009C0, 0x500AA0), void(const char*, uint16_t*)>;
    using TextPrint =
        PlainFake<Pick<Build11>(0x500F50, 0x501030), void(float, float, const uint16_t*)>;
    using TextOptionA = PlainFake<Pick<Build11>(0x501DB0, 0x501E90), void(int32_t)>;
    using TextScale = PlainFake<Pick<Build11>(0x501B80, 0x501C60), void(float, float)>;
    using TextColour = PlainFake<Pick<Build11>(0x501BD0, 0x501CB0), void(const Colour*)>;
    using TextOptionB = PlainFake<Pick<Build11>(0x501C60, 0x501D40), void()>;
    using TextOptionC = PlainFake<Pick<Build11>(0x501E70, 0x501F50), void(int32_t)>;
    using TextOptionD = PlainFake<Pick<Build11>(0x501DA0, 0x501E80), void()>;

    // Both PlaceAllDoubles and ClearCalls go through this one list. A double left out is never
    // placed, and a call to its address hits HostCodeFill and fails the test with that address.
    template <class Visit>
    static void ForEachDouble(Visit visit) {
        // The lambda's template call operator has no parameters to deduce from, so the types must
        // be named explicitly with .template operator()<...>.
        visit.template operator()<GetPlayerVehicle, RouteSearch, WorldToRadar, RadarToScreen,
                                  QuadDepthQuery, DrawStateSet, SecondaryStateSet, QuadSetup,
                                  SubmitVertices2D, BlipColourQuery, DrawRadarMarker,
                                  HandleToObject1, HandleToObject2, HandleToObject3,
                                  RadarDrawStep, RadarFrameStep, ResetStep, PlaySound,
                                  TextFromAscii, TextPrint, TextOptionA, TextScale, TextColour,
                                  TextOptionB, TextOptionC, TextOptionD>();
    }
    // Writes the build's signature where the route guide reads it.
    static void PoseAsBuild() {
        // 0x60F428 lies above HostCodeEnd, so after a reset it holds zeroes until these four bytes
        // are written.
        PokeBytes(SignatureAddress, {signature[0], signature[1], signature[2], signature[3]});
    }

    // Places every double (answers cleared).
    static void PlaceAllDoubles() {
        // Each Place clears that double's calls and answer, so answers a test has set must come
        // after this call.
        ForEachDouble([]<class... Fakes>() { PlaceAll<Fakes...>(); });
    }
    // Forgets every recorded call, answers kept.
    static void ClearCalls() {
        // The comma fold clears each double's calls and leaves answers intact; the shared call log
        // needs its own clear below.
        ForEachDouble([]<class... Fakes>() { (Fakes::calls.clear(), ...); });
        CallLog().clear();
    }
};

using Build10 = GuideHost<false>;
using Build11 = GuideHost<true>;
using Builds = testing::Types<Build10, Build11>;

// A name generator for typed suites: the int, the type's index, is ignored, and tests are named
// Build10 or Build11 instead of 0 or 1.
struct BuildName {
    template <class Host>
    static std::string GetName(int) {
        return Host::name;
    }
};

}  // namespace sim::gps
