/*
 * Works out a face's flat colour in two steps: a FaceLight gathers what the channels share, then
 * channel() is asked for red, green and blue in turn. Overrides are tried in a fixed order, night
 * vision first, then the unshaded texture set, and both return before depth or lamp count. What is
 * left is dimmed by the depth factor and then raised by the lamp. A record byte beyond the image
 * reads as zero and goes to the fault collector, which is shared between threads and so locks.
 */
#include "render/geometry/face_lighting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "original/level/level_header.h"
#include "platform/diagnostics/session_log.h"
#include "world/lighting/light_record.h"

namespace morvath {

FaceLightFaults::FaceLightFaults() : report([](std::string_view text) { plat::logSessionError(text); }) {}

void FaceLightFaults::noteOutside(std::int32_t lightIndex) {
    std::lock_guard lock(mutex_);
    // The index is remembered even when no report is set. The callback below runs with the mutex
    // held, so it must not call back into this object.
    if (!reported_.insert(lightIndex).second || !report) return;
    report("Face light record outside mapped image: light " + std::to_string(lightIndex));
}

// Depth 1200 and nearer gives 1.0, 3600 gives 0.5, and from 14800 on the floor of 0.15 holds.
double depthFactor(double depth) { return std::clamp(2400.0 / (1200.0 + depth), 0.15, 1.0); }

int lampBoost(bool lampOn, double depth) {
    // The negated comparison also sends a NaN depth to 0, before the conversion to int.
    if (!lampOn || !(depth < 3584.0)) return 0;
    // Nearer than the eye the gain grows past 120; from 255 on every channel is full anyway, so it
    // stops there (and stays a number an int holds).
    return static_cast<int>(std::min(120.0 * (1.0 - depth / 3584.0), 255.0));
}

namespace {

constexpr int kNightVision[3] = {170, 235, 170};
constexpr std::int32_t kUnshadedTextureSet = 4;
constexpr std::int32_t kDepthOnlyTextureSet = 2;

// What the three channels share, worked out once per face.
struct FaceLight {
    const FaceLighting& lighting;
    double c;
    int lamp;
    LightColour levelColour;     // when the level's lights are on
    std::uint32_t record;        // the face's record in the image's light table
    bool levelLightsOn;
    bool recordInside;

    FaceLight(const FaceLighting& l, double depthFactor, int lampGain)
        : lighting(l), c(depthFactor), lamp(lampGain) {
        const original::LevelHeaderView header(l.image);
        // The image's table is indexed by extraWord, the animated lights below by lightRecord.
        // This address is not checked here; recordByte() tests each byte before reading it.
        record = header.lightTable() + LightRecord::kSize * static_cast<std::uint32_t>(l.face->extraWord);
        levelLightsOn = l.levelLights != nullptr && l.levelLights->active == 1;
        levelColour = levelLightsOn ? l.levelLights->faceColour(static_cast<std::uint32_t>(l.face->lightRecord))
                                    : LightColour{};
        recordInside = true;
    }

    std::uint8_t channel(int ch) {
        if (lighting.nightVision) return static_cast<std::uint8_t>(kNightVision[ch]);
        const DisplayFace& face = *lighting.face;
        if (face.textureSet == kUnshadedTextureSet) return 128;
        int v;
        if (face.textureSet == kDepthOnlyTextureSet && face.alternativeOrientation != 0) {
            v = static_cast<int>(c * 128.0);
        } else if (levelLightsOn) {
            const std::uint8_t colour[3] = {levelColour.r, levelColour.g, levelColour.b};
            // Colour 100 at factor 0.5 gives 62.5 + 4, truncated to 66.
            v = std::clamp(static_cast<int>(colour[ch] * 1.25 * c + 4.0), 4, 255);
        } else {
            // Byte 40 at factor 1.0 gives 162; byte 0 at 0.15 gives 22, lifted to 24.
            v = std::clamp(static_cast<int>((2.0 * recordByte(ch) + 70.0) * c + 12.0), 24, 210);
        }
        // The lamp is added after the clamps, so it can lift a face past 210.
        return static_cast<std::uint8_t>(std::min(v + lamp, 255));
    }

    std::uint8_t recordByte(int ch) {
        const std::uint32_t at = record + static_cast<std::uint32_t>(ch);
        if (lighting.image.fits(at, 1)) return lighting.image.read8(at);
        // The flag lets the first bad channel report and keeps the other two from taking the lock
        // again.
        if (recordInside && lighting.faults != nullptr) lighting.faults->noteOutside(lighting.face->extraWord);
        recordInside = false;
        return 0;
    }
};

}  // namespace

std::uint8_t lightingBankChannel(const FaceLighting& lighting, double c, int lamp, int channel) {
    return FaceLight(lighting, c, lamp).channel(channel);
}

std::uint32_t depthLightFactor(const FaceLighting& lighting, double depth) {
    // One object serves all three channels, so the level colour is fetched once and recordInside
    // carries over between them.
    FaceLight light(lighting, depthFactor(depth), lampBoost(lighting.lampOn, depth));
    return std::uint32_t{light.channel(0)} | std::uint32_t{light.channel(1)} << 8 |
           std::uint32_t{light.channel(2)} << 16;
}

}  // namespace morvath
