#include "coop/codec/world_records.h"

#include <cstring>

namespace morvath::coop {

namespace {

// A member's place in its record, from the member pointer (no offsetof on a name needed).
template <typename T, typename M>
std::size_t offsetOf(const T& record, M T::*member) {
    return static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&(record.*member)) -
                                    reinterpret_cast<const std::uint8_t*>(&record));
}

// Writes the named members at their places over sizeof(T) zero bytes: whatever lies between
// them is written as 0.
template <typename T, typename... M>
void writeMembers(const T& record, std::uint8_t* out, M T::*... members) {
    std::memset(out, 0, sizeof(T));
    ((std::memcpy(out + offsetOf(record, members), &(record.*members), sizeof(M))), ...);
}

// Reads the named members from their places; the bytes between them are not looked at.
template <typename T, typename... M>
T readMembers(const std::uint8_t* in, M T::*... members) {
    T record{};
    ((std::memcpy(&(record.*members), in + offsetOf(record, members), sizeof(M))), ...);
    return record;
}

// Every member, in declaration order; a member added to a record must be added here.
#define MORVATH_PLAYER_STATE_MEMBERS                                                                             \
    &S::x, &S::y, &S::z, &S::angleA, &S::angleB, &S::angleC, &S::vx, &S::vy, &S::vz, &S::offsetX, &S::offsetZ, \
        &S::cellIndex, &S::moveFlags, &S::axisMoveFlags, &S::statusFlags, &S::impulseStrength, &S::impulseAngle,  \
        &S::floorGuardA, &S::floorGuardB, &S::floorGuardBExtra, &S::health, &S::zone, &S::reportMask,             \
        &S::reportValue, &S::matrix
#define MORVATH_LIFT_MEMBERS                                                                                      \
    &L::entry, &L::kept, &L::width, &L::depth, &L::column, &L::row, &L::switchesRequired, &L::switchCount,        \
        &L::flags, &L::returnDelay, &L::delayCounter, &L::x, &L::z, &L::stopHeights, &L::height,                  \
        &L::previousHeight, &L::moving, &L::targetStop, &L::currentStop

using S = original::WorldPlayerState;
using L = LiftRecord;

template <typename T, typename... M>
constexpr std::size_t memberBytes(M T::*...) {
    return (sizeof(M) + ...);
}
// The lists above name every member: what they leave out of the record's size is its padding
// (the player state's 5 bytes at 22, 31 and 46, the lift's last byte).
static_assert(memberBytes<S>(MORVATH_PLAYER_STATE_MEMBERS) == sizeof(S) - 5);
static_assert(memberBytes<L>(MORVATH_LIFT_MEMBERS) == sizeof(L) - 1);

}  // namespace

PlayerStateRecord PlayerStateRecord::read(const std::uint8_t* bytes) {
    return {readMembers<S>(bytes, MORVATH_PLAYER_STATE_MEMBERS)};
}

void PlayerStateRecord::write(std::uint8_t* bytes) const { writeMembers(state, bytes, MORVATH_PLAYER_STATE_MEMBERS); }

LiftRecordWire LiftRecordWire::read(const std::uint8_t* bytes) { return {readMembers<L>(bytes, MORVATH_LIFT_MEMBERS)}; }

void LiftRecordWire::write(std::uint8_t* bytes) const { writeMembers(lift, bytes, MORVATH_LIFT_MEMBERS); }

#undef MORVATH_PLAYER_STATE_MEMBERS
#undef MORVATH_LIFT_MEMBERS

}  // namespace morvath::coop
