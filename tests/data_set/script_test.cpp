// "data/script/main.def" evaluated by the game's interpreter with the
// generated files behind it: no message box, every fixed index present, and
// every type complete for the behaviours its class has.
#include <map>
#include <set>
#include <string>

#include "data_set.h"
#include "makedata/catalogue.h"
#include "shell/sprite.h"
#include "script/tables.h"
#include "sound/sound.h"

namespace qvr {
namespace {

// Checks the tables that the script fills: object types, sound sets, wall and decor types, and
// command menus. LoadMainScript evaluates the script on its first call and returns the same stored
// result afterwards, so the suite pays for one run and the tests only read what it left behind.
// NeededAnimations turns a type's class and options into the animation numbers it must have, and
// HasRows tests each of them. Types without a sprite are skipped in the loops over all ids, so
// gaps in the numbering are allowed.
class MainScript : public DataSetTest {
protected:
    static void SetUpTestSuite() { LoadMainScript(); }
    static const ObjectType& Type(int id) { return g_objectTypes[id]; }
    // The table holds the sprite under another pointer type. A null stays null, so callers test
    // t.grp before they use the result.
    static const Grp* Sprite(const ObjectType& t) { return reinterpret_cast<const Grp*>(t.grp); }
    // A null pointer means the type lacks the animation; otherwise each direction needs at least
    // one frame. With 0 directions the loop would not run and the answer would be true, which is
    // why the unit test asserts the direction count first.
    static bool HasRows(const ObjectType& t, int anim) {
        if (!t.animation[anim]) return false;
        for (int r = 0; r < t.directions; ++r)
            if (t.animation[anim][r].count == 0) return false;
        return true;
    }
};

TEST_F(MainScript, LoadsWithoutAnyMessage) {
    const MainScriptRun& run = LoadMainScript();
    EXPECT_TRUE(run.loaded);
    // Stays -1 unless the script asked to end the program, which the loader catches and records
    // here.
    EXPECT_EQ(run.exitCode, -1);
    for (const std::string& box : run.boxes) ADD_FAILURE() << box;
}

TEST_F(MainScript, FixedSoundSetsComeFirst) {
    // Stops the test before the fixed indices below could reach past the loaded sets.
    ASSERT_GE(g_soundSetCount, 5);
    for (int set : {0, 1}) {
        const SoundVariants* numbers = g_soundSets[set].slots[SOUND_GROUP_MAKE];
        ASSERT_NE(numbers, nullptr);
        // The plus sign makes a plain value of the field, because the test macros take their
        // arguments by reference. The same is done throughout this file.
        EXPECT_EQ(+numbers->count, 10);
        for (int slot : {SOUND_SELECTION, SOUND_RESELECTION, SOUND_ANOTHER, SOUND_GROUP, SOUND_GO, SOUND_BUILD, SOUND_CHOP, SOUND_ATACK})
            EXPECT_TRUE(g_soundSets[set].slots[slot] && g_soundSets[set].slots[slot]->count > 0) << set << " " << slot;
    }
    EXPECT_TRUE(g_soundSets[SOUND_SET_CROWD].slots[SOUND_SELECTION]);
    for (int slot : {SOUND_SELECTION, SOUND_ATACK, SOUND_GO, SOUND_WORK}) EXPECT_TRUE(g_soundSets[SOUND_SET_AMBIENT].slots[slot]) << slot;
    const SoundVariants* click = g_soundSets[SOUND_SET_CLICK].slots[SOUND_SELECTION];
    // With exactly one variant, sounds[0] is the only click that can be played, and it is an index
    // into g_sounds.
    ASSERT_TRUE(click && +click->count == 1);
    ASSERT_NE(g_sounds[+click->sounds[0]], nullptr);
    EXPECT_EQ(g_sounds[+click->sounds[0]]->soundType, 0u);  // heard wherever the view is
}

TEST_F(MainScript, FixedTypesHaveTheirClasses) {
    // Type number on the left, class number on the right.
    const std::map<int, int> aiTypes = {{1, 3}, {2, 3}, {3, 5}, {4, 8}, {5, 8},   {6, 8},   {7, 8},   {8, 4},
                                        {9, 6}, {10, 12}, {11, 13}, {20, 10}, {351, 9}, {352, 9}, {380, 9}};
    for (auto [id, ai] : aiTypes) EXPECT_EQ(+Type(id).ai_type, ai) << "type " << id;
    EXPECT_TRUE(+Type(20).options & OPTION_STAY);
    // Animation 14 is what NeededAnimations demands for OPTION_STAY, which the line above requires
    // of type 20.
    EXPECT_TRUE(HasRows(Type(20), 14));
    // Each flag needs just one type that fits, found anywhere in the range.
    bool deposit = false, smoke = false, trains = false, ladder = false;
    for (int id = TYPE_BUILDING_FIRST; id < kObjectTypeCount; ++id) {
        const ObjectType& t = Type(id);
        // Must come before the next line, which skips every type that is not a building and so
        // would skip ladders too.
        if (t.ai_type == AI_LADDER) ladder = true;
        if (t.ai_type != AI_BUILDING) continue;
        deposit |= (t.options & OPTION_STAY) != 0;
        smoke |= (t.options & OPTION_BUILD) && Type(t.smokeType).ai_type == AI_PROJECTILE;
        // A building may have no menu, and kNoIndex must not be used as an index.
        if (t.menu != kNoIndex)
            for (uint32_t b = 0; b < g_commandMenus[t.menu].buttonCount; ++b)
                trains |= g_commandMenus[t.menu].buttons[b].command == COMMAND_TRAIN;
    }
    EXPECT_TRUE(deposit && smoke && trains && ladder);
    EXPECT_NE(+g_wallTypes[1].top, nullptr);
    for (int d = 1; d <= 10; ++d) EXPECT_TRUE(+g_decorTypes[d].grp && +g_decorTypes[d].palette) << "tree " << d;
    for (int d = 21; d <= 24; ++d) EXPECT_TRUE(+g_decorTypes[d].grp && +g_decorTypes[d].size_x >= 1 && +g_decorTypes[d].terrain) << d;
}

// What each class plays (the animation numbers its behaviour uses).
std::set<int> NeededAnimations(const ObjectType& t) {
    // Every unit needs animation 0; the class and then the options add to it. A deployable soldier
    // with a first weapon and no options ends up with 0, 7, 8, 10, 13, 14 and 16.
    std::set<int> need = {0};
    switch (t.ai_type) {
    case AI_WORKER: need.insert({3, 5, 12, 13}); break;
    case AI_SOLDIER: case AI_FAST_GAIT_SOLDIER: case AI_IDLE_ANIM_SOLDIER: case AI_DEPLOYABLE_SOLDIER:
        need.insert(13);
        // A soldier with weapon1 set needs 7 and 8, one without it needs 1 to 4, never both groups
        // from this choice.
        if (t.weapon1) need.insert({7, 8});
        else need.insert({1, 2, 3, 4});
        if (t.ai_type == AI_IDLE_ANIM_SOLDIER) need.insert(14);
        if (t.ai_type == AI_DEPLOYABLE_SOLDIER) need.insert({10, 14, 16});
        break;
    default: need.insert(13); break;
    }
    // The options are independent and add up. Overlaps do no harm in a set: 14 may already be
    // there from the class.
    if (t.options & OPTION_STAY) need.insert(14);
    if (t.options & OPTION_JOY) need.insert(15);
    if (t.options & OPTION_LADD) need.insert({5, 11});
    if (t.options & OPTION_BOARD_TOWER) need.insert(17);
    if (t.options & OPTION_DIE_HARD) need.insert(6);
    if (t.options & OPTION_FLANK) need.insert({9, 10, 12, 16});
    return need;
}

TEST_F(MainScript, UnitTypesHaveEveryAnimationTheirBehavioursPlay) {
    for (int id = 1; id < TYPE_AIRBORNE_FIRST; ++id) {
        const ObjectType& t = Type(id);
        if (!t.grp) continue;
        const Grp* grp = Sprite(t);
        // The row loops below run over t.directions, so a wrong count ends the test here.
        ASSERT_EQ(+t.directions, makedata::kUnitDirections) << id;
        for (int anim : NeededAnimations(t)) EXPECT_TRUE(HasRows(t, anim)) << "type " << id << " animation " << anim;
        // Rows name the frames the sprite holds for them.
        for (int anim = 0; anim < makedata::kUnitAnimationCount; ++anim) {
            // Animations beyond the needed ones may be missing, but those present must follow the
            // common frame layout too.
            if (!t.animation[anim]) continue;
            for (int r = 0; r < t.directions; ++r) {
                const AnimRow& row = t.animation[anim][r];
                ASSERT_EQ(+row.count, makedata::kUnitAnimFrames[anim]) << id << " " << anim;
                // A row's frames are consecutive from UnitFrame: if that gives 40 for a row of
                // three, the row must list 40, 41 and 42.
                for (int i = 0; i < +row.count; ++i) EXPECT_EQ(+row.frames[i], makedata::UnitFrame(anim, r) + i);
            }
        }
        EXPECT_EQ(grp->frameCount, makedata::kUnitFrameCount) << id;
        // BitmapSize reads through the pointer, so a missing portrait has to stop the test first.
        ASSERT_NE(+t.portrait, nullptr) << id;
        uint32_t w = 0, h = 0;
        BitmapSize(t.portrait, &w, &h);
        EXPECT_TRUE(w == 132 && h == 396) << id;
    }
}

TEST_F(MainScript, EveryTypeIsComplete) {
    for (int id = 1; id < kObjectTypeCount; ++id) {
        const ObjectType& t = Type(id);
        if (!t.grp) continue;
        EXPECT_GT(+t.armor, 0) << id;
        EXPECT_LE(+t.view, 14) << id;
        EXPECT_GE(+t.size, 1) << id;
        EXPECT_TRUE(+t.palette) << id;
        EXPECT_LE(+t.price1, 5000) << id;  // what an enemy's smaller stocks can pay
        const Grp* grp = Sprite(t);
        // Covers buildings and projectiles as well, which have no fixed frame layout here: their
        // frames need only lie inside their own sprite. The null test sits in the loop condition,
        // so a missing animation is passed over.
        for (int anim = 0; anim < kAnimationCount; ++anim)
            for (int r = 0; t.animation[anim] && r < t.directions; ++r)
                for (int i = 0; i < +t.animation[anim][r].count; ++i) EXPECT_LT(+t.animation[anim][r].frames[i], grp->frameCount) << id;
        // For a projectile with this option, size_x is not a size but the number of another type,
        // which must be a projectile as well. OPTION_BUILD does the same with size_y below.
        if (t.ai_type == AI_PROJECTILE && (t.options & OPTION_STAY)) {
            EXPECT_EQ(+Type(t.size_x).ai_type, AI_PROJECTILE) << id;
        }
        if (t.ai_type == AI_PROJECTILE && (t.options & OPTION_BUILD)) {
            EXPECT_EQ(+Type(t.size_y).ai_type, AI_PROJECTILE) << id;
        }
    }
}

TEST_F(MainScript, MenuButtonsNameWhatTheyMake) {
    ASSERT_GE(g_commandMenuCount, 2u);
    for (uint32_t m = 0; m < g_commandMenuCount; ++m)
        for (uint32_t b = 0; b < g_commandMenus[m].buttonCount; ++b) {
            const CommandButton& button = g_commandMenus[m].buttons[b];
            EXPECT_EQ(+button.width, 52u) << m << " " << b;
            EXPECT_EQ(+button.height, 52u) << m << " " << b;
            // What value means depends on the command: a type number for training and placing, a
            // menu index for a submenu. Each is checked against its own range.
            if (button.command == COMMAND_TRAIN) {
                EXPECT_TRUE(+Type(button.value).ai_type != AI_BUILDING && +Type(button.value).grp);
            }
            if (button.command == COMMAND_PLACE_BUILDING) {
                EXPECT_GE(+button.value, TYPE_BUILDING_FIRST);
            }
            if (button.command == COMMAND_SUBMENU) {
                EXPECT_LT(+button.value, g_commandMenuCount);
            }
        }
    // Projectiles are exempt; every other type with a sprite must name an existing menu.
    for (int id = 1; id < kObjectTypeCount; ++id)
        if (Type(id).grp && Type(id).ai_type != AI_PROJECTILE) {
            EXPECT_LT(+Type(id).menu, g_commandMenuCount) << id;
        }
}

}  // namespace
}  // namespace qvr
