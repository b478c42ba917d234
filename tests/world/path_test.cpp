#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "shell/random.h"
#include "support/path_cases.h"
#include "world/path.h"
#include "world_fixture.h"

namespace qvr {
namespace {

class PathTest : public WorldTest {
protected:
    // A free ground area of w x h cells from (0, 0), clearance 3; the grid
    // beyond it has clearance 0 and so is never free.
    static void OpenMap(int w, int h) {
        g_mapWidth = w;
        g_mapHeight = h;
        OpenGround(0, 0, w - 1, h - 1);
    }
    static void Block(int c, int r) { map[r][c].setLayer(LAYER_BLOCKED); }

    static void Find(int sx, int sy, int gx, int gy, WaypointStack* path) {
        path->Clear();
        g_pathFinder.startX = static_cast<uint16_t>(sx);
        g_pathFinder.startY = static_cast<uint16_t>(sy);
        g_pathFinder.goalX = static_cast<uint16_t>(gx);
        g_pathFinder.goalY = static_cast<uint16_t>(gy);
        g_pathFinder.FindPathDefault(path);
    }
    static std::vector<Waypoint> Route(int sx, int sy, int gx, int gy) {
        WaypointStack path(800);
        Find(sx, sy, gx, gy, &path);
        return Popped(&path);
    }
    // The points in the order a unit takes them: start first.
    static std::vector<Waypoint> Popped(WaypointStack* p) {
        std::vector<Waypoint> out;
        while (!p->IsEmpty()) out.push_back(p->Pop());
        return out;
    }
};

bool Is(const Waypoint& w, int x, int y) { return w.x == x && w.y == y; }

TEST(WaypointStackTest, PushPopAndOverflow) {
    WaypointStack s(3);
    s.PushXY(1, 1);
    s.Clear();
    s.PushXY(4, 7);
    EXPECT_TRUE(Is(s.Top(), 4, 7));
    EXPECT_TRUE(Is(s.Pop(), 4, 7));
    EXPECT_TRUE(s.IsEmpty());
    // Pushed goal first: on overflow the points nearest the goal go.
    for (int i = 0; i < 5; ++i) s.PushXY(i, 0);
    EXPECT_TRUE(s.truncated);
    EXPECT_EQ(s.count, 3u);
    EXPECT_TRUE(Is(s.Pop(), 4, 0));
    EXPECT_TRUE(Is(s.Pop(), 3, 0));
    EXPECT_TRUE(Is(s.Pop(), 2, 0));
    s.Clear();
    EXPECT_FALSE(s.truncated);
}

TEST_F(PathTest, StraightLShapedAndStartEqualsGoal) {
    OpenMap(50, 50);
    std::vector<Waypoint> r = Route(5, 20, 15, 20);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(Is(r[0], 5, 20));
    EXPECT_TRUE(Is(r[1], 15, 20));
    EXPECT_EQ(g_pathFinder.pathNodes, 11u);
    EXPECT_EQ(g_pathFinder.found, 1u);
    EXPECT_EQ(g_pathFinder.complete, 1u);

    // Straight steps cost less, so the route runs straight until the
    // diagonal remains.
    r = Route(5, 5, 15, 10);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(Is(r[0], 5, 5));
    EXPECT_TRUE(Is(r[1], 10, 5));
    EXPECT_TRUE(Is(r[2], 15, 10));

    r = Route(7, 7, 7, 7);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(Is(r[0], 7, 7));
    EXPECT_EQ(g_pathFinder.found, 0u);
}

TEST_F(PathTest, CellsOutsideTheGridAreNeverFree) {
    OpenMap(kMapColumns, kMapRows);
    EXPECT_FALSE(g_pathFinder.IsFree(-1, 5));
    EXPECT_FALSE(g_pathFinder.IsFree(kMapColumns, 5));
    EXPECT_FALSE(g_pathFinder.IsFree(5, kMapRows));
    // A goal beyond the grid walks back in; a route along the edge stays in.
    std::vector<Waypoint> r = Route(kMapColumns - 1, 0, 2000, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(Is(r[0], kMapColumns - 1, 0));
    r = Route(0, kMapRows - 1, kMapColumns - 1, kMapRows - 1);
    EXPECT_EQ(g_pathFinder.complete, 1u);
    EXPECT_EQ(r.size(), 2u);
    // A start beyond the grid gets no route.
    WaypointStack path(100);
    Find(3000, 10, 5, 5, &path);
    EXPECT_EQ(g_pathFinder.found, 0u);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(PathTest, BlockedGoalMovesToANeighbourFromTheRandomIndex) {
    OpenMap(50, 50);
    for (int r = 19; r <= 21; ++r)
        for (int c = 29; c <= 31; ++c) Block(c, r);
    map[20][31].setLayer(LAYER_GROUND);  // (31, 20): neighbour index 3
    map[21][30].setLayer(LAYER_GROUND);  // (30, 21): neighbour index 2
    const int offsets[8][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (uint32_t seed : {1u, 2u, 3u, 300u, 777u}) {
        uint32_t state = seed;
        const int k = NextRandom(state) % 8;
        int expect = -1;
        for (int i = 0; i < 8 && expect < 0; ++i) {
            const int n = (k + i) % 8;
            if (n == 2 || n == 3) expect = n;
        }
        Srand(seed);
        const std::vector<Waypoint> r = Route(5, 20, 30, 20);
        EXPECT_EQ(g_pathFinder.goalX, 30 + offsets[expect][0]) << seed;
        EXPECT_EQ(g_pathFinder.goalY, 20 + offsets[expect][1]) << seed;
        EXPECT_EQ(g_pathFinder.complete, 1u);
        EXPECT_TRUE(Is(r.back(), g_pathFinder.goalX, g_pathFinder.goalY));
    }
}

TEST_F(PathTest, GoalInAClosedRingIsWalkedBackOut) {
    OpenMap(60, 60);
    for (int i = 20; i <= 30; ++i) {
        Block(i, 20);
        Block(i, 30);
        Block(20, i);
        Block(30, i);
    }
    g_pathFinder.startX = 5;
    g_pathFinder.startY = 25;
    g_pathFinder.goalX = 25;
    g_pathFinder.goalY = 25;
    EXPECT_FALSE(g_pathFinder.GoalReachable());
    const std::vector<Waypoint> r = Route(5, 25, 25, 25);
    EXPECT_EQ(g_pathFinder.goalX, 19);
    EXPECT_EQ(g_pathFinder.goalY, 25);
    EXPECT_EQ(g_pathFinder.complete, 1u);
    ASSERT_EQ(r.size(), 2u);
    // A gap in the ring makes the goal reachable again.
    map[20][25].setLayer(LAYER_GROUND);
    EXPECT_TRUE(g_pathFinder.GoalReachable());
    Route(5, 25, 25, 25);
    EXPECT_EQ(g_pathFinder.goalX, 25);
    EXPECT_EQ(g_pathFinder.complete, 1u);
}

// A ring too long to trace afresh for every cell the goal walks back: the
// walk still ends just outside the ring, with a whole route there, instead
// of a search that floods the map up to its bounds.
TEST_F(PathTest, GoalInALargeRingIsWalkedBackOutToo) {
    OpenMap(kMapColumns - 41, kMapRows - 41);
    for (int i = 300; i <= 700; ++i) {
        Block(i, 300);
        Block(i, 700);
        Block(300, i);
        Block(700, i);
    }
    const std::vector<Waypoint> r = Route(100, 500, 500, 500);
    EXPECT_EQ(g_pathFinder.goalX, 299);
    EXPECT_EQ(g_pathFinder.goalY, 500);
    EXPECT_EQ(g_pathFinder.complete, 1u);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(Is(r.back(), 299, 500));
}

TEST_F(PathTest, IdleUnitsAndLowClearanceAreAvoided) {
    OpenMap(40, 40);
    // A column of idle units and one cell of too low clearance: the only
    // way across is (20, 39).
    for (int r = 0; r < 38; ++r) map[r][20].setIdleUnit(1);
    map[38][20].setClearance(0);
    const std::vector<Waypoint> r = Route(10, 10, 30, 10);
    EXPECT_EQ(g_pathFinder.complete, 1u);
    EXPECT_GE(r.size(), 4u);
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        // Walk each leg cell by cell: no idle cell but the crossing.
        int x = r[i].x, y = r[i].y;
        while (x != r[i + 1].x || y != r[i + 1].y) {
            x += (r[i + 1].x > x) - (r[i + 1].x < x);
            y += (r[i + 1].y > y) - (r[i + 1].y < y);
            EXPECT_TRUE(g_pathFinder.IsFree(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PathTest, StartDirectionLimitsEveryTurn) {
    OpenMap(40, 40);
    g_pathFinder.startX = 20;
    g_pathFinder.startY = 20;
    g_pathFinder.goalX = 10;
    g_pathFinder.goalY = 20;
    WaypointStack path(800);
    g_pathFinder.FindPathDirected(&path, DIR_RIGHT);
    EXPECT_EQ(g_pathFinder.complete, 1u);
    std::vector<Waypoint> r = Popped(&path);
    ASSERT_GE(r.size(), 3u);
    EXPECT_GT(r[1].x, 20);  // the first leg goes right, up-right or down-right
    auto code = [](const Waypoint& a, const Waypoint& b) {
        const int dx = (b.x > a.x) - (b.x < a.x);
        const int dy = (b.y > a.y) - (b.y < a.y);
        const int codes[3][3] = {{15, 1, 3}, {13, 0, 5}, {11, 9, 7}};
        return codes[dy + 1][dx + 1];
    };
    int previous = DIR_RIGHT;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        const int c = code(r[i], r[i + 1]);
        const int turn = (c - previous) & 15;
        EXPECT_TRUE(turn == 0 || turn == 2 || turn == 14) << i;
        previous = c;
    }
}

TEST_F(PathTest, UnreachableGoalEndsWithAPartialRoute) {
    OpenMap(1000, 790);
    // More obstacles on the line than the trace records, then a closed
    // ring around the goal.
    for (int k = 0; k < 55; ++k)
        for (int r = 399; r <= 401; ++r) Block(20 + 14 * k, r);
    for (int i = 890; i <= 910; ++i) {
        Block(i, 390);
        Block(i, 410);
    }
    for (int i = 390; i <= 410; ++i) {
        Block(890, i);
        Block(910, i);
    }
    const std::vector<Waypoint> r = Route(10, 400, 900, 400);
    EXPECT_EQ(g_pathFinder.found, 1u);
    EXPECT_EQ(g_pathFinder.complete, 0u);
    EXPECT_TRUE(g_pathFinder.nodeCounter == PathFinder::kMaxExpansions + 1 ||
                g_pathFinder.propagated > PathFinder::kMaxPropagated);
    ASSERT_GE(r.size(), 2u);
    EXPECT_TRUE(Is(r[0], 10, 400));
    // The partial route ends at the node that came nearest: beside the ring.
    const Waypoint end = r.back();
    EXPECT_GE(end.x, 880);
    EXPECT_LE(end.x, 889);
}

TEST_F(PathTest, MazeLongerThanTheStackKeepsTheStartSide) {
    // A winding corridor: wall rows with a gap at alternating ends.
    OpenMap(20, 130);
    for (int r = 2; r < 128; r += 2) {
        for (int c = 0; c < 20; ++c) Block(c, r);
        map[r][(r / 2) % 2 ? 18 : 1].setLayer(LAYER_GROUND);
    }
    WaypointStack whole(800);
    Find(10, 1, 10, 129, &whole);
    ASSERT_EQ(g_pathFinder.complete, 1u);
    ASSERT_GT(whole.count, 100u);
    const std::vector<Waypoint> all(whole.points, whole.points + whole.count);

    WaypointStack unit(100);
    Find(10, 1, 10, 129, &unit);
    EXPECT_EQ(g_pathFinder.found, 1u);
    EXPECT_EQ(g_pathFinder.complete, 0u);
    EXPECT_TRUE(unit.truncated);
    ASSERT_EQ(unit.count, 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        const Waypoint& kept = all[all.size() - 100 + i];
        EXPECT_TRUE(Is(unit.points[i], kept.x, kept.y)) << i;
    }
}

// A mover planning on toward a goal its route's first search accepted skips
// the border trace: a goal in a closed ring is then kept (and, the ring
// being closed, the search runs dry), where the trace walks it back out.
TEST_F(PathTest, AcceptedGoalSkipsTheBorderTrace) {
    OpenMap(30, 30);
    for (int i = 17; i <= 23; ++i) {
        Block(i, 17);
        Block(i, 23);
        Block(17, i);
        Block(23, i);
    }
    for (const bool accepted : {false, true}) {
        WaypointStack path(800);
        g_pathFinder.goalAccepted = accepted;
        Find(5, 20, 20, 20, &path);
        EXPECT_EQ(g_pathFinder.goalAccepted, 0u);
        EXPECT_EQ(g_pathFinder.goalX == 20 && g_pathFinder.goalY == 20, accepted);
        EXPECT_EQ(g_pathFinder.found, accepted ? 0u : 1u);
        EXPECT_EQ(path.IsEmpty(), accepted);
    }
}

// Goals that a search reaches, behind an obstacle whose border passes the
// trace's entry cell a second time before it reaches the far side: a dead
// end along the map's edge beside the entry. The trace must not take the
// second pass for a closed border.
TEST_F(PathTest, BorderPassingItsEntryAgainStillReachesTheFarSide) {
    struct Case {
        const char* rows[12];
        int sx, sy, gx, gy;
    };
    const Case cases[] = {
        // A wall below the start, reaching the map's right edge.
        {{"...S..", "..####", "......", "......", "......", "......"}, 3, 0, 3, 5},
        {{"..#..#.#S...", ".###.#...###", ".#.#.#..##..", "....#.#..##.", "..#.#...##..", "..#..#......",
          "..##..##.#..", "........#...", ".###.....G#.", "...#......#.", ".#........##", "#.##.....#.#"},
         8, 0, 9, 8},
    };
    for (const Case& c : cases) {
        ResetWorld();
        int w = 0, h = 0;
        while (h < 12 && c.rows[h]) ++h;
        w = static_cast<int>(std::strlen(c.rows[0]));
        OpenMap(w, h);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                if (c.rows[r][x] == '#') Block(x, r);
        g_pathFinder.layer = 0;
        g_pathFinder.clearance = 1;
        g_pathFinder.startX = static_cast<uint16_t>(c.sx);
        g_pathFinder.startY = static_cast<uint16_t>(c.sy);
        g_pathFinder.goalX = static_cast<uint16_t>(c.gx);
        g_pathFinder.goalY = static_cast<uint16_t>(c.gy);
        EXPECT_TRUE(g_pathFinder.GoalReachable()) << c.rows[0];
        const std::vector<Waypoint> r = Route(c.sx, c.sy, c.gx, c.gy);
        EXPECT_EQ(g_pathFinder.complete, 1u) << c.rows[0];
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(Is(r.back(), c.gx, c.gy)) << c.rows[0];
    }
}

// The search exactly as described: open and closed lists searched by a
// linear walk, children kept per node, the open list never re-sorted.
class ReferenceSearch {
public:
    struct Node {
        uint32_t f, g, h;
        int x, y;
        int direction;
        Node* parent;
        Node* children[8];
        Node* next;
    };
    bool found = false;
    std::vector<Waypoint> pushed;  // in push order: goal first
    uint32_t pathNodes = 0;
    uint32_t expansions = 0;

    void Run(int sx, int sy, int gx, int gy, int startDirection) {
        gx_ = gx;
        gy_ = gy;
        Node* start = Make(sx, sy, 0, startDirection, nullptr);
        open_ = start;
        static const int steps[8][4] = {{-1, 0, 5, 13}, {-1, -1, 7, 15}, {0, -1, 5, 1}, {1, -1, 7, 3},
                                        {1, 0, 5, 5},   {1, 1, 7, 7},    {0, 1, 5, 9},  {-1, 1, 7, 11}};
        while (open_) {
            Node* n = open_;
            open_ = n->next;
            n->next = closed_;
            closed_ = n;
            if (n->x == gx && n->y == gy) {
                found = true;
                Build(n, start);
                return;
            }
            for (const auto& s : steps) {
                if (startDirection) {
                    const int t = (s[3] - n->direction) & 15;
                    if (t != 0 && t != 2 && t != 14) continue;
                }
                const int x = n->x + s[0], y = n->y + s[1];
                if (!g_pathFinder.IsFree(x, y)) continue;
                const uint32_t g = n->g + s[2];
                if (Node* o = Find(open_, x, y)) {
                    AddChild(n, o);
                    if (g < o->g) Improve(o, n, g);
                } else if (Node* c = Find(closed_, x, y)) {
                    AddChild(n, c);
                    if (g < c->g) {
                        Improve(c, n, g);
                        Propagate(c);
                    }
                } else {
                    Node* m = Make(x, y, g, s[3], n);
                    Insert(m);
                    AddChild(n, m);
                }
            }
            ++expansions;
        }
    }

private:
    Node* Make(int x, int y, uint32_t g, int direction, Node* parent) {
        pool_.push_back(std::make_unique<Node>());
        Node* m = pool_.back().get();
        *m = Node{};
        const int dx = std::abs(x - gx_), dy = std::abs(y - gy_);
        m->h = 32u * static_cast<uint32_t>(std::max(dx, dy));
        m->g = g;
        m->f = g + m->h;
        m->x = x;
        m->y = y;
        m->direction = direction;
        m->parent = parent;
        return m;
    }
    static Node* Find(Node* list, int x, int y) {
        for (; list; list = list->next)
            if (list->x == x && list->y == y) return list;
        return nullptr;
    }
    static void AddChild(Node* n, Node* c) {
        for (Node*& slot : n->children)
            if (!slot) {
                slot = c;
                return;
            }
    }
    static void Improve(Node* n, Node* parent, uint32_t g) {
        n->parent = parent;
        n->g = g;
        n->f = n->h + g;
    }
    void Insert(Node* m) {
        Node** at = &open_;
        while (*at && (*at)->f < m->f) at = &(*at)->next;
        m->next = *at;
        *at = m;
    }
    static uint32_t Cost(Node* a, Node* b) { return (a->x != b->x && a->y != b->y) ? 7 : 5; }
    static void Propagate(Node* n) {
        std::vector<Node*> stack;
        auto relax = [&](Node* p) {
            for (Node* c : p->children) {
                if (!c) break;
                if (p->g + Cost(p, c) < c->g) {
                    c->g = p->g + Cost(p, c);
                    c->f = c->h + c->g;
                    c->parent = p;
                    stack.push_back(c);
                }
            }
        };
        relax(n);
        while (!stack.empty()) {
            Node* p = stack.back();
            stack.pop_back();
            relax(p);
        }
    }
    void Build(Node* goal, Node* start) {
        Node* previous = nullptr;
        int sx = 0, sy = 0;
        for (Node* n = goal; n; n = n->parent) {
            ++pathNodes;
            if (previous) {
                const int dx = n->x - previous->x, dy = n->y - previous->y;
                if (dx != sx || dy != sy) {
                    pushed.push_back({static_cast<uint16_t>(previous->x), static_cast<uint16_t>(previous->y)});
                    sx = dx;
                    sy = dy;
                }
            }
            previous = n;
        }
        pushed.push_back({static_cast<uint16_t>(start->x), static_cast<uint16_t>(start->y)});
    }

    int gx_ = 0, gy_ = 0;
    Node* open_ = nullptr;
    Node* closed_ = nullptr;
    std::vector<std::unique_ptr<Node>> pool_;
};

// Random maps of 48 x 48 cells in the grid's first corner and in its last,
// where the neighbours of the edge cells lie beyond the grid.
TEST_F(PathTest, RoutesEqualTheDescribedSearchOnRandomMaps) {
    uint32_t state = 12345;
    int compared = 0;
    struct Corner {
        int x, y;
    };
    for (const Corner o : {Corner{0, 0}, Corner{kMapColumns - 48, kMapRows - 48}})
        for (int trial = 0; trial < 300; ++trial) {
            ResetWorld();
            g_mapWidth = o.x + 48;
            g_mapHeight = o.y + 48;
            OpenGround(o.x, o.y, o.x + 47, o.y + 47);
            // Free ground at the grid's other side, out of reach: a step
            // across the edge that wrapped round a row would find it.
            const int far = o.x == 0 ? kMapColumns - 2 : 0;
            OpenGround(far, o.y, far + 1, o.y + 47);
            const int density = 10 + NextRandom(state) % 35;
            for (int r = 0; r < 48; ++r)
                for (int c = 0; c < 48; ++c)
                    if (NextRandom(state) % 100 < density) Block(o.x + c, o.y + r);
            const int sx = o.x + NextRandom(state) % 48, sy = o.y + NextRandom(state) % 48;
            const int gx = o.x + NextRandom(state) % 48, gy = o.y + NextRandom(state) % 48;
            map[sy][sx].setLayer(LAYER_GROUND);
            map[gy][gx].setLayer(LAYER_GROUND);
            const uint8_t direction = trial % 4 == 0 ? static_cast<uint8_t>(1 + 2 * (NextRandom(state) % 8)) : 0;

            WaypointStack path(800);
            g_pathFinder.startX = static_cast<uint16_t>(sx);
            g_pathFinder.startY = static_cast<uint16_t>(sy);
            g_pathFinder.goalX = static_cast<uint16_t>(gx);
            g_pathFinder.goalY = static_cast<uint16_t>(gy);
            g_pathFinder.startDirection = direction;
            g_pathFinder.layer = 0;
            g_pathFinder.clearance = 1;
            g_pathFinder.FindPath(&path);
            if (g_pathFinder.startX == g_pathFinder.goalX && g_pathFinder.startY == g_pathFinder.goalY) continue;

            ReferenceSearch ref;
            ref.Run(sx, sy, g_pathFinder.goalX, g_pathFinder.goalY, direction);
            ASSERT_EQ(g_pathFinder.found, ref.found ? 1u : 0u) << o.x << " " << trial;
            ASSERT_EQ(g_pathFinder.nodeCounter, ref.expansions) << o.x << " " << trial;
            if (!ref.found) continue;
            ASSERT_EQ(g_pathFinder.pathNodes, ref.pathNodes) << o.x << " " << trial;
            ASSERT_EQ(path.count, ref.pushed.size()) << o.x << " " << trial;
            for (uint32_t i = 0; i < path.count; ++i) {
                ASSERT_TRUE(Is(path.points[i], ref.pushed[i].x, ref.pushed[i].y)) << o.x << " " << trial << " point " << i;
            }
            ++compared;
        }
    EXPECT_GT(compared, 100);
}

// Routes, goals and search counts on full-size maps, folded into one
// checksum per map. The sums were taken from the search whose open list was
// one sorted walk; any change to the order in which nodes are taken, to the
// bounds or to the border trace shows here. Far queries run into the
// expansion bound, so the partial routes are covered too.
struct GoldenMap {
    const char* name;
    int density;     // per cent of the cells blocked at random
    int walls;       // long walls, rings and cups laid over them
    uint32_t seed;
    uint32_t sum;
};

void Fold(uint32_t* sum, uint32_t v) {
    for (int i = 0; i < 4; ++i) *sum = (*sum ^ ((v >> (8 * i)) & 0xff)) * 16777619u;
}

// The goal used, the results, the counts and the route of the last search.
void FoldSearch(uint32_t* sum, const WaypointStack& path) {
    const PathFinder& p = g_pathFinder;
    for (uint32_t v : {uint32_t{p.goalX}, uint32_t{p.goalY}, p.found, p.complete, p.pathNodes, p.nodeCounter,
                       p.propagated, path.count, uint32_t{path.truncated}})
        Fold(sum, v);
    for (uint32_t i = 0; i < path.count; ++i) Fold(sum, path.points[i].x | uint32_t{path.points[i].y} << 16);
}

void LayWalls(uint32_t* state, int count) {
    for (int k = 0; k < count; ++k) {
        const int x = 20 + NextRandom(*state) % (kMapColumns - 200);
        const int y = 20 + NextRandom(*state) % (kMapRows - 200);
        const int size = 10 + NextRandom(*state) % 150;
        const int kind = NextRandom(*state) % 4;
        for (int i = 0; i <= size; ++i) {
            if (kind == 0) map[y][x + i].setLayer(LAYER_BLOCKED);   // a row wall
            if (kind == 1) map[y + i][x].setLayer(LAYER_BLOCKED);   // a column wall
            if (kind >= 2) {                                         // a cup, or a ring
                map[y + size][x + i].setLayer(LAYER_BLOCKED);
                map[y + i][x].setLayer(LAYER_BLOCKED);
                map[y + i][x + size].setLayer(LAYER_BLOCKED);
                if (kind == 3) map[y][x + i].setLayer(LAYER_BLOCKED);
            }
        }
    }
}

TEST_F(PathTest, RoutesOnFullSizeMapsKeepTheirChecksums) {
    const GoldenMap maps[] = {
        {"open with walls", 0, 40, 7, 0xd0b337e8},  // rings no longer run the trace out of steps
        {"sparse", 15, 0, 11, 0x49e9ff09},
        {"sparse with walls", 20, 25, 13, 0x42d94afd},
        {"dense", 35, 0, 17, 0xbcae9eaf},
        {"islands", 58, 0, 19, 0xa4e683f4},  // the trace sees past a border that passes its entry again
    };
    for (const GoldenMap& m : maps) {
        ResetWorld();
        OpenMap(kMapColumns - 41, kMapRows - 41);
        uint32_t state = m.seed;
        for (auto& row : map)
            for (MapCell& cell : row)
                if (static_cast<int>(NextRandom(state) % 100) < m.density) cell.setLayer(LAYER_BLOCKED);
        LayWalls(&state, m.walls);
        for (int i = 0; i < 200; ++i) map[NextRandom(state) % kMapRows][NextRandom(state) % kMapColumns].setIdleUnit(1);
        Srand(m.seed);
        uint32_t sum = 2166136261u;
        WaypointStack path(800);
        for (int q = 0; q < 24; ++q) {
            // Near queries around a random start, then far ones across the map.
            const int sx = NextRandom(state) % g_mapWidth, sy = NextRandom(state) % g_mapHeight;
            const int reach = q < 16 ? 80 : 1000;
            const int gx = std::clamp(sx + static_cast<int>(NextRandom(state) % (2 * reach)) - reach, 0, g_mapWidth - 1);
            const int gy = std::clamp(sy + static_cast<int>(NextRandom(state) % (2 * reach)) - reach, 0, g_mapHeight - 1);
            map[sy][sx].setLayer(LAYER_GROUND);
            path.Clear();
            g_pathFinder.startX = static_cast<uint16_t>(sx);
            g_pathFinder.startY = static_cast<uint16_t>(sy);
            g_pathFinder.goalX = static_cast<uint16_t>(gx);
            g_pathFinder.goalY = static_cast<uint16_t>(gy);
            if (q % 4 == 3) {
                g_pathFinder.FindPathDirected(&path, static_cast<uint8_t>(1 + 2 * (q % 8)));
            } else {
                g_pathFinder.FindPathDefault(&path);
            }
            FoldSearch(&sum, path);
        }
        EXPECT_EQ(sum, m.sum) << m.name << ": 0x" << std::hex << sum;
    }
}

// The searches that cost most, on the full-size map blocked at random that
// the benchmarks time: most run into the bounds (a cut-off goal behind more
// obstacles than the trace records, a cup, a long wall), so the partial
// routes, the cost propagation and the order in which it improves nodes all
// show in the sums, which were taken before the search's nodes, neighbour
// loop and propagation were laid out for speed.
TEST_F(PathTest, WorstCaseSearchesKeepTheirChecksums) {
    const struct {
        WorstCase which;
        const char* name;
        uint32_t sum;
    } cases[] = {
        {kCutOff, "goal cut off", 0xa844f190},
        {kRing, "goal in a ring", 0xb6465325},
        {kCup, "goal in a cup", 0xe8c217fa},
        {kLongWall, "long wall", 0x0a023591},
    };
    for (const auto& c : cases) {
        FillRandomPathMap(2024, 30);
        const std::vector<PathQuery> queries = LayWorstCase(c.which);
        Srand(300);
        uint32_t sum = 2166136261u;
        WaypointStack path(800);
        for (const PathQuery& q : queries)
            for (const uint8_t direction : {uint8_t{0}, uint8_t{DIR_RIGHT}}) {
                path.Clear();
                g_pathFinder.startX = static_cast<uint16_t>(q.sx);
                g_pathFinder.startY = static_cast<uint16_t>(q.sy);
                g_pathFinder.goalX = static_cast<uint16_t>(q.gx);
                g_pathFinder.goalY = static_cast<uint16_t>(q.gy);
                if (direction) {
                    g_pathFinder.FindPathDirected(&path, direction);
                } else {
                    g_pathFinder.FindPathDefault(&path);
                }
                FoldSearch(&sum, path);
            }
        EXPECT_EQ(sum, c.sum) << c.name << ": 0x" << std::hex << sum;
    }
}

}  // namespace
}  // namespace qvr
