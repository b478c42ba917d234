// One simulation tick of the objects: 2,000 units walking across a large
// map through a crowd of standing units that makes them re-plan, and 8,100
// objects at rest.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "script/tables.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "shell/random.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/actions.h"
#include "world/objects/game_object.h"
#include "world/objects/orders.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {
namespace {

constexpr uint32_t kType = 1;

// A unit that counts its route plans: orders and re-plans alike.
int64_t g_plans = 0;
class CountingUnit : public Unit {
public:
    void MoveTo(uint32_t x, uint32_t y) override {
        ++g_plans;
        Unit::MoveTo(x, y);
    }
};

// A large open map, 960 x 740 cells, with one cell in fifty blocked.
struct World {
    TypeBuilder types;
    std::vector<std::unique_ptr<Player>> players;

    World() {
        ResetWorld(960, 740);
        g_now = 10000;
        Srand(300);
        for (int r = 0; r < kMapRows; ++r) {
            for (int c = 0; c < kMapColumns; ++c) {
                map[r][c].setClearance(3);
                if (r > 2 && c > 2 && Rand() % 50 == 0) map[r][c].setLayer(LAYER_BLOCKED);
            }
        }
        ObjectType& type = g_objectTypes[kType];
        type.ai_type = AI_UNIT;
        type.speed = 30;
        type.armor = 100;
        type.view = 6;
        type.directions = 5;
        type.sounds = kNoIndex;
        for (int a : {int(ANIM_WALK), int(ANIM_DIE), int(ANIM_IDLE)}) types.Block(type, a, 8);
        for (uint32_t p = 0; p < kPlayerSlots; ++p) players.emplace_back(p == 0 ? new Player(p) : new OtherPlayer(p));
    }
    ~World() {
        DeleteAllObjects();
        std::memset(&g_objectTypes[kType], 0, sizeof(ObjectType));
    }

    Unit* Place(uint32_t slot, int col, int row) {
        while (map[row][col].layer() != LAYER_GROUND) ++col;
        Unit* unit = new CountingUnit();
        unit->SetType(kType);
        return AddUnit(players[slot].get(), unit, col, row, 15, 15, 0, 0) ? unit : nullptr;
    }

    void Tick() {
        DrainDeleteQueue();
        g_now += 25;
        for (auto& player : players) UpdateObjects(player.get());
    }
};

// A far point for a walker: the other side of the map, somewhere.
void SendAcross(Unit* unit) {
    const int32_t col = static_cast<int32_t>(unit->Pos().cellX());
    SetOrderPoint(((col < 480 ? 600 : 100) + Rand() % 250) * 32 + 16, (20 + Rand() % 700) * 32 + 16);
    unit->HandleMessage(MSG_MOVE, 0);
}

void BM_TickWalking2000(benchmark::State& state) {
    World world;
    std::vector<Unit*> walkers;
    // 2,500 units stand about in a band across the middle of the map, one
    // cell in twenty-eight there, and ten of them a tick shift a few cells:
    // every walker crosses the band and re-plans around those it runs into.
    std::vector<Unit*> crowd;
    for (int i = 0; i < 2500; ++i) {
        crowd.push_back(world.Place(3 + static_cast<uint32_t>(i % 3), 400 + Rand() % 100, 20 + Rand() % 700));
    }
    for (int i = 0; i < 2000; ++i) {
        Unit* unit = world.Place(static_cast<uint32_t>(i % 3), 30 + Rand() % 900, 20 + Rand() % 700);
        SendAcross(unit);
        walkers.push_back(unit);
    }
    world.Tick();
    int64_t orders = 0;
    g_plans = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            Unit* unit = crowd[static_cast<size_t>(Rand()) % crowd.size()];
            SetOrderPoint(static_cast<int32_t>(unit->Pos().x()) + Rand() % 193 - 96,
                          static_cast<int32_t>(unit->Pos().y()) + Rand() % 193 - 96);
            unit->HandleMessage(MSG_MOVE, 0);
        }
        world.Tick();
        // Walkers that arrived set off again at once: every tick keeps 2,000
        // units walking, and their new plans are part of the tick.
        for (Unit* unit : walkers) {
            if (unit->state == ACTION_IDLE) {
                SendAcross(unit);
                ++orders;
            }
        }
    }
    size_t walking = 0;
    for (Unit* unit : walkers) walking += unit->state == ACTION_WALK;
    state.counters["walking"] = static_cast<double>(walking);
    state.counters["new_orders"] = static_cast<double>(orders);
    state.counters["replans_per_tick"] =
        static_cast<double>(g_plans - orders - 10 * static_cast<int64_t>(state.iterations())) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_TickWalking2000)->Unit(benchmark::kMillisecond)->Iterations(4000);

void BM_TickAtRest8100(benchmark::State& state) {
    World world;
    int placed = 0;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        for (int i = 0; i < kIdsPerPlayer; ++i) placed += world.Place(slot, 10 + (placed % 90) * 10, 10 + (placed / 90) * 8) != nullptr;
    }
    world.Tick();
    for (auto _ : state) world.Tick();
    state.counters["objects"] = placed;
}
BENCHMARK(BM_TickAtRest8100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
