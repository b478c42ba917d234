// A headless world for the object tests: an open 100 x 80 map, a few object
// types set up in code, the local and the nature player, the shared random
// generator seeded as at program start, and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/log.h"
#include "shell/random.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/objects/actions.h"
#include "world/objects/animal.h"
#include "world/objects/building.h"
#include "world/objects/effects.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/ladder.h"
#include "world/objects/object_seams.h"
#include "sound/sound_system.h"
#include "world/objects/object_sound.h"
#include "world/objects/orders.h"
#include "world/objects/soldier.h"
#include "world/objects/tower.h"
#include "world/objects/unit.h"
#include "world/objects/worker.h"
#include "world/player.h"

namespace qvr {

// Type ids of the fixture.
enum : uint32_t {
    kWalkerType = 1,   // a plain unit of speed 16 (1.6 pixels per tick)
    kAnimalType = 20,  // an animal with the idle ("STAY") animation
};

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        OpenGround(0, 0, 110, 90);
        g_log.Clear();
        g_now = 100000;
        Srand(300);
        g_soundRandSeed = 500;
        map_destination_x = map_destination_y = 0;
        g_hoverObject = 0;
        g_rotatedView = 0;
        std::memset(g_controlGroups, 0, sizeof g_controlGroups);
        g_players[0] = &local;
        g_players[kNaturePlayerSlot] = &nature;
        g_playerCount = 1;
        types.Unit(kWalkerType, AI_UNIT, 16, 0);
        types.Unit(kAnimalType, AI_ANIMAL, 16, OPTION_STAY);
    }
    void TearDown() override {
        DeleteAllGroups();
        DeleteAllObjects();
        for (Player*& player : g_players) player = nullptr;
        g_playerCount = 0;
        EXPECT_EQ(g_objectCount, 0);
        g_worldHost = WorldHost{};
    }

    // A winding corridor 40 columns wide and `rows` rows high, walled
    // round: wall rows at every even row from 2 with a gap at alternating
    // ends, so a route from the top to the bottom turns at every row.
    static void Maze(int rows) {
        for (int r = 0; r <= std::max(rows, 90); ++r) {
            for (int c = 0; c <= 110; ++c) map[r][c].setClearance(c < 40 && r < rows ? 3 : 0);
        }
        for (int r = 2; r < rows - 2; r += 2) {
            for (int c = 0; c < 40; ++c) map[r][c].setLayer(c == ((r / 2) % 2 ? 38 : 1) ? LAYER_GROUND : LAYER_BLOCKED);
        }
        g_mapWidth = 40;
        g_mapHeight = rows;
    }

    // A unit of class T and type `typeId` for `player` at the map pixel.
    template <class T = Unit>
    T* Spawn(Player& player, uint32_t typeId, int x, int y) {
        T* unit = new T();
        unit->SetType(typeId);
        EXPECT_NE(AddUnit(&player, unit, x >> 5, y >> 5, x & 31, y & 31, 0, 0), 0);
        return unit;
    }

    // One simulation tick of every player, `ms` later.
    void Tick(uint32_t ms = 25) {
        g_now += ms;
        UpdateObjects(&local);
        UpdateObjects(&nature);
    }

    void Order(Unit* unit, uint16_t code, int x, int y, uint32_t argument = 0) {
        map_destination_x = static_cast<uint16_t>(x);
        map_destination_y = static_cast<uint16_t>(y);
        unit->HandleMessage(code, argument);
    }

    static bool LogHas(const std::string& text) {
        for (int i = 0; i < g_log.Count(); ++i) {
            if (text == g_log.Line(i)) return true;
        }
        return false;
    }

    // The centre pixel of a cell.
    static int Px(int cell) { return cell * kCellPixels + 16; }

    TypeBuilder types;
    Player local{0};
    OtherPlayer nature{8};
};

}  // namespace qvr
