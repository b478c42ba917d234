// The battle on the default data set, played in-process the way a player
// plays it: the real start, a box dragged around the units, a right click on
// the target, then fixed clock steps, each long enough for one simulation
// tick per frame.
#include "game_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "script/tables.h"
#include "world/map.h"
#include "world/objects/worker.h"

namespace qvr::test {

namespace {

// Longer than the tick interval, so that every frame runs one tick.
constexpr uint32_t kFrameMs = 30;

struct PixelBox {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

}  // namespace

class Battle : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartDefaultGame();
        ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
        g_game.lastSimTick = g_now;
    }
    void TearDown() override {
        ReleaseDefaultGamePictures();
        GameTest::TearDown();
    }

    static void Frame() {
        g_now += kFrameMs;
        g_game.Frame();
    }
    // The mouse at the screen point; the frame's input step reads it.
    static void MouseAt(int32_t x, int32_t y) {
        g_cursorX = x;
        g_cursorY = y;
        g_input.mouseDX = g_input.mouseDY = 0;
    }
    // Scrolls the view so that the map pixel (x, y) is near the middle of
    // the map view; returns where it lands on the screen.
    static ScreenPoint Centre(int32_t x, int32_t y) {
        g_game.SetViewPosition(x - 400, y - 224);
        return ScreenPoint{x - g_viewX, y - g_viewY};
    }
    static uint32_t OwnerSlot(uint32_t id) { return id / kIdsPerPlayer; }
    static uint8_t AiType(uint32_t id) { return g_objectTypes[g_objectFlags[id].typeId()].ai_type; }
    static bool Alive(uint32_t id) { return g_objects[id] && !g_objects[id]->dead && g_objectPos[id].onMap(); }

    // The local player's live units whose class passes `wanted`.
    template <class F>
    static std::vector<uint16_t> LocalUnits(F wanted) {
        std::vector<uint16_t> ids;
        const Player& local = *g_players[0];
        for (uint32_t id = local.firstId; id < local.endId; ++id) {
            if (Alive(id) && g_objectFlags[id].typeId() < TYPE_AIRBORNE_FIRST && wanted(AiType(id))) {
                ids.push_back(static_cast<uint16_t>(id));
            }
        }
        return ids;
    }

    // Drags a box around exactly `ids` over three frames (press, drag,
    // release) and checks that the selection is those units.
    void BoxSelect(const std::vector<uint16_t>& ids) {
        PixelBox b;
        for (uint16_t id : ids) {
            const int32_t x = static_cast<int32_t>(g_objectPos[id].x()), y = static_cast<int32_t>(g_objectPos[id].y());
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
        }
        const ScreenPoint centre = Centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        const int32_t halfW = (b.right - b.left) / 2 + 8, halfH = (b.bottom - b.top) / 2 + 8;
        ASSERT_LT(halfW, 390) << "the units do not fit on the screen";
        ASSERT_LT(halfH, 210) << "the units do not fit on the screen";
        MouseAt(centre.x - halfW, centre.y - halfH);
        g_input.mouseLeft = 0x80;
        g_input.leftClicked = 1;
        Frame();
        g_input.leftClicked = 0;
        MouseAt(centre.x + halfW, centre.y + halfH);
        Frame();
        g_input.mouseLeft = 0;
        Frame();
        std::vector<uint16_t> selected;
        RecountSelection(Local());
        const Selection& sel = SelectionOf(Local());
        selected.assign(sel.selection, sel.selection + sel.nSelUnits);
        EXPECT_EQ(selected, ids);
    }

    // A right click on the map pixel (x, y) in one frame; returns the cursor
    // type the frame saw there.
    uint16_t RightClickOn(int32_t x, int32_t y) {
        const ScreenPoint p = Centre(x, y);
        MouseAt(p.x, p.y);
        Frame();  // the cursor settles on its target
        g_input.rightClicked = 1;
        Frame();
        g_input.rightClicked = 0;
        return g_cursorType;
    }
};

// Workers sent to the tree nearest the deposit building chop it, carry the
// wood home and raise the stock.
TEST_P(Battle, WorkersOrderedToChopRaiseTheWoodStock) {
    Player& local = Local();
    // The enemy's slingers on the wall overlook the grove by the ladder and
    // would stone the workers; this is about the chopping round alone.
    for (uint32_t id = g_players[1]->firstId; id < g_players[1]->endId; ++id) {
        if (g_objects[id]) g_objects[id]->aggressive = 0;
    }
    ASSERT_GE(local.depositCount, 1u);
    const uint16_t deposit = local.depositIds[0];
    const int32_t depositCol = static_cast<int32_t>(g_objectPos[deposit].cellX());
    const int32_t depositRow = static_cast<int32_t>(g_objectPos[deposit].cellY());
    // The local player's chopping workers standing together.
    std::vector<uint16_t> workers = LocalUnits([](uint8_t ai) { return ai == AI_WORKER; });
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](uint16_t id) { return !(g_objects[id]->options & OPTION_CHOP); }),
                  workers.end());
    ASSERT_FALSE(workers.empty());
    const uint32_t firstType = g_objectFlags[workers[0]].typeId();
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [firstType](uint16_t id) { return g_objectFlags[id].typeId() != firstType; }),
                  workers.end());
    // The tree nearest the deposit building that the view can show under
    // the tree cursor.
    int32_t treeCol = -1, treeRow = -1, best = 1 << 30;
    for (int32_t row = 1; row < g_mapHeight; ++row) {
        for (int32_t col = 1; col < g_mapWidth; ++col) {
            if (!IsChoppableFeature(map[row][col].feature())) continue;
            const int32_t d = std::max(std::abs(col - depositCol), std::abs(row - depositRow));
            if (d >= best) continue;
            const ScreenPoint p = Centre(col * 32 + 16, row * 32 + 16);
            if (p.x < 0 || p.x >= 800 || p.y < 0 || p.y >= 440) continue;
            g_viewCursorX = p.x;
            g_viewCursorY = p.y;
            g_hoverObject = PickObjectAtCursor();
            if (g_game.GetCursorType() != CURSOR_TREE) continue;
            best = d;
            treeCol = col;
            treeRow = row;
        }
    }
    ASSERT_GE(treeCol, 0) << "no tree to chop";
    const uint32_t treeHitPoints = map[treeRow][treeCol].featureHitPoints();
    const uint32_t woodAtStart = local.stock1;

    BoxSelect(workers);
    EXPECT_EQ(RightClickOn(treeCol * 32 + 16, treeRow * 32 + 16), CURSOR_TREE);
    for (uint16_t id : workers) EXPECT_EQ(static_cast<Worker*>(g_objects[id])->repeatOrder, 4) << id;

    // A minute of play at most.
    int frames = 0;
    while (local.stock1 <= woodAtStart && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_GT(local.stock1, woodAtStart) << "after " << frames << " frames";
    const MapCell& tree = map[treeRow][treeCol];
    EXPECT_TRUE(!IsChoppableFeature(tree.feature()) || tree.featureHitPoints() < treeHitPoints);
    // A worker may be inside the deposit building, off the map, unloading.
    for (uint16_t id : workers) EXPECT_TRUE(g_objects[id] && !g_objects[id]->dead) << id;
}

// The soldiers sent against the enemy's nearest building bring it down; its
// id leaves the tables through the delete queue.
TEST_P(Battle, SoldiersOrderedToAttackDestroyAnEnemyBuilding) {
    const auto isSoldier = [](uint8_t ai) {
        return ai == AI_SOLDIER || ai == AI_FAST_GAIT_SOLDIER || ai == AI_IDLE_ANIM_SOLDIER ||
               ai == AI_DEPLOYABLE_SOLDIER;
    };
    const std::vector<uint16_t> soldiers = LocalUnits(isSoldier);
    ASSERT_FALSE(soldiers.empty());
    // The enemy building nearest the soldiers.
    ASSERT_NE(g_players[1], nullptr);
    const Player& enemy = *g_players[1];
    const uint32_t fromX = g_objectPos[soldiers[0]].x(), fromY = g_objectPos[soldiers[0]].y();
    uint16_t target = 0;
    int64_t best = INT64_MAX;
    for (uint32_t id = enemy.firstId; id < enemy.endId; ++id) {
        if (!Alive(id) || AiType(id) != AI_BUILDING) continue;
        const int64_t dx = int64_t(g_objectPos[id].x()) - fromX, dy = int64_t(g_objectPos[id].y()) - fromY;
        if (dx * dx + dy * dy >= best) continue;
        best = dx * dx + dy * dy;
        target = static_cast<uint16_t>(id);
    }
    ASSERT_NE(target, 0) << "the enemy has no building";

    BoxSelect(soldiers);
    const int32_t targetX = static_cast<int32_t>(g_objectPos[target].x());
    const int32_t targetY = static_cast<int32_t>(g_objectPos[target].y());
    EXPECT_EQ(RightClickOn(targetX, targetY), CURSOR_OTHER_OBJECT);
    for (uint16_t id : soldiers) EXPECT_EQ(g_objects[id]->target, target) << id;

    // Three minutes of play at most.
    uint32_t lowest = g_objectPos[target].hitPoints();
    int frames = 0;
    while (g_objects[target] && frames < 6000) {
        lowest = std::min(lowest, g_objectPos[target].hitPoints());
        Frame();
        ++frames;
    }
    ASSERT_EQ(g_objects[target], nullptr) << "after " << frames << " frames the building has " << lowest
                                          << " hit points";
    EXPECT_FALSE(g_objectPos[target].onMap());
    // The battle goes on without it.
    for (int n = 0; n < 200; ++n) Frame();
}

INSTANTIATE_TEST_SUITE_P(Formats, Battle, testing::Values(false), FormatName);

}  // namespace qvr::test
