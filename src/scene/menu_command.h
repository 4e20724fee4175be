#pragma once
// What a menu key, click or pointer move asks the program to do: the front end's input yields a
// code, the menu commands carry it out (the co-op codes through the co-op runtime). 0 is nothing
// beyond playing the pending menu sound.

#include <cstdint>

namespace morvath {

using MenuCommand = std::uint32_t;

struct MenuCommandCode {
    enum : MenuCommand {
        None = 0,
        NewCampaign = 1,
        Resume = 2,
        LoadSlot = 3,  // 3..5: campaign slot 1..3
        SaveSlot = 6,  // 6..8
        ApplyDisplayMode = 9,
        CloseWindow = 10,
        SettingsChanged = 11,
        RetryMission = 12,
        SelectWeapon = 13,  // 13..17: weapon 0 pistol, 1 shotgun, 2 carbine, 3 autogun, 4 flamethrower
        NextMission = 18,
        CheckPassword = 19,
        CheatAction = 20,
        UseBattery = 21,
        CoopHost = 22,
        CoopJoin = 23,
        CoopStartSession = 24,
        CoopReady = 25,
        CoopLeave = 26,
        CoopCopyInvitation = 27,
        CoopPasteInvitation = 28,
        CoopContinue = 29,
        LeaveMode = 30,
        PlayClassicSurvival = 31,
        WatchReplay = 32,
        OpenScreenshots = 33,
        PlayDirovRavoder = 34,
        PlayExtermination = 35,
        ContinueExtermination = 36,
        SaveExterminationSlot = 37,  // 37..39: Marrowfen slot 1..3
        LoadExterminationSlot = 40,  // 40..42
    };
};

}  // namespace morvath
