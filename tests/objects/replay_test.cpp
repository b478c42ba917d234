// A seeded game is reproducible: the same seed, the same orders at the same
// ticks, the same world after 10,000 ticks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects_fixture.h"
#include "world/id_queue.h"

namespace qvr {
namespace {

class ReplayTest : public ObjectsTest {
protected:
    // The chains reveal a different order of objects within a cell even where all positions agree,
    // and the random number, drawn last, reveals a run that used more or fewer draws.
    struct Snapshot {
        std::vector<ObjectPos> positions;
        std::vector<uint16_t> chains;
        uint32_t rand;
        bool operator==(const Snapshot& other) const {
            // Compares raw bytes, so every bit of a position record counts. Both sides hold
            // kMaxObjects records.
            return std::memcmp(positions.data(), other.positions.data(), positions.size() * sizeof(ObjectPos)) == 0 &&
                   chains == other.chains && rand == other.rand;
        }
    };

    // Rebuilds the world from nothing on each call, clock and seed included, so that nothing of an
    // earlier run can affect the result.
    Snapshot Play() {
        DeleteAllObjects();
        ResetWorld();
        OpenGround(0, 0, 110, 90);
        types.Unit(kWalkerType, AI_UNIT, 16, OPTION_JOY | OPTION_STAY);
        types.Unit(kAnimalType, AI_ANIMAL, 12, OPTION_STAY);
        for (int c = 40; c < 44; ++c) map[30][c].setLayer(LAYER_BLOCKED);  // an obstacle
        g_now = 5000;
        Srand(300);
        Player player(0);
        OtherPlayer wild(8);
        std::vector<uint16_t> units;
        for (int i = 0; i < 40; ++i) {
            Unit* unit = new Unit();
            unit->SetType(kWalkerType);
            // The numbers are drawn into variables first because C++ leaves the order of
            // evaluating call arguments open, and that order would decide which draw goes where.
            const int col = 5 + Rand() % 80, row = 5 + Rand() % 60;
            const int x = Rand() % 32, y = Rand() % 32;
            units.push_back(AddUnit(&player, unit, col, row, x, y, 0, 0));
        }
        for (int i = 0; i < 20; ++i) {
            Animal* animal = new Animal();
            animal->SetType(kAnimalType);
            const int col = 5 + Rand() % 80, row = 5 + Rand() % 60;
            AddUnit(&wild, animal, col, row, 15, 15, 0, 0);
        }
        for (int tick = 0; tick < 10000; ++tick) {
            DrainDeleteQueue();
            if (tick % 97 == 0) {
                const uint16_t id = units[static_cast<size_t>(Rand()) % units.size()];
                // The unit killed at tick 7000 may be picked after it has been deleted.
                if (g_objects[id]) {
                    map_destination_x = static_cast<uint16_t>(32 + Rand() % (90 * 32));
                    map_destination_y = static_cast<uint16_t>(32 + Rand() % (70 * 32));
                    g_objects[id]->HandleMessage(tick % 3 == 0 ? MSG_CHEER : MSG_MOVE, 0);
                }
            }
            // Picks one of the twenty animals, ids 7201 to 7220.
            if (tick % 501 == 0) AlertObject(static_cast<uint16_t>(8 * 900 + 1 + Rand() % 20), 1);
            if (tick == 7000) g_objects[units[3]]->HandleMessage(MSG_DIE, 0);
            g_now += 25;
            UpdateObjects(&player);
            UpdateObjects(&wild);
        }
        Snapshot snapshot;
        snapshot.positions.assign(g_objectPos, g_objectPos + kMaxObjects);
        snapshot.chains.assign(g_cellNext, g_cellNext + kMaxObjects);
        snapshot.rand = static_cast<uint32_t>(Rand());
        // Objects point to their owner, so they must go while both local players still exist.
        DeleteAllObjects();
        return snapshot;
    }
};

TEST_F(ReplayTest, SameSeedSameWorldAfter10000Ticks) {
    const Snapshot first = Play();
    const Snapshot second = Play();
    EXPECT_TRUE(first == second);
    // Every unit but the one that died is still on the map.
    int moved = 0;
    // The units were the first objects added to a fresh player and so hold ids 1 to 40.
    for (uint32_t id = 1; id <= 40; ++id) moved += first.positions[id].onMap();
    EXPECT_EQ(moved, 39);  // one died
}

}  // namespace
}  // namespace qvr
