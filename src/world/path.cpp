#include "world/path.h"

#include <algorithm>
#include <array>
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

// The cell each step of that order reaches, as an offset in the grid.
constexpr int kCellSteps[8] = {-1, -1 - kMapColumns, -kMapColumns, 1 - kMapColumns,
                               1,  1 + kMapColumns,  kMapColumns,  -1 + kMapColumns};

// The search's per-cell state (`cells_`, `seen_`) lies in rows longer
// than the grid's by 16 cells: rows a power of two bytes apart put a
// column of cells, and the three rows round a cell that an expansion and a
// cost propagation read, in the same few sets of the data cache.
constexpr int kStateColumns = kMapColumns + 16;
constexpr size_t kStateCells = static_cast<size_t>(kMapRows) * kStateColumns;
constexpr int kStateSteps[8] = {-1, -1 - kStateColumns, -kStateColumns, 1 - kStateColumns,
                                1,  1 + kStateColumns,  kStateColumns,  -1 + kStateColumns};
uint32_t StateIndex(int x, int y) { return static_cast<uint32_t>(y) * kStateColumns + static_cast<uint32_t>(x); }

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

// With a start direction every step turns by at most 45 degrees: the
// neighbours, as bits in expansion order, that a node created by a step of
// each code may try.
constexpr std::array<uint8_t, 16> TurnMasks() {
    std::array<uint8_t, 16> masks{};
    for (int from = 0; from < 16; ++from)
        for (int k = 0; k < 8; ++k) {
            const int turn = (kExpandOrder[k].code - from) & 15;
            if (turn == 0 || turn == 2 || turn == 14) masks[from] |= static_cast<uint8_t>(1 << k);
        }
    return masks;
}
constexpr std::array<uint8_t, 16> kTurnMasks = TurnMasks();

// The bits of a cell that decide whether it is free: the idle-unit bit,
// the height, the clearance and the layer.
constexpr int kFreeKindShift = 25;
uint32_t FreeKind(const MapCell& cell) { return static_cast<uint32_t>(cell.bits >> kFreeKindShift) & 0xff; }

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
      stamp_(0),
      traceSteps_(0),
      border_{},
      freeKinds_{},
      kindsValid_(false),
      kindsLayer_(0),
      kindsClearance_(0) {}

PathFinder::~PathFinder() = default;

bool PathFinder::IsFree(int x, int y) const { return InGrid(x, y) && FreeCell(map[y][x]); }

bool PathFinder::FreeCell(const MapCell& cell) const {
    return cell.layer() == layer && cell.clearance() >= clearance && !cell.idleUnit();
}

// The free test of every kind of cell, for the neighbour loop; kept while
// the layer and the clearance stay.
void PathFinder::MarkFreeKinds() {
    if (kindsValid_ && kindsLayer_ == layer && kindsClearance_ == clearance) return;
    kindsValid_ = true;
    kindsLayer_ = layer;
    kindsClearance_ = clearance;
    std::memset(freeKinds_, 0, sizeof freeKinds_);
    for (uint32_t kind = 0; kind < 256; ++kind)
        if (FreeCell(MapCell{uint64_t{kind} << kFreeKindShift})) freeKinds_[kind >> 6] |= uint64_t{1} << (kind & 63);
}

// The free neighbours of a cell as bits in expansion order.
uint32_t PathFinder::FreeNeighbours(int x, int y) const {
    auto free = [this](const MapCell& cell) {
        const uint32_t kind = FreeKind(cell);
        return static_cast<uint32_t>(freeKinds_[kind >> 6] >> (kind & 63)) & 1;
    };
    uint32_t mask = 0;
    if (x > 0 && x < kMapColumns - 1 && y > 0 && y < kMapRows - 1) {
        const MapCell* cell = &map[y][x];
        for (int k = 0; k < 8; ++k) mask |= free(cell[kCellSteps[k]]) << k;
        return mask;
    }
    for (int k = 0; k < 8; ++k) {
        const int nx = x + kExpandOrder[k].dx, ny = y + kExpandOrder[k].dy;
        if (InGrid(nx, ny)) mask |= free(map[ny][nx]) << k;
    }
    return mask;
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
    border_.valid = false;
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

void PathFinder::KeepBorder(int entryX, int entryY, int dir) {
    ClosedBorder& b = border_;
    b.valid = true;
    b.entryX = entryX;
    b.entryY = entryY;
    b.dir = dir;
    b.onStartRow.clear();
    b.byColumn.resize(b.cells.size());
    for (uint32_t k = 0; k < b.cells.size(); ++k) {
        if (b.cells[k].y == startY) b.onStartRow.push_back(k);
        b.byColumn[k] = k;
    }
    std::stable_sort(b.byColumn.begin(), b.byColumn.end(),
                     [&](uint32_t l, uint32_t r) { return b.cells[l].x < b.cells[r].x; });
}

// What tracing the kept border again from its entry would meet: in trace
// order, its cells on the start's row or the goal's column, other than the
// entry, that are the exit of crossing `from` or a later one. Returns that
// crossing, or -1 when the border closes without meeting one.
int PathFinder::MetCrossing(int from, const Crossing* crossings, int count) const {
    const ClosedBorder& b = border_;
    const int x = goalX;
    auto col = std::lower_bound(b.byColumn.begin(), b.byColumn.end(), x,
                                [&](uint32_t k, int v) { return b.cells[k].x < v; });
    const auto colEnd = std::upper_bound(col, b.byColumn.end(), x,
                                         [&](int v, uint32_t k) { return v < b.cells[k].x; });
    auto row = b.onStartRow.begin();
    while (row != b.onStartRow.end() || col != colEnd) {
        uint32_t k;
        if (col == colEnd || (row != b.onStartRow.end() && *row <= *col)) {
            k = *row++;
            if (col != colEnd && *col == k) ++col;
        } else {
            k = *col++;
        }
        const Waypoint at = b.cells[k];
        if (at.x == b.entryX && at.y == b.entryY) continue;
        for (int j = from; j < count; ++j)
            if (crossings[j].exit.x == at.x && crossings[j].exit.y == at.y) return j;
    }
    return -1;
}

bool PathFinder::GoalReachable() {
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
        if (border_.valid && border_.entryX == entryPoint.x && border_.entryY == entryPoint.y && border_.dir == dir) {
            const int j = MetCrossing(i, crossings, crossingCount);
            if (j < 0) return false;
            i = j + 1;
            continue;
        }
        border_.valid = false;
        border_.cells.clear();
        const int firstStep = dir;
        Cell at = entryPoint;
        int firstDir = -1;  // the way the tracer first left the entry
        for (;;) {
            int turns = 0;
            for (;;) {
                const Cell next{at.x + kTraceSteps[dir][0], at.y + kTraceSteps[dir][1]};
                if (next == entryPoint || IsFree(next.x, next.y)) break;
                if (turns++ == 7) return false;
                dir = (dir + 7) & 7;
            }
            // The border has closed only when the tracer would leave the
            // entry the way it first did: a border that merely passes the
            // entry again (a dead end beside it, the map's edge) goes on.
            if (at == entryPoint) {
                if (dir == firstDir) {
                    KeepBorder(entryPoint.x, entryPoint.y, firstStep);
                    return false;
                }
                if (firstDir < 0) firstDir = dir;
            }
            at = {at.x + kTraceSteps[dir][0], at.y + kTraceSteps[dir][1]};
            dir = (dir + 2) & 7;
            border_.cells.push_back(Waypoint{static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)});
            // An obstacle along the map's edge or a maze can take the trace
            // far; past its budget the bounded search decides.
            if (++traceSteps_ > kMaxTraceSteps) return true;
            if (at.y != startY && at.x != goalX) continue;
            if (at == entryPoint) continue;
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

int32_t PathFinder::NewNode(int x, int y, uint32_t g, uint8_t direction, uint8_t parentStep) {
    Node node;
    node.h = Heuristic(x, y, goalX, goalY);
    node.f = g + node.h;
    node.next = -1;
    node.run = -1;
    node.x = static_cast<uint16_t>(x);
    node.y = static_cast<uint16_t>(y);
    const int32_t n = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(node);
    const uint32_t cell = StateIndex(x, y);
    cells_[cell] = CellState{n, g, 0, parentStep, 0, direction};
    seen_[cell] = stamp_;
    return n;
}

void PathFinder::KeySet::Reset() {
    if (words[0].empty()) {
        words[0].assign(kKeyRange / 64, 0);
        words[1].assign(kKeyRange / 64 / 64, 0);
        words[2].assign(kKeyRange / 64 / 64 / 64, 0);
        return;
    }
    for (uint32_t key = Next(0); key != kNoKey; key = Next(key)) Erase(key);
}

void PathFinder::KeySet::Insert(uint32_t key) {
    for (std::vector<uint64_t>& level : words) {
        level[key >> 6] |= uint64_t{1} << (key & 63);
        key >>= 6;
    }
}

void PathFinder::KeySet::Erase(uint32_t key) {
    for (std::vector<uint64_t>& level : words) {
        level[key >> 6] &= ~(uint64_t{1} << (key & 63));
        if (level[key >> 6] != 0) return;
        key >>= 6;
    }
}

bool PathFinder::KeySet::Contains(uint32_t key) const { return words[0][key >> 6] >> (key & 63) & 1; }

// Up the levels until a word holds a key at or after the place, then down
// through the first key of each word.
uint32_t PathFinder::KeySet::Next(uint32_t key) const {
    int level = 0;
    uint32_t at = key;
    for (;;) {
        if ((at >> 6) >= words[level].size()) return kNoKey;
        const uint64_t bits = words[level][at >> 6] & (~uint64_t{0} << (at & 63));
        if (bits != 0) {
            at = (at & ~63u) + static_cast<uint32_t>(__builtin_ctzll(bits));
            break;
        }
        if (level == 2) return kNoKey;
        at = (at >> 6) + 1;
        ++level;
    }
    while (level > 0) {
        --level;
        at = at * 64 + static_cast<uint32_t>(__builtin_ctzll(words[level][at]));
    }
    return at;
}

uint32_t PathFinder::KeySet::Previous(uint32_t key) const {
    int level = 0;
    if (key == 0) return kNoKey;
    uint32_t at = key - 1;
    for (;;) {
        const uint32_t bit = at & 63;
        const uint64_t mask = bit == 63 ? ~uint64_t{0} : (uint64_t{2} << bit) - 1;
        const uint64_t bits = words[level][at >> 6] & mask;
        if (bits != 0) {
            at = (at & ~63u) + 63u - static_cast<uint32_t>(__builtin_clzll(bits));
            break;
        }
        if (level == 2 || (at >> 6) == 0) return kNoKey;
        at = (at >> 6) - 1;
        ++level;
    }
    while (level > 0) {
        --level;
        at = at * 64 + 63u - static_cast<uint32_t>(__builtin_clzll(words[level][at]));
    }
    return at;
}

// A run of the one node, keyed by its f; no run holds that key yet.
int32_t PathFinder::NewRun(int32_t n) {
    const int32_t r = static_cast<int32_t>(runs_.size());
    const uint32_t key = nodes_[n].f;
    runs_.push_back(OpenRun{n, n, key, 0});
    runOfKey_[key] = r;
    openKeys_.Insert(key);
    nodes_[n].next = -1;
    nodes_[n].run = r;
    return r;
}

void PathFinder::Append(int32_t r, int32_t n) {
    OpenRun& run = runs_[r];
    nodes_[run.tail].next = n;
    run.tail = n;
    if (nodes_[n].f < run.key) run.mixed = 1;
    nodes_[n].next = -1;
    nodes_[n].run = r;
}

// Cuts the nodes from `from` to the end of its run into runs again, after
// the run `run` (-1: none; the nodes then follow no run): a node above every
// f before it leads a new run, any other follows the run before it.
void PathFinder::Recut(int32_t from, int32_t r) {
    while (from >= 0) {
        const int32_t next = nodes_[from].next;
        if (r < 0 || nodes_[from].f > runs_[r].key) {
            r = NewRun(from);
        } else {
            Append(r, from);
        }
        from = next;
    }
}

// Before the first node whose f is not below the new one's, so that among
// equal f the newest comes first: the lead of the first run whose key is
// not below it. A run of an equal key takes the node as its new lead.
void PathFinder::InsertOpen(int32_t n) {
    const uint32_t f = nodes_[n].f;
    if (!openKeys_.Contains(f)) {
        NewRun(n);
        return;
    }
    const int32_t r = runOfKey_[f];
    nodes_[n].next = runs_[r].head;
    nodes_[n].run = r;
    runs_[r].head = n;
}

int32_t PathFinder::PopOpen() {
    const uint32_t key = openKeys_.Next(0);
    if (key == kNoKey) return -1;
    const int32_t r = runOfKey_[key];
    OpenRun& run = runs_[r];
    const int32_t n = run.head;
    if (n == run.tail) {
        openKeys_.Erase(key);
        return n;
    }
    run.head = nodes_[n].next;
    // Followers all of the key stay one run under the next of them.
    if (!run.mixed) return n;
    openKeys_.Erase(key);
    Recut(run.head, -1);
    return n;
}

// An open node's f has fallen. A follower stays where it is; a run's lead
// may now be at most the key before it, and followers above its new f lead
// runs of their own.
void PathFinder::Lowered(int32_t n) {
    const int32_t r = nodes_[n].run;
    OpenRun& run = runs_[r];
    if (run.head != n) {
        run.mixed = 1;
        return;
    }
    const uint32_t before = openKeys_.Previous(run.key);
    const int32_t previous = before == kNoKey ? -1 : runOfKey_[before];
    if (!run.mixed && n != run.tail) {
        // The followers, all of the key, keep it without their lead.
        run.head = nodes_[n].next;
        nodes_[n].next = -1;
        Recut(n, previous);
        return;
    }
    openKeys_.Erase(run.key);
    Recut(n, previous);
}

// A cell's node has a lower g by the step `step` from its new parent: an
// open node takes the f that goes with it, keeping its place in the list.
void PathFinder::Improve(uint32_t cell, uint32_t g, int step) {
    CellState& state = cells_[cell];
    state.g = g;
    state.parentStep = static_cast<uint8_t>(step);
    if (state.closed) return;
    Node& node = nodes_[state.node];
    node.f = node.h + g;
    Lowered(state.node);
}

void PathFinder::Expand(int32_t n) {
    const int x = nodes_[n].x, y = nodes_[n].y;
    const uint32_t cell = StateIndex(x, y);
    uint32_t tried = FreeNeighbours(x, y);
    if (startDirection != 0) tried &= kTurnMasks[cells_[cell].direction & 15];
    cells_[cell].children = static_cast<uint8_t>(tried);
    // Costs only rise along a propagation, so none reaches back to this
    // node's own g while it expands.
    const uint32_t g0 = cells_[cell].g;
    for (; tried != 0; tried &= tried - 1) {
        const int k = __builtin_ctz(tried);
        const Step& step = kExpandOrder[k];
        const uint32_t g = g0 + step.cost;
        const uint32_t next = cell + kStateSteps[k];
        if (seen_[next] != stamp_) {
            InsertOpen(NewNode(x + step.dx, y + step.dy, g, step.code, static_cast<uint8_t>(k)));
            continue;
        }
        const CellState& other = cells_[next];
        if (g >= other.g) continue;
        const bool closed = other.closed;
        Improve(next, g, k);
        if (closed) Propagate(next);
    }
}

// Carries an improved cost to the children of a node, and on through every
// child it improves, last improved first. The stack grows by hand: a node
// can be improved more than once in one propagation, so its depth has no
// bound worth reserving.
void PathFinder::Propagate(uint32_t improved) {
    if (stack_.size() < 64) stack_.resize(64);
    uint32_t* stack = stack_.data();
    size_t top = 0;
    const CellState* const cells = cells_.data();
    stack[top++] = improved;
    uint32_t count = 0;
    while (top != 0) {
        const uint32_t p = stack[--top];
        const CellState* const parent = cells + p;
        const uint32_t parentG = parent->g;
        const uint32_t children = parent->children;
        if (top + 8 > stack_.size()) {
            stack_.resize(2 * stack_.size());
            stack = stack_.data();
        }
        for (int k = 0; k < 8; ++k) {
            if (!(children >> k & 1)) continue;
            const uint32_t g = parentG + kExpandOrder[k].cost;
            if (g >= parent[kStateSteps[k]].g) continue;
            const uint32_t c = p + kStateSteps[k];
            Improve(c, g, k);
            ++count;
            stack[top++] = c;
        }
    }
    propagated += count;
}

// Goal first, then every node where the route turns, then the start on top.
void PathFinder::BuildPath(int32_t last, WaypointStack* path) {
    bool whole = true;
    int previousX = -1, previousY = -1;
    int stepX = 0;
    int stepY = 0;
    int x = nodes_[last].x, y = nodes_[last].y;
    for (;;) {
        ++pathNodes;
        if (previousX >= 0) {
            const int dx = x - previousX;
            const int dy = y - previousY;
            if (dx != stepX || dy != stepY) {
                whole &= path->PushXY(previousX, previousY);
                stepX = dx;
                stepY = dy;
            }
        }
        previousX = x;
        previousY = y;
        const uint8_t step = cells_[StateIndex(x, y)].parentStep;
        if (step == kNoStep) break;
        x -= kExpandOrder[step].dx;
        y -= kExpandOrder[step].dy;
    }
    whole &= path->PushXY(nodes_[0].x, nodes_[0].y);
    if (!whole) complete = 0;
}

void PathFinder::Search(WaypointStack* path) {
    if (cells_.empty()) cells_.resize(kStateCells);
    if (seen_.empty() || ++stamp_ == 0) {
        seen_.assign(kStateCells, 0);
        stamp_ = 1;
    }
    if (runOfKey_.empty()) runOfKey_.assign(kKeyRange, -1);
    MarkFreeKinds();
    nodes_.clear();
    runs_.clear();
    openKeys_.Reset();
    InsertOpen(NewNode(startX, startY, 0, startDirection, kNoStep));
    int32_t best = 0;
    for (;;) {
        const int32_t n = PopOpen();
        if (n < 0) {
            found = 0;
            return;
        }
        cells_[StateIndex(nodes_[n].x, nodes_[n].y)].closed = 1;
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
