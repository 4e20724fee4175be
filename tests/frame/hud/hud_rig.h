#pragma once
// The HUD tests' scenes (fixtures/hud_scene.h) and their picture comparison: pixel for pixel, with
// PNGs of both pictures and of their difference written when they differ.

#include <gtest/gtest.h>

#include <string>

#include "fixtures/hud_scene.h"
#include "fixtures/picture_difference.h"

namespace morvath::testing {

using HudRig = fixtures::HudScene;
using LoadedHudRig = fixtures::LoadedHudScene;

// The name of the running test, for picture files.
inline std::string pictureName(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return prefix + "-" + info->test_suite_name() + "-" + info->name();
}

inline void expectSamePicture(const Canvas& actual, const Canvas& expected, const std::string& name) {
    EXPECT_EQ(fixtures::comparePictures(actual.view(), expected.view(), pictureName(name)), "");
}

}  // namespace morvath::testing
