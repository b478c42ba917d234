// One simulation tick of a battle: 400 soldiers against 400, half of each
// army fighting hand to hand and half throwing rocks, every one aggressive
// and scanning for enemies, with the rocks, their shadows and their impact
// effects in flight and the delete queue drained each frame. The soldiers
// and their projectile take the default data set's numbers (view, speed,
// armour, damage, ranges), so they die at the game's rate; the counters say
// how many stand and how many fight, on average over the run, beside the
// median and the 99th percentile of the ticks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "platform/files.h"
#include "support/ui_display.h"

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

#include "default_game.h"
#include "timings.h"

namespace qvr {
namespace {

constexpr uint32_t kFighter = 1;
constexpr uint32_t kArcher = 2;
constexpr uint32_t kRock = 351;
constexpr uint32_t kImpact = 352;

// The numbers of a type that decide how a fight goes.
struct FightNumbers {
    uint8_t view, armor, damage, minRange, maxRange;
    int32_t speed;
    uint16_t buildTime;  // a projectile's gravity
};

FightNumbers NumbersOf(const ObjectType& t) {
    return {t.view, t.armor, t.damage, t.min_range, t.max_range, t.speed, t.build_time};
}

void Apply(const FightNumbers& n, ObjectType& t) {
    t.view = n.view;
    t.armor = n.armor;
    t.damage = n.damage;
    t.min_range = n.minRange;
    t.max_range = n.maxRange;
    t.speed = n.speed;
    t.build_time = n.buildTime;
}

// The default data's first hand-to-hand soldier, its first thrower and the
// thrower's projectile, read from the game started on it and ended again.
struct DefaultArmy {
    FightNumbers fighter{}, archer{}, rock{};
    bool found = false;
};

DefaultArmy ReadDefaultArmy() {
    DefaultArmy army;
    if (!StartDefaultGame()) return army;
    bool fighter = false, archer = false;
    for (uint32_t id = 1; id < kObjectTypeCount && g_game.started; ++id) {
        const ObjectType& t = g_objectTypes[id];
        if (t.ai_type != AI_SOLDIER || t.armor == 0) continue;
        if (!fighter && t.weapon1 == 0) {
            army.fighter = NumbersOf(t);
            fighter = true;
        } else if (!archer && t.weapon1 != 0 && t.weapon1 < kObjectTypeCount) {
            army.archer = NumbersOf(t);
            army.rock = NumbersOf(g_objectTypes[t.weapon1]);
            archer = true;
        }
    }
    army.found = fighter && archer;
    EndDefaultGame();
    test::CloseHeadlessDisplay();
    return army;
}

struct Battle {
    TypeBuilder types;

    // Soldiers of 5 directions with every animation 6 frames long.
    void SoldierType(uint32_t id, uint16_t options, uint16_t weapon, const FightNumbers& numbers) {
        ObjectType& type = TypeBuilder::Stats(id, AI_SOLDIER, 20, kTestDirections);
        Apply(numbers, type);
        type.options = options;
        type.weapon1 = weapon;
        for (int a = 0; a < kAnimationCount; ++a) types.Block(type, a, 6);
    }
    void EffectType(uint32_t id, int frames, const FightNumbers& numbers) {
        types.Effect(id, frames);
        Apply(numbers, g_objectTypes[id]);
    }

    explicit Battle(const DefaultArmy& army) {
        ResetWorld(200, 150);
        g_now = 10000;
        Srand(300);
        OpenGround(0, 0, 209, 159);
        SoldierType(kFighter, OPTION_GROUND_ATACK, 0, army.fighter);
        SoldierType(kArcher, 0, kRock, army.archer);
        EffectType(kRock, 2, army.rock);
        g_objectTypes[kRock].options = OPTION_BUILD;
        g_objectTypes[kRock].size_y = kImpact;
        EffectType(kImpact, 4, army.rock);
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
    static const DefaultArmy army = ReadDefaultArmy();
    if (!army.found) {
        state.SkipWithError("no hand-to-hand and throwing soldiers in the default data");
        return;
    }
    Battle battle(army);
    for (int i = 0; i < 400; ++i) battle.Tick();  // ten seconds: the armies have met
    size_t flying = 0, soldiers = 0, fighting = 0, samples = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle.Tick();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        for (uint32_t id = 1; id < kMaxObjects; ++id) {
            if (!g_objects[id]) continue;
            const uint32_t type = g_objectFlags[id].typeId();
            flying += type == kRock;
            if (type != kFighter && type != kArcher) continue;
            const GameObject* soldier = g_objects[id];
            soldiers += !soldier->dead;
            fighting += !soldier->dead && soldier->target != 0;
        }
        ++samples;
        state.ResumeTiming();
    }
    state.counters["median_us"] = Quantile(us, 0.5);
    state.counters["p99_us"] = Quantile(us, 0.99);
    state.counters["rocks_in_flight"] = static_cast<double>(flying) / static_cast<double>(samples);
    state.counters["soldiers"] = static_cast<double>(soldiers) / static_cast<double>(samples);
    state.counters["fighting"] = static_cast<double>(fighting) / static_cast<double>(samples);
}
BENCHMARK(BM_BattleTick400v400)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
}  // namespace qvr
