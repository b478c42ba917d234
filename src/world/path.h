// Path finding on the map grid. A caller fills in the start and goal cells,
// the layer the mover walks on and the clearance it needs, and asks the one
// global path finder for a route; it moves an unreachable goal to a
// reachable cell nearby, rejects goals cut off behind an obstacle with a
// border trace, runs an A* search over the 8-connected grid and delivers the
// route as a stack of waypoints: the goal, every corner, the start on top.
#pragma once

#include <cstdint>
#include <vector>

namespace qvr {

struct MapCell;

struct Waypoint {
    uint16_t x;
    uint16_t y;
};
static_assert(sizeof(Waypoint) == 4);

class WaypointStack {
public:
    explicit WaypointStack(uint32_t capacity);
    ~WaypointStack();
    WaypointStack(const WaypointStack&) = delete;
    WaypointStack& operator=(const WaypointStack&) = delete;

    // On a full stack the bottom point (the one nearest the goal) is dropped
    // so that the start and the corners nearest it stay; `truncated` is set
    // and the call returns false. Pop leaves `truncated` as it is; Clear
    // resets it.
    bool Push(Waypoint point);
    bool PushXY(uint32_t x, uint32_t y) {
        return Push(Waypoint{static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
    }
    // Callers test IsEmpty first.
    Waypoint Pop() { return points[--count]; }
    Waypoint Top() const { return points[count - 1]; }
    bool IsEmpty() const { return count == 0; }
    void Clear() {
        count = 0;
        truncated = false;
    }

    Waypoint* points;
    uint32_t count;
    uint32_t capacity;
    // The route stops short of the goal: points nearest the goal were
    // dropped, or the search gave up on the way. A mover plans on from its
    // last point.
    bool truncated;
};

// How often a mover plans on from the end of a route cut short, per order:
// enough for a route many times longer than a stack holds, while a goal
// that is never reached ends the walk after this many.
constexpr uint8_t kMaxCutReplans = 16;

// Whether the route in `path`, walked to its end, was cut short and may be
// planned on once more; counts that plan in `replans`.
bool TakeCutReplan(const WaypointStack& path, uint8_t* replans);
// After planning on: whether the new plan gets past its start; when not,
// the route is emptied and the walk ends.
bool PlannedPastStart(WaypointStack* path);

// Direction codes of the eight steps (x right, y down): odd numbers
// clockwise from up, straight steps cost 5, diagonal ones 7.
enum : uint8_t {
    DIR_UP = 1,
    DIR_UP_RIGHT = 3,
    DIR_RIGHT = 5,
    DIR_DOWN_RIGHT = 7,
    DIR_DOWN = 9,
    DIR_DOWN_LEFT = 11,
    DIR_LEFT = 13,
    DIR_UP_LEFT = 15,
};

class PathFinder {
public:
    // A search stops after this many expansions, or this many nodes whose
    // cost an improvement carried on to, with a partial route toward the
    // node that came nearest the goal: a mover plans on from there. The
    // bounds keep one search within about a millisecond even where every
    // expansion misses the cache, since a blocked mover plans anew and many
    // may do so in one tick; an order across the default map takes a
    // tenth of them. The border trace gives up (and lets the search decide)
    // after this many steps in one FindPath.
    static constexpr uint32_t kMaxExpansions = 2500;
    static constexpr uint32_t kMaxPropagated = 20000;
    static constexpr uint32_t kMaxTraceSteps = 32768;
    static constexpr int kMaxCrossings = 50;

    PathFinder();
    virtual ~PathFinder();
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // Appends the route to `path` (callers clear it first) and sets the
    // result fields.
    void FindPath(WaypointStack* path);
    // Ground layer, clearance 1, free turns.
    void FindPathDefault(WaypointStack* path);
    // Ground layer, clearance 3, every step turning by at most 45 degrees
    // from `direction`.
    int FindPathDirected(WaypointStack* path, uint8_t direction);
    // The goal and the start as the whole route.
    void StraightPath(WaypointStack* path);
    // Whether the goal lies beyond every obstacle that the L-shaped line from
    // the start (along the start's row, then the goal's column) crosses.
    bool GoalReachable();

    bool IsFree(int x, int y) const;

    uint8_t startDirection;
    uint16_t layer;
    uint16_t clearance;
    uint16_t startX, startY;
    uint16_t goalX, goalY;  // after a search: the goal actually used
    // Set by a mover that plans on toward the goal an earlier search of its
    // route accepted: the border trace, which judges a goal from the line
    // between start and goal alone, is not asked again. Each FindPath
    // resets it.
    uint8_t goalAccepted;
    uint32_t found;         // the last search produced a route
    uint32_t complete;      // and it reaches the goal
    uint32_t elapsed;       // ms of the last search
    uint32_t pathNodes;     // nodes on the last route, goal and start included
    uint32_t nodeCounter;   // expansions of the last search
    uint32_t propagated;    // nodes improved by cost propagation in it

private:
    // A node's place in the open list. Everything else the search keeps of
    // a node lives with its cell (CellState), where the neighbours that an
    // expansion and a cost propagation read lie side by side.
    struct Node {
        uint32_t f, h;
        int32_t next;  // the next node of its open run
        int32_t run;   // the open run it belongs to
        uint16_t x, y;
    };

    // The open list is one sequence: a new node goes before the first node
    // whose f is not below its own, and a node whose f falls keeps its
    // place. A new node can only stop at a node whose f is above every f
    // before it, so the list is kept cut into runs, each led by such a node
    // (whose f is the run's key, rising from run to run) and followed by
    // nodes whose f is at most the key. The runs are found by key in a
    // bit set, so an insertion costs a few word scans wherever it lands.
    struct OpenRun {
        int32_t head, tail;
        uint32_t key;
        uint8_t mixed;  // a follower's f may be below the key
    };
    // A set of keys below kKeyRange in three levels of 64-bit words.
    static constexpr uint32_t kNoKey = ~0u;
    static constexpr uint32_t kKeyRange = 1u << 20;
    struct KeySet {
        std::vector<uint64_t> words[3];
        void Reset();
        void Insert(uint32_t key);
        void Erase(uint32_t key);
        bool Contains(uint32_t key) const;
        uint32_t Next(uint32_t key) const;      // the least key at least `key`
        uint32_t Previous(uint32_t key) const;  // the greatest key below `key`
    };
    // Every f stays below the key range: h is at most 32 times the grid's
    // width and a step adds at most 7 to g along routes no longer than the
    // nodes a bounded search creates.
    static_assert(32u * 1024 + 7u * (8 * kMaxExpansions + 9) < kKeyRange);

    struct Cell {
        int x, y;
        bool operator==(const Cell&) const = default;
    };
    struct Crossing {
        Cell entry, exit;
    };
    void KeepBorder(int entryX, int entryY, int dir);
    int MetCrossing(int from, const Crossing* crossings, int count) const;
    void RelocateGoal();
    void Search(WaypointStack* path);
    int32_t NewNode(int x, int y, uint32_t g, uint8_t direction, uint8_t parentStep);
    void InsertOpen(int32_t node);
    int32_t PopOpen();
    void Lowered(int32_t node);
    int32_t NewRun(int32_t node);
    void Append(int32_t run, int32_t node);
    void Recut(int32_t from, int32_t run);
    bool FreeCell(const MapCell& cell) const;
    void MarkFreeKinds();
    uint32_t FreeNeighbours(int x, int y) const;
    void Improve(uint32_t cell, uint32_t g, int step);
    void Expand(int32_t node);
    void Propagate(uint32_t cell);
    void BuildPath(int32_t last, WaypointStack* path);

    std::vector<Node> nodes_;
    // The search's state of a cell that has a node, valid when the cell's
    // byte in `seen_` is the search's stamp: no per-cell state is cleared
    // between searches, and the bytes of the cells round the frontier,
    // which every expansion asks about, take few cache lines. The node's
    // children are the neighbours it expanded, in expansion order, as bits
    // of that order; its parent is the cell its last best step came from,
    // as that step's index in the order.
    static constexpr uint8_t kNoStep = 0xff;
    struct CellState {
        int32_t node;
        uint32_t g;
        uint8_t children;
        uint8_t parentStep;
        uint8_t closed;
        uint8_t direction;  // code of the step that created the node
    };
    static_assert(sizeof(CellState) == 12);
    std::vector<CellState> cells_;
    std::vector<uint8_t> seen_;
    uint8_t stamp_;
    std::vector<uint32_t> stack_;  // cost propagation, of cells
    std::vector<OpenRun> runs_;
    std::vector<int32_t> runOfKey_;  // valid for the keys in openKeys_
    KeySet openKeys_;
    uint32_t traceSteps_;
    // The last border the trace followed round to its close in this
    // FindPath. A goal walked back toward the start meets the same border
    // from the same entry again, and then only the border's cells on the
    // start's row and the goal's column can end the trace: they are looked
    // up instead of tracing the border once more.
    struct ClosedBorder {
        bool valid;
        int entryX, entryY, dir;
        std::vector<Waypoint> cells;       // in trace order, from the first step
        std::vector<uint32_t> onStartRow;  // indices of the cells on the start's row
        std::vector<uint32_t> byColumn;    // indices of all cells by column, then order
    };
    ClosedBorder border_;
    // Which kinds of cell are free, by the cell bits from the idle-unit bit
    // to the layer, for the layer and clearance they were marked for.
    uint64_t freeKinds_[4];
    bool kindsValid_;
    uint16_t kindsLayer_, kindsClearance_;
};

extern PathFinder g_pathFinder;

}  // namespace qvr
