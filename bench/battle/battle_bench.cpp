// One simulation tick of a battle: 400 soldiers against 400, half of each
// army fighting hand to hand and half throwing rocks, every one aggressive
// and scanning for enemies, with the rocks, their shadows and their impact
// effects in flight and the delete queue drained each frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "script/tables.h"
#include "shell/globals.h"
#include "shell/random.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/actions.h"
#include "world/objects/effects.h"
#include "world/objects/game_object.h"
#include "world/objects/soldier.h"
#include "world/player.h"

namespace qvr {
namespace {

constexpr uint32_t kFighter = 1;
constexpr uint32_t kArcher = 2;
constexpr uint32_t kRock = 351;
constexpr uint32_t kImpact = 352;

struct Battle {
    TypeBuilder types;

    // Soldiers of 5 directions with every animation 6 frames long.
    void SoldierType(uint32_t id, uint16_t options, uint16_t weapon) {
        ObjectType& type = TypeBuilder::Stats(id, AI_SOLDIER, 20, kTestDirections);
        type.armor = 255;
        type.damage = 1;
        type.view = 4;
        type.options = options;
        type.weapon1 = weapon;
        type.max_range = 5;
        for (int a = 0; a < kAnimationCount; ++a) types.Block(type, a, 6);
    }
    void EffectType(uint32_t id, int frames) {
        types.Effect(id, frames);
        ObjectType& type = g_objectTypes[id];
        type.speed = 8;
        type.build_time = 5;
        type.damage = 1;
    }

    Battle() {
        ResetWorld(200, 150);
        g_now = 10000;
        Srand(300);
        OpenGround(0, 0, 209, 159);
        SoldierType(kFighter, OPTION_GROUND_ATACK, 0);
        SoldierType(kArcher, 0, kRock);
        EffectType(kRock, 2);
        g_objectTypes[kRock].options = OPTION_BUILD;
        g_objectTypes[kRock].size_y = kImpact;
        EffectType(kImpact, 4);
        AddLocalPlayer();
        AddOtherPlayer();
        CreateNaturePlayer();
        // Two armies of 20 ranks of 20, four cells apart, fighters and archers
        // in alternate ranks.
        for (uint32_t side = 0; side < 2; ++side) {
            for (int i = 0; i < 400; ++i) {
                const int rank = i / 20, file = i % 20;
                const int col = side == 0 ? 62 - rank : 66 + rank;
                Soldier* soldier = new Soldier();
                soldier->SetType(rank % 2 ? kArcher : kFighter);
                if (AddUnit(g_players[side], soldier, col, 50 + file * 2, 15, 15, 0, 0)) soldier->aggressive = 1;
            }
        }
    }
    ~Battle() {
        DeleteAllObjects();
        DeletePlayers();
        for (uint32_t id : {kFighter, kArcher, kRock, kImpact}) std::memset(&g_objectTypes[id], 0, sizeof(ObjectType));
    }

    void Tick() {
        DrainDeleteQueue();
        g_now += 25;
        for (Player* player : g_players) {
            if (player) UpdateObjects(player);
        }
    }
};

void BM_BattleTick400v400(benchmark::State& state) {
    Battle battle;
    for (int i = 0; i < 400; ++i) battle.Tick();  // ten seconds: the armies have met
    size_t flying = 0, soldiers = 0, samples = 0;
    for (auto _ : state) {
        battle.Tick();
        state.PauseTiming();
        for (uint32_t id = 1; id < kMaxObjects; ++id) {
            if (!g_objects[id]) continue;
            const uint32_t type = g_objectFlags[id].typeId();
            flying += type == kRock;
            soldiers += type == kFighter || type == kArcher;
        }
        ++samples;
        state.ResumeTiming();
    }
    state.counters["rocks_in_flight"] = static_cast<double>(flying) / static_cast<double>(samples);
    state.counters["soldiers"] = static_cast<double>(soldiers) / static_cast<double>(samples);
}
BENCHMARK(BM_BattleTick400v400)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace qvr
