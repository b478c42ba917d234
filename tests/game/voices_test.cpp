// The units' spoken answers: which phrases each voice picks from the sound
// sets, how many draws of the sound generator it takes, the voice state in
// the selection, and the voices the selection and the orders start.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "game_fixture.h"
#include "game/voices.h"
#include "platform/types.h"
#include "platform/files.h"
#include "script/tables.h"
#include "sound/sound.h"
#include "sound/wave_reader.h"
#include "support/sound.h"
#include "world/objects/building.h"
#include "world/objects/object_sound.h"

namespace qvr::test {

namespace {

constexpr uint16_t kTypeSet = 5;
constexpr uint32_t kBuildingType = 400;

// What one PlayVoice call asked for: the sounds by file name ("-" none) and
// the map cell.
struct Heard {
    std::string first, voice, alternative;
    int32_t x = 0, y = 0;
};

class VoiceRecorder : public SoundSystem {
public:
    VoiceRecorder() : SoundSystem(nullptr) {}
    int32_t PlayVoice(Sound* first, Sound* voice, int32_t x, int32_t y, int32_t z, Sound* alternative) override {
        EXPECT_EQ(z, 0);
        heard.push_back({Name(first), Name(voice), Name(alternative), x, y});
        return 7;  // whatever the sound system answers goes back to the caller
    }
    static std::string Name(const Sound* sound) { return sound ? sound->fileName : "-"; }
    std::vector<Heard> heard;
};

}  // namespace

// Sound sets as the script defines them: set 0 (peace), 1 (battle) and 2
// (crowd) with every voice slot of three sounds (`group-make` of ten), the
// soldier's own set 5 with slots of four. Sound "peace/go/2" is entry 2 of
// set 0's `go` slot.
class Voices_ : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        recorder = new VoiceRecorder();
        saved = g_soundSystem;
        g_soundSystem = recorder;
        g_battleMode = 0;
        g_soundRandSeed = 500;
        static const int kVoiceSlots[] = {SOUND_SELECTION, SOUND_RESELECTION, SOUND_GO,      SOUND_BUILD,
                                          SOUND_CHOP,      SOUND_ATACK,       SOUND_WORK,    SOUND_ANOTHER,
                                          SOUND_GROUP,     SOUND_GROUP_MAKE};
        for (int slot : kVoiceSlots) {
            for (uint16_t set : {0, 1, 2}) Fill(set, slot, slot == SOUND_GROUP_MAKE ? 10 : 3);
            Fill(kTypeSet, slot, 4);
        }
        g_objectTypes[kSoldierType].sounds = kTypeSet;
        a = Spawn(Local(), 200, 200);
        b = Spawn(Local(), 300, 200);
    }
    void TearDown() override {
        g_soundSystem = saved;
        delete recorder;
        g_battleMode = 0;
        GameTest::TearDown();  // the tables free the slots and the sounds
    }

    static const char* SetName(uint16_t set) {
        switch (set) {
        case 0: return "peace";
        case 1: return "battle";
        case 2: return "crowd";
        default: return "type";
        }
    }
    // Slot `slot` of `set` with `n` loaded sounds named after their place.
    static void Fill(uint16_t set, int slot, int n) {
        auto* variants = static_cast<SoundVariants*>(std::calloc(1, sizeof(SoundVariants)));
        for (int i = 0; i < n; ++i) {
            const std::string name = std::string(SetName(set)) + "/" + g_soundSlotNames[slot] + "/" + std::to_string(i);
            g_sounds[g_soundCount] = new SilentSound(name.c_str(), 1, 8, 1, 20);
            variants->sounds[variants->count++] = g_soundCount++;
        }
        std::free(g_soundSets[set].slots[slot]);
        g_soundSets[set].slots[slot] = variants;
    }
    static void Empty(uint16_t set, int slot) {
        std::free(g_soundSets[set].slots[slot]);
        g_soundSets[set].slots[slot] = nullptr;
    }

    Selection& Sel() { return SelectionOf(Local()); }
    void Lead(const GameObject* leader) { Sel().selectionLeader = static_cast<uint16_t>(leader->id); }
    // The one voice asked for since the last call, cleared.
    Heard Last() {
        EXPECT_EQ(recorder->heard.size(), 1u);
        Heard h = recorder->heard.empty() ? Heard{} : recorder->heard.back();
        recorder->heard.clear();
        return h;
    }

    VoiceRecorder* recorder = nullptr;
    SoundSystem* saved = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

// Every case starts from seed 500: its draws give 1671 (0 of 3, 3 of 4)
// and then 7970 (2 of 3, 2 of 4).
TEST_P(Voices_, EachVoicePicksItsPhrasesFromTheDraws) {
    struct Case {
        const char* what;
        std::function<int32_t()> speak;
        const char *first, *voice, *alternative;
        uint32_t seedAfter;
    };
    constexpr uint32_t kOneDraw = 109537511, kTwoDraws = 522371086;
    const Case cases[] = {
        {"first selection", [this] { return SelectionVoice(Local(), 1); }, "peace/selection/0",
         "type/selection/2", "type/selection/3", kTwoDraws},
        {"the same leader again",
         [this] {
             Sel().voiceLeader = static_cast<uint16_t>(a->id);
             return SelectionVoice(Local(), 1);
         },
         "peace/re-selection/0", "type/re-selection/2", "type/re-selection/3", kTwoDraws},
        {"a new leader after another",
         [this] {
             Sel().voiceLeader = static_cast<uint16_t>(b->id);
             Sel().firstSelection = 0;
             return SelectionVoice(Local(), 2);
         },
         "peace/another/0", "type/selection/2", "type/selection/3", kTwoDraws},
        {"a box of three", [this] { return SelectionVoice(Local(), 3); }, "peace/group/0",
         "type/selection/2", "type/selection/3", kTwoDraws},
        {"a box of twelve", [this] { return SelectionVoice(Local(), 12); }, "peace/group/0",
         "crowd/selection/2", "crowd/selection/0", kTwoDraws},
        {"in battle",
         [this] {
             g_battleMode = 1;
             return SelectionVoice(Local(), 1);
         },
         "battle/selection/0", "type/selection/2", "type/selection/3", kTwoDraws},
        {"group 3 of four", [this] { return GroupVoice(Local(), 4, 3); }, "peace/group-make/3",
         "type/selection/3", "type/selection/0", kOneDraw},
        {"group 3 of twelve", [this] { return GroupVoice(Local(), 12, 3); }, "peace/group-make/3",
         "crowd/selection/0", "crowd/selection/1", kOneDraw},
        {"move", [this] { return MoveVoice(Local(), 4); }, "peace/go/0", "type/go/2", "type/go/3",
         kTwoDraws},
        {"move of ten", [this] { return MoveVoice(Local(), 10); }, "peace/go/0", "crowd/go/2",
         "crowd/go/0", kTwoDraws},
        {"attack", [this] { return AttackVoice(Local(), 1); }, "peace/atack/0", "type/atack/2",
         "type/atack/3", kTwoDraws},
        {"attack of twelve", [this] { return AttackVoice(Local(), 12); }, "peace/atack/0",
         "crowd/atack/2", "crowd/atack/0", kTwoDraws},
        // Build and chop draw once for all three sounds and have no crowd.
        {"build", [this] { return BuildVoice(Local(), 4); }, "peace/build/0", "type/build/3",
         "type/build/0", kOneDraw},
        {"chop of twelve", [this] { return ChopVoice(Local(), 12); }, "peace/chop/0", "type/chop/3",
         "type/chop/0", kOneDraw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_soundRandSeed = 500;
        g_battleMode = 0;
        Sel() = Selection{};
        Lead(a);
        EXPECT_EQ(c.speak(), 7);
        const Heard h = Last();
        EXPECT_EQ(h.first, c.first);
        EXPECT_EQ(h.voice, c.voice);
        EXPECT_EQ(h.alternative, c.alternative);
        EXPECT_EQ(h.x, 6);  // the leader's cell: (200, 200) / 32
        EXPECT_EQ(h.y, 6);
        EXPECT_EQ(g_soundRandSeed, c.seedAfter);
    }
}

// A new leader opens with `selection` only after an order; re-selecting the
// leader that spoke last answers with `re-selection`; recalling the group
// that spoke last does too.
TEST_P(Voices_, TheSelectionRemembersWhoSpoke) {
    Lead(a);
    SelectionVoice(Local(), 1);
    EXPECT_EQ(Last().first.rfind("peace/selection/", 0), 0u);
    EXPECT_EQ(Sel().voiceLeader, a->id);
    EXPECT_EQ(Sel().firstSelection, 0);
    Lead(b);
    SelectionVoice(Local(), 1);
    EXPECT_EQ(Last().first.rfind("peace/another/", 0), 0u);
    SelectionVoice(Local(), 1);
    const Heard again = Last();
    EXPECT_EQ(again.first.rfind("peace/re-selection/", 0), 0u);
    EXPECT_EQ(again.voice.rfind("type/re-selection/", 0), 0u);
    // An order, even one that cannot speak, makes the next new leader
    // open with `selection` again.
    Empty(kTypeSet, SOUND_GO);
    EXPECT_EQ(MoveVoice(Local(), 1), E_FAIL);
    EXPECT_EQ(Sel().firstSelection, 1);
    Lead(a);
    SelectionVoice(Local(), 1);
    EXPECT_EQ(Last().first.rfind("peace/selection/", 0), 0u);
    // Groups.
    GroupVoice(Local(), 2, 4);
    EXPECT_EQ(Last().voice.rfind("type/selection/", 0), 0u);
    EXPECT_EQ(Sel().lastVoicedGroup, 4);
    GroupVoice(Local(), 2, 4);
    EXPECT_EQ(Last().voice.rfind("type/re-selection/", 0), 0u);
    GroupVoice(Local(), 2, 5);
    EXPECT_EQ(Last().voice.rfind("type/selection/", 0), 0u);
    // A new game starts the memory afresh.
    ResetSelections();
    EXPECT_EQ(Sel().firstSelection, 1);
    EXPECT_EQ(Sel().voiceLeader, kNoLeader);
    EXPECT_EQ(Sel().lastVoicedGroup, kNoVoicedGroup);
}

// A selected building says only its own phrase: `work` while it is being
// built, `selection` when it stands. One draw.
TEST_P(Voices_, ABuildingAnswersWithItsOwnPhraseOnly) {
    ObjectType& type = g_objectTypes[kBuildingType];
    type.ai_type = AI_BUILDING;
    type.armor = 100;
    type.size_x = type.size_y = 2;
    type.directions = 1;
    type.sounds = kTypeSet;
    auto* site = new Building();
    site->SetType(kBuildingType);
    ASSERT_NE(PlaceBuilding(&Local(), site, 10, 12, 0, false, 1), 0);
    Lead(site);
    for (uint32_t state : {1u, 2u}) {
        SCOPED_TRACE(state);
        site->buildState = state;
        g_soundRandSeed = 500;
        SelectionVoice(Local(), 1);
        const Heard h = Last();
        EXPECT_EQ(h.first, "-");
        EXPECT_EQ(h.voice, state == 1 ? "type/work/3" : "type/selection/3");
        EXPECT_EQ(h.alternative, state == 1 ? "type/work/0" : "type/selection/0");
        EXPECT_EQ(g_soundRandSeed, 109537511u);
        EXPECT_EQ(Sel().voiceLeader, kNoLeader);
    }
}

// A silent type, a leader without object, a group number outside 0..9 and
// missing or empty order slots: nothing is asked of the sound system and
// nothing is drawn.
TEST_P(Voices_, WhatCannotSpeakSaysNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t selection, group, order;
    };
    const Case cases[] = {
        {"a silent type", [] { g_objectTypes[kSoldierType].sounds = kNoIndex; }, 0, 0, E_FAIL},
        {"a set past the table", [] { g_objectTypes[kSoldierType].sounds = kSoundSetCount + 6; }, 0, 0,
         E_FAIL},
        {"no leader", [this] { Sel().selectionLeader = kNoLeader; }, 0, 0, E_FAIL},
        {"a leader that is gone", [this] { Sel().selectionLeader = 4000; }, 0, 0, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_objectTypes[kSoldierType].sounds = kTypeSet;
        Lead(a);
        c.arrange();
        g_soundRandSeed = 500;
        EXPECT_EQ(SelectionVoice(Local(), 1), c.selection);
        EXPECT_EQ(GroupVoice(Local(), 2, 3), c.group);
        for (auto voice : {MoveVoice, BuildVoice, ChopVoice, AttackVoice}) EXPECT_EQ(voice(Local(), 2), c.order);
        EXPECT_TRUE(recorder->heard.empty());
        EXPECT_EQ(g_soundRandSeed, 500u);
        recorder->heard.clear();
    }
    g_objectTypes[kSoldierType].sounds = kTypeSet;
    Lead(a);
    EXPECT_EQ(GroupVoice(Local(), 2, 10), 0);
    // An order slot missing in the type's set or in the generic set, or
    // holding no sound.
    const std::function<void()> spoilers[] = {
        [] { Empty(kTypeSet, SOUND_GO); },
        [] { Empty(0, SOUND_GO); },
        [] { g_soundSets[kTypeSet].slots[SOUND_GO]->count = 0; },
    };
    for (const auto& spoil : spoilers) {
        Fill(0, SOUND_GO, 3);
        Fill(kTypeSet, SOUND_GO, 4);
        spoil();
        EXPECT_EQ(MoveVoice(Local(), 1), E_FAIL);
    }
    // In battle the battle set's slot counts, not the peace set's.
    Fill(kTypeSet, SOUND_GO, 4);
    g_battleMode = 1;
    Empty(1, SOUND_GO);
    EXPECT_EQ(MoveVoice(Local(), 1), E_FAIL);
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_EQ(g_soundRandSeed, 500u);
}

// The selection and group voices expect their slots filled; a script that
// leaves one out, empty, short or naming sounds never loaded makes those
// sounds null instead of reading past a table or dividing by zero. The
// draws are still taken, so the sequence does not depend on the script.
TEST_P(Voices_, MissingSoundsAreNullAndTheDrawsGoOn) {
    Lead(a);
    Empty(0, SOUND_SELECTION);
    g_soundSets[kTypeSet].slots[SOUND_SELECTION]->count = 0;
    SelectionVoice(Local(), 1);
    Heard h = Last();
    EXPECT_EQ(h.first, "-");
    EXPECT_EQ(h.voice, "-");
    EXPECT_EQ(h.alternative, "-");
    EXPECT_EQ(g_soundRandSeed, 522371086u);
    // `group-make` of two entries and group 3; the type's slot names sounds
    // past the loaded ones.
    Fill(0, SOUND_GROUP_MAKE, 2);
    SoundVariants* own = g_soundSets[kTypeSet].slots[SOUND_SELECTION];
    own->count = 2;
    own->sounds[0] = g_soundCount;
    own->sounds[1] = kSoundCount + 5;
    GroupVoice(Local(), 2, 3);
    h = Last();
    EXPECT_EQ(h.first, "-");
    EXPECT_EQ(h.voice, "-");
    EXPECT_EQ(h.alternative, "-");
    // The crowd set missing altogether.
    for (int slot = 0; slot < kSoundSlots; ++slot) Empty(2, slot);
    SelectionVoice(Local(), 12);
    h = Last();
    EXPECT_EQ(h.first.rfind("peace/group/", 0), 0u);
    EXPECT_EQ(h.voice, "-");
}

// Through the command layer: a click speaks for the clicked unit at its
// cell, an order with its order voice, and after the order the next new
// leader opens with `selection`, the one after with `another`; a control
// group speaks once per key press.
TEST_P(Voices_, UnitsAnswerSelectionsAndOrders) {
    Probe* c = Spawn(Local(), 400, 300);
    const auto heardFirsts = [this] {
        std::vector<std::string> slots;
        for (const Heard& h : recorder->heard) slots.push_back(h.first.substr(0, h.first.rfind('/')));
        recorder->heard.clear();
        return slots;
    };
    LeftClickAt(205, 190);
    ReleaseLeft();
    LeftClickAt(205, 190);
    ReleaseLeft();
    ASSERT_EQ(recorder->heard.size(), 2u);
    EXPECT_EQ(recorder->heard[0].x, 6);
    EXPECT_EQ(recorder->heard[0].y, 6);
    EXPECT_EQ(heardFirsts(), (std::vector<std::string>{"peace/selection", "peace/re-selection"}));
    RightClickAt(500, 300);
    EXPECT_EQ(heardFirsts(), (std::vector<std::string>{"peace/go"}));
    LeftClickAt(305, 190);
    ReleaseLeft();
    LeftClickAt(405, 290);
    ReleaseLeft();
    EXPECT_EQ(Sel().selectionLeader, c->id);
    EXPECT_EQ(heardFirsts(), (std::vector<std::string>{"peace/selection", "peace/another"}));
    // A box over all three: the group phrase.
    LeftClickAt(150, 150);
    g_cursorX = 450;
    g_cursorY = 320;
    PlayerHandleInput(Local());
    ReleaseLeft();
    EXPECT_EQ(Selected(), 3u);
    EXPECT_EQ(heardFirsts(), (std::vector<std::string>{"peace/group"}));
    // Ctrl+3 stores and speaks group 3's number; held, it speaks once.
    Key(DIK_LCONTROL, true);
    Key(DIK_3, true);
    PlayerHandleInput(Local());
    PlayerHandleInput(Local());
    Key(DIK_LCONTROL, false);
    Key(DIK_3, false);
    PlayerHandleInput(Local());
    Key(DIK_3, true);
    PlayerHandleInput(Local());
    Key(DIK_3, false);
    ASSERT_EQ(recorder->heard.size(), 2u);
    EXPECT_EQ(recorder->heard[0].first, "peace/group-make/3");
    EXPECT_EQ(recorder->heard[1].voice.rfind("type/re-selection/", 0), 0u);
    recorder->heard.clear();
}

// The first `frames` samples of a mono 16-bit game file.
std::vector<int16_t> MonoSamples(const char* file, size_t frames) {
    WaveFile wave;
    std::vector<int16_t> samples(frames);
    uint32_t got = 0;
    EXPECT_EQ(wave.Open(file), 0);
    EXPECT_EQ(wave.Read(uint32_t(frames * 2), reinterpret_cast<uint8_t*>(samples.data()), &got), 0);
    samples.resize(got / 2);
    return samples;
}

// The normalised correlation of channel `channel` of an interleaved stereo
// mix with a mono signal over the signal's length.
double Correlation(const std::vector<int16_t>& mix, int channel, const std::vector<int16_t>& mono) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < mono.size() && 2 * i + 1 < mix.size(); ++i) {
        const double x = mix[2 * i + size_t(channel)], y = mono[i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// With the sound system itself on a device that mixes on demand, an order
// is answered aloud: the generic phrase plays at once on both channels,
// and the unit's own phrase waits for it to end.
TEST_P(Voices_, AnOrderIsAnsweredAloud) {
    constexpr const char* kAcknowledgement = "data/sounds/voices/moving_out.wav";
    SetDataRoot(QVR_GAME_DIR);
    RecordedSoundSystem sound;
    const auto load = [](const char* file) {
        Sound* loaded = CreateSound(file, 1, 10, 14, 40);
        EXPECT_NE(loaded, nullptr) << file;
        g_sounds[g_soundCount] = loaded;
        return g_soundCount++;
    };
    const uint16_t first = load(kAcknowledgement);
    const uint16_t own = load("data/sounds/voices/soldier_go.wav");
    g_soundSets[0].slots[SOUND_GO]->sounds[0] = first;
    g_soundSets[0].slots[SOUND_GO]->count = 1;
    g_soundSets[kTypeSet].slots[SOUND_GO]->sounds[0] = own;
    g_soundSets[kTypeSet].slots[SOUND_GO]->count = 1;
    g_listenerTileX = g_listenerTileY = 6;
    Lead(a);
    EXPECT_EQ(MoveVoice(Local(), 1), 0);
    EXPECT_EQ(sound.system->pendingVoice, g_sounds[own]);
    const std::vector<int16_t> mix = sound.Mix(100);
    const std::vector<int16_t> expected = MonoSamples(kAcknowledgement, mix.size() / 2);
    ASSERT_FALSE(expected.empty());
    EXPECT_GE(Correlation(mix, 0, expected), 0.99);
    EXPECT_GE(Correlation(mix, 1, expected), 0.99);
    // The sounds go before the device does.
    for (uint16_t index : {first, own}) {
        delete g_sounds[index];
        g_sounds[index] = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Voices_, testing::Values(false), FormatName);

}  // namespace qvr::test
