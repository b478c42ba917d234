#include "world/path.h"

#include <cstdlib>
#include <cstring>

#include "shell/log.h"
#include "shell/random.h"
#include "world/map.h"
#include "platform/clock.h"

namespace qvr {

PathFinder g_pathFinder;

WaypointStack::WaypointStack(uint32_t capacity_)
    : points(static_cast<Waypoint*>(std::calloc(capacity_ ? capacity_ : 1, sizeof(Waypoint)))),
      count(0),
      capacity(points ? capacity_ : 0),
      truncated(false) {}

WaypointStack::~WaypointStack() { std::free(points); }

bool WaypointStack::Push(Waypoint point) {
    if (count < capacity) {
        points[count++] = point;
        return true;
    }
    truncated = true;
    if (capacity == 0) return false;
    std::memmove(points, points + 1, (capacity - 1) * sizeof(Waypoint));
    points[capacity - 1] = point;
    return false;
}

namespace {

struct Step {
    int dx, dy;
    uint32_t cost;
    uint8_t code;
};

// The neighbours in the order a node expands them: left, up-left, up,
// up-right, right, down-right, down, down-left.
constexpr Step kExpandOrder[8] = {
    {-1, 0, 5, DIR_LEFT},      {-1, -1, 7, DIR_UP_LEFT},   {0, -1, 5, DIR_UP},   {1, -1, 7, DIR_UP_RIGHT},
    {1, 0, 5, DIR_RIGHT},      {1, 1, 7, DIR_DOWN_RIGHT},  {0, 1, 5, DIR_DOWN},  {-1, 1, 7, DIR_DOWN_LEFT},
};

// Neighbours tried when a goal cell is not free, from a random index on.
constexpr int kGoalNeighbours[8][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// Border-trace directions, clockwise from up.
constexpr int kTraceSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

int Sign(int v) { return (v > 0) - (v < 0); }
int Abs(int v) { return v < 0 ? -v : v; }

uint32_t Heuristic(int x, int y, int goalX, int goalY) {
    const int dx = Abs(x - goalX);
    const int dy = Abs(y - goalY);
    return 32u * static_cast<uint32_t>(dx > dy ? dx : dy);
}

// With a start direction every step turns by at most 45 degrees.
bool TurnAllowed(uint8_t from, uint8_t to) {
    const int turn = (to - from) & 15;
    return turn == 0 || turn == 2 || turn == 14;
}

}  // namespace

bool TakeCutReplan(const WaypointStack& path, uint8_t* replans) {
    if (!path.truncated || *replans >= kMaxCutReplans) return false;
    ++*replans;
    return true;
}

bool PlannedPastStart(WaypointStack* path) {
    if (path->count > 1) return true;
    path->Clear();
    return false;
}

PathFinder::PathFinder()
    : startDirection(0),
      layer(0),
      clearance(1),
      startX(0),
      startY(0),
      goalX(0),
      goalY(0),
      goalAccepted(0),
      found(0),
      complete(0),
      elapsed(0),
      pathNodes(0),
      nodeCounter(0),
      propagated(0),
      firstBlock_(-1),
      lastBlock_(-1),
      traceSteps_(0) {}

PathFinder::~PathFinder() = default;

bool PathFinder::IsFree(int x, int y) const {
    if (!InGrid(x, y)) return false;
    const MapCell& cell = map[y][x];
    return cell.layer() == layer && cell.clearance() >= clearance && !cell.idleUnit();
}

void PathFinder::FindPathDefault(WaypointStack* path) {
    clearance = 1;
    startDirection = 0;
    layer = 0;
    FindPath(path);
}

int PathFinder::FindPathDirected(WaypointStack* path, uint8_t direction) {
    startDirection = direction;
    layer = 0;
    clearance = 3;
    FindPath(path);
    return 0;
}

void PathFinder::StraightPath(WaypointStack* path) {
    const uint32_t begin = GetTickCount();
    path->PushXY(goalX, goalY);
    path->PushXY(startX, startY);
    elapsed = GetTickCount() - begin;
}

// A goal that is not free moves to a free neighbour (from a random index),
// else to the first free cell at Manhattan distance 2, 3 or 4 inside the
// playable map.
void PathFinder::RelocateGoal() {
    const int k = Rand() % 8;
    for (int i = 0; i < 8; ++i) {
        const int* n = kGoalNeighbours[(k + i) % 8];
        if (IsFree(goalX + n[0], goalY + n[1])) {
            goalX = static_cast<uint16_t>(goalX + n[0]);
            goalY = static_cast<uint16_t>(goalY + n[1]);
            return;
        }
    }
    for (int d = 2; d <= 4; ++d) {
        for (int dx = -d; dx <= d; ++dx) {
            for (int dy = -d; dy <= d; ++dy) {
                if (Abs(dx) + Abs(dy) != d) continue;
                const int x = goalX + dx;
                const int y = goalY + dy;
                if (x < 1 || x > g_mapWidth - 1 || y < 1 || y > g_mapHeight - 1 || !IsFree(x, y)) continue;
                goalX = static_cast<uint16_t>(x);
                goalY = static_cast<uint16_t>(y);
                return;
            }
        }
    }
}

void PathFinder::FindPath(WaypointStack* path) {
    const uint32_t begin = GetTickCount();
    const bool accepted = goalAccepted != 0;
    goalAccepted = 0;
    found = complete = elapsed = pathNodes = nodeCounter = propagated = 0;
    traceSteps_ = 0;
    LogPrintfVerbose(&g_log, "start");
    if (startX == goalX && startY == goalY) {
        path->PushXY(goalX, goalY);
        return;
    }
    // A mover outside the grid has no route.
    if (!InGrid(startX, startY)) return;
    if (!IsFree(goalX, goalY)) RelocateGoal();
    for (;;) {
        if (startX == goalX && startY == goalY) {
            path->PushXY(goalX, goalY);
            LogPrintfVerbose(&g_log, " return in %d ms. \n", static_cast<int>(GetTickCount() - begin));
            return;
        }
        if (IsFree(goalX, goalY) && (accepted || GoalReachable())) {
            LogPrintfVerbose(&g_log, " begin in %d ms. ", static_cast<int>(GetTickCount() - begin));
            Search(path);
            LogPrintfVerbose(&g_log, " end in %d ms. \n", static_cast<int>(GetTickCount() - begin));
            elapsed = GetTickCount() - begin;
            return;
        }
        goalX = static_cast<uint16_t>(goalX + Sign(startX - goalX));
        goalY = static_cast<uint16_t>(goalY + Sign(startY - goalY));
    }
}

bool PathFinder::GoalReachable() {
    struct Cell {
        int x, y;
        bool operator==(const Cell&) const = default;
    };
    struct Crossing {
        Cell entry, exit;
    };
    Crossing crossings[kMaxCrossings];
    int crossingCount = 0;
    bool overflow = false;
    Cell entry{startX, startY};
    Cell lastFree = entry;
    bool blocked = false;
    auto visit = [&](Cell c) {
        const bool b = !IsFree(c.x, c.y);
        if (!blocked && b) {
            entry = lastFree;
        } else if (blocked && !b) {
            if (crossingCount == kMaxCrossings) {
                overflow = true;
            } else {
                crossings[crossingCount++] = {entry, c};
            }
        }
        if (!b) lastFree = c;
        blocked = b;
    };
    blocked = !IsFree(startX, startY);
    for (int x = startX;; x += Sign(goalX - startX)) {
        visit({x, startY});
        if (x == goalX) break;
    }
    blocked = !IsFree(goalX, startY);
    for (int y = startY;; y += Sign(goalY - startY)) {
        visit({goalX, y});
        if (y == goalY) break;
    }
    // Beyond what the record holds the trace cannot vouch for the goal; the
    // bounded search decides.
    if (overflow) return true;

    for (int i = 0; i < crossingCount;) {
        const Cell entryPoint = crossings[i].entry;
        const Cell exit = crossings[i].exit;
        int dir = entryPoint.x == exit.x ? (exit.y > entryPoint.y ? 4 : 0) : (exit.x > entryPoint.x ? 2 : 6);
        Cell at = entryPoint;
        for (;;) {
            int turns = 0;
            for (;;) {
                const Cell next{at.x + kTraceSteps[dir][0], at.y + kTraceSteps[dir][1]};
                if (next == entryPoint || IsFree(next.x, next.y)) break;
                if (turns++ == 7) return false;
                dir = (dir + 7) & 7;
            }
            at = {at.x + kTraceSteps[dir][0], at.y + kTraceSteps[dir][1]};
            dir = (dir + 2) & 7;
            // An obstacle along the map's edge or a maze can take the trace
            // far; past its budget the bounded search decides.
            if (++traceSteps_ > kMaxTraceSteps) return true;
            if (at.y != startY && at.x != goalX) continue;
            if (at == entryPoint) return false;
            int j = i;
            while (j < crossingCount && !(crossings[j].exit == at)) ++j;
            if (j < crossingCount) {
                i = j + 1;
                break;
            }
        }
    }
    return true;
}

int32_t PathFinder::NodeAt(int x, int y) const {
    const int32_t n = cellNode_[static_cast<size_t>(y) * kMapColumns + x];
    if (n < 0 || static_cast<size_t>(n) >= nodes_.size()) return -1;
    const Node& node = nodes_[n];
    return node.x == x && node.y == y ? n : -1;
}

int32_t PathFinder::NewNode(int x, int y, uint32_t g, uint8_t direction, int32_t parent) {
    Node node;
    node.h = Heuristic(x, y, goalX, goalY);
    node.g = g;
    node.f = g + node.h;
    node.x = static_cast<uint16_t>(x);
    node.y = static_cast<uint16_t>(y);
    node.direction = direction;
    node.closed = 0;
    node.childCount = 0;
    node.parent = parent;
    const int32_t n = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(node);
    cellNode_[static_cast<size_t>(y) * kMapColumns + x] = n;
    return n;
}

int32_t PathFinder::NewBlock(int32_t after) {
    const int32_t b = static_cast<int32_t>(blocks_.size());
    blocks_.push_back(OpenBlock{-1, 0, 0, 0, {}});
    if (after < 0) {
        firstBlock_ = b;
    } else {
        blocks_[b].next = blocks_[after].next;
        blocks_[after].next = b;
    }
    if (after == lastBlock_) lastBlock_ = b;
    return b;
}

// Puts the node at position `at` of the block; a full block splits in two.
void PathFinder::InsertInBlock(int32_t b, uint32_t at, int32_t n) {
    OpenBlock* block = &blocks_[b];
    if (block->begin > 0 && at == 0) {
        block->items[--block->begin] = n;
    } else {
        if (block->begin + block->count == kOpenBlockSize) {
            std::memmove(block->items, block->items + block->begin, block->count * sizeof(int32_t));
            block->begin = 0;
        }
        int32_t* items = block->items + block->begin;
        std::memmove(items + at + 1, items + at, (block->count - at) * sizeof(int32_t));
        items[at] = n;
    }
    if (nodes_[n].f > block->maxF) block->maxF = nodes_[n].f;
    if (++block->count < kOpenBlockSize) return;
    const int32_t s = NewBlock(b);
    block = &blocks_[b];
    OpenBlock& second = blocks_[s];
    const uint32_t half = kOpenBlockSize / 2;
    std::memcpy(second.items, block->items + half, (kOpenBlockSize - half) * sizeof(int32_t));
    second.count = kOpenBlockSize - half;
    block->count = half;
    block->maxF = second.maxF = 0;
    for (uint32_t i = 0; i < block->count; ++i)
        if (nodes_[block->items[i]].f > block->maxF) block->maxF = nodes_[block->items[i]].f;
    for (uint32_t i = 0; i < second.count; ++i)
        if (nodes_[second.items[i]].f > second.maxF) second.maxF = nodes_[second.items[i]].f;
}

// Before the first node whose f is not below the new one's, so that among
// equal f the newest comes first. Nodes whose f improved since keep their
// place (their block's maxF then only overstates, which costs a scan).
void PathFinder::InsertOpen(int32_t n) {
    const uint32_t f = nodes_[n].f;
    for (int32_t b = firstBlock_; b >= 0; b = blocks_[b].next) {
        OpenBlock& block = blocks_[b];
        if (block.maxF < f) continue;
        uint32_t below = 0;
        for (uint32_t i = 0; i < block.count; ++i) {
            const uint32_t other = nodes_[block.items[block.begin + i]].f;
            if (other >= f) {
                InsertInBlock(b, i, n);
                return;
            }
            if (other > below) below = other;
        }
        block.maxF = below;
    }
    int32_t last = lastBlock_;
    if (last < 0 || blocks_[last].count == kOpenBlockSize) last = NewBlock(last);
    InsertInBlock(last, blocks_[last].count, n);
}

int32_t PathFinder::PopOpen() {
    if (firstBlock_ < 0) return -1;
    OpenBlock& block = blocks_[firstBlock_];
    const int32_t n = block.items[block.begin++];
    if (--block.count == 0) {
        if (lastBlock_ == firstBlock_) lastBlock_ = -1;
        firstBlock_ = block.next;
    }
    return n;
}

void PathFinder::Expand(int32_t n) {
    for (const Step& step : kExpandOrder) {
        const Node& node = nodes_[n];
        if (startDirection != 0 && !TurnAllowed(node.direction, step.code)) continue;
        const int x = node.x + step.dx;
        const int y = node.y + step.dy;
        if (!IsFree(x, y)) continue;
        const uint32_t g = node.g + step.cost;
        int32_t m = NodeAt(x, y);
        if (m < 0) {
            m = NewNode(x, y, g, step.code, n);
            InsertOpen(m);
            nodes_[n].children[nodes_[n].childCount++] = m;
            continue;
        }
        nodes_[n].children[nodes_[n].childCount++] = m;
        Node& other = nodes_[m];
        if (g >= other.g) continue;
        other.parent = n;
        other.g = g;
        other.f = other.h + g;
        if (other.closed) Propagate(m);
    }
}

// Carries an improved cost to the children of a node, and on through every
// child it improves.
void PathFinder::Propagate(int32_t improved) {
    stack_.clear();
    stack_.push_back(improved);
    while (!stack_.empty()) {
        const int32_t p = stack_.back();
        stack_.pop_back();
        const Node& parent = nodes_[p];
        for (uint32_t i = 0; i < parent.childCount; ++i) {
            const int32_t c = parent.children[i];
            Node& child = nodes_[c];
            const uint32_t g = parent.g + (child.x != parent.x && child.y != parent.y ? 7 : 5);
            if (g >= child.g) continue;
            child.g = g;
            child.f = child.h + g;
            child.parent = p;
            ++propagated;
            stack_.push_back(c);
        }
    }
}

// Goal first, then every node where the route turns, then the start on top.
void PathFinder::BuildPath(int32_t last, WaypointStack* path) {
    bool whole = true;
    int32_t previous = -1;
    int stepX = 0;
    int stepY = 0;
    for (int32_t n = last; n >= 0; n = nodes_[n].parent) {
        ++pathNodes;
        if (previous >= 0) {
            const int dx = nodes_[n].x - nodes_[previous].x;
            const int dy = nodes_[n].y - nodes_[previous].y;
            if (dx != stepX || dy != stepY) {
                whole &= path->PushXY(nodes_[previous].x, nodes_[previous].y);
                stepX = dx;
                stepY = dy;
            }
        }
        previous = n;
    }
    whole &= path->PushXY(nodes_[0].x, nodes_[0].y);
    if (!whole) complete = 0;
}

void PathFinder::Search(WaypointStack* path) {
    if (cellNode_.empty()) cellNode_.assign(static_cast<size_t>(kMapRows) * kMapColumns, -1);
    nodes_.clear();
    blocks_.clear();
    firstBlock_ = lastBlock_ = -1;
    InsertOpen(NewNode(startX, startY, 0, startDirection, -1));
    int32_t best = 0;
    for (;;) {
        const int32_t n = PopOpen();
        if (n < 0) {
            found = 0;
            return;
        }
        nodes_[n].closed = 1;
        if (nodes_[n].h < nodes_[best].h) best = n;
        if (nodes_[n].x == goalX && nodes_[n].y == goalY) {
            found = complete = 1;
            BuildPath(n, path);
            return;
        }
        Expand(n);
        // Toward a goal that cannot be reached the search would flood the
        // whole region: past its bounds it takes the route to the node that
        // came nearest.
        if (++nodeCounter > kMaxExpansions || propagated > kMaxPropagated) {
            found = 1;
            complete = 0;
            BuildPath(best, path);
            path->truncated = true;
            return;
        }
    }
}

}  // namespace qvr
