// The six voices of the selection: which phrases are picked, and how many
// draws of the sound side's generator each takes. The sound system decides
// what is heard and when.
#include "game/voices.h"

#include "game/game.h"
#include "game/game_sound.h"
#include "game/selection.h"
#include "platform/types.h"
#include "script/tables.h"
#include "shell/random.h"
#include "sound/sound_system.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/object_sound.h"

namespace qvr {

namespace {

// A building's buildState while it is under construction.
constexpr uint32_t kUnderConstruction = 1;

// The generic phrases: peace or battle.
const SoundVariants* GenericSlot(int slot) {
    return SoundSlot(g_battleMode ? SOUND_SET_BATTLE_ACK : SOUND_SET_PEACE_ACK, slot);
}

// The variant a draw r picks.
Sound* Variant(const SoundVariants* variants, uint32_t r) {
    return variants ? SlotEntry(variants, r % SoundsIn(*variants)) : nullptr;
}

uint32_t Draw() { return static_cast<uint32_t>(NextRandom(g_soundRandSeed)); }

// The speaker's own voice and its alternative: the variants for r and r + 1.
struct Voice {
    Sound* voice;
    Sound* alternative;
};
Voice VoiceFor(const SoundVariants* variants, uint32_t r) { return {Variant(variants, r), Variant(variants, r + 1)}; }

// The object that speaks for the selection; null when it is gone.
const GameObject* Leader(const Selection& sel) {
    return sel.selectionLeader < kMaxObjects ? g_objects[sel.selectionLeader] : nullptr;
}

// The leader's type's sound set, kNoIndex when it is silent (or names no
// set of the table).
uint16_t SoundSetOf(const GameObject& leader) {
    const uint16_t set = leader.Type().sounds;
    return set < kSoundSetCount ? set : kNoIndex;
}

int32_t Speak(const Selection& sel, Sound* first, Voice voice) {
    if (!g_soundSystem) return 0;
    const ObjectPos& pos = g_objectPos[sel.selectionLeader];
    return g_soundSystem->PlayVoice(first, voice.voice, static_cast<int32_t>(pos.cellX()),
                                    static_cast<int32_t>(pos.cellY()), 0, voice.alternative);
}

// A selected building says only its own phrase: its work phrase while it
// is being built.
int32_t BuildingVoice(const Selection& sel, const GameObject& building, uint16_t set) {
    const int slot = building.buildState == kUnderConstruction ? SOUND_WORK : SOUND_SELECTION;
    return Speak(sel, nullptr, VoiceFor(SoundSlot(set, slot), Draw()));
}

// The order voices. With `crowd` the pair takes a draw of its own and ten
// or more units answer with set 2's slot; otherwise one draw picks all
// three sounds.
int32_t OrderVoice(Player& player, uint32_t count, int slot, bool crowd) {
    Selection& sel = SelectionOf(player);
    sel.firstSelection = 1;
    const GameObject* leader = Leader(sel);
    if (!leader) return E_FAIL;
    const SoundVariants* own = SoundSlot(SoundSetOf(*leader), slot);
    const SoundVariants* generic = GenericSlot(slot);
    if (!own || !generic) return E_FAIL;
    const uint32_t r1 = Draw();
    Sound* first = Variant(generic, r1);
    if (!crowd) return Speak(sel, first, VoiceFor(own, r1));
    const uint32_t r2 = Draw();
    return Speak(sel, first, VoiceFor(count >= kCrowdVoiceFrom ? SoundSlot(SOUND_SET_CROWD, slot) : own, r2));
}

}  // namespace

int32_t SelectionVoice(Player& player, uint32_t count) {
    Selection& sel = SelectionOf(player);
    const GameObject* leader = Leader(sel);
    if (!leader) return 0;
    const uint16_t set = SoundSetOf(*leader);
    if (set == kNoIndex) return 0;
    if (leader->Type().ai_type == AI_BUILDING) return BuildingVoice(sel, *leader, set);
    if (count >= 3) {
        Sound* first = Variant(GenericSlot(SOUND_GROUP), Draw());
        const uint32_t r2 = Draw();
        const uint32_t owner = count >= kCrowdVoiceFrom ? uint32_t(SOUND_SET_CROWD) : set;
        return Speak(sel, first, VoiceFor(SoundSlot(owner, SOUND_SELECTION), r2));
    }
    if (sel.selectionLeader == sel.voiceLeader) {
        Sound* first = Variant(GenericSlot(SOUND_RESELECTION), Draw());
        return Speak(sel, first, VoiceFor(SoundSlot(set, SOUND_RESELECTION), Draw()));
    }
    // A new leader: the first after an order opens with `selection`, the
    // ones after it with `another`.
    sel.voiceLeader = sel.selectionLeader;
    const int opening = sel.firstSelection == 1 ? SOUND_SELECTION : SOUND_ANOTHER;
    sel.firstSelection = 0;
    Sound* first = Variant(GenericSlot(opening), Draw());
    return Speak(sel, first, VoiceFor(SoundSlot(set, SOUND_SELECTION), Draw()));
}

int32_t GroupVoice(Player& player, uint32_t count, uint32_t group) {
    Selection& sel = SelectionOf(player);
    const GameObject* leader = Leader(sel);
    if (!leader || group >= static_cast<uint32_t>(kControlGroups)) return 0;
    const uint16_t set = SoundSetOf(*leader);
    if (set == kNoIndex) return 0;
    // The spoken group number, then the units; the same group again
    // answers with the re-selection phrases.
    Sound* first = SlotEntry(GenericSlot(SOUND_GROUP_MAKE), group);
    const uint32_t r = Draw();
    const int slot = group == sel.lastVoicedGroup ? SOUND_RESELECTION : SOUND_SELECTION;
    sel.lastVoicedGroup = static_cast<uint16_t>(group);
    const SoundVariants* own = count >= kCrowdVoiceFrom ? SoundSlot(SOUND_SET_CROWD, SOUND_SELECTION) : SoundSlot(set, slot);
    return Speak(sel, first, VoiceFor(own, r));
}

int32_t MoveVoice(Player& player, uint32_t count) { return OrderVoice(player, count, SOUND_GO, true); }
int32_t BuildVoice(Player& player, uint32_t count) { return OrderVoice(player, count, SOUND_BUILD, false); }
int32_t ChopVoice(Player& player, uint32_t count) { return OrderVoice(player, count, SOUND_CHOP, false); }
int32_t AttackVoice(Player& player, uint32_t count) { return OrderVoice(player, count, SOUND_ATACK, true); }

}  // namespace qvr
