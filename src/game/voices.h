// The units' spoken answers: when the local player selects units, recalls a
// control group or gives an order, the selection's leader speaks. A short
// generic phrase (sound set 0 in peace, 1 in battle) goes first, then two
// variants of the leader's own type (the second is the one the voice
// channel takes when the same voice is asked for three times in a row), at
// the leader's map cell through the sound system's voice channel. The
// variants are drawn from the sound side's generator g_soundRandSeed.
//
// The voice state (who spoke last, whether the next new leader opens with
// the `selection` phrase, the group that spoke last) lives in the player's
// Selection (game/selection.h).
#pragma once

#include <cstdint>

namespace qvr {

class Player;

// Units from which a group voice or an order voice takes the crowd phrases
// of sound set 2 instead of the leader's own.
constexpr uint32_t kCrowdVoiceFrom = 10;

// A click or box chose a leader; `count` objects are selected (1 for a
// click). 0 without a leader object or sound set; else PlayVoice's result.
int32_t SelectionVoice(Player& player, uint32_t count);
// Control group `group` was stored or recalled; `count` = nSelUnits.
// 0 without a leader object or sound set, or for a group outside 0..9.
int32_t GroupVoice(Player& player, uint32_t count, uint32_t group);
// The order voices: E_FAIL when the leader has no object or sound set, or
// its set's or the generic set's slot for the order is missing or empty.
// Move and attack draw twice (a crowd of ten or more answers with set 2);
// build and chop draw once for all three sounds.
int32_t MoveVoice(Player& player, uint32_t count);
int32_t BuildVoice(Player& player, uint32_t count);
int32_t ChopVoice(Player& player, uint32_t count);
int32_t AttackVoice(Player& player, uint32_t count);

}  // namespace qvr
