// The game's script functions and the deferred pass. Each definition
// function receives its clauses unevaluated: (define_unit (id 3) (name "x")
// ...). A clause's value is read in one of five ways: evaluated and
// converted (expr), evaluated and required to be a number (plain), a number
// written in the script (literal), a string written in the script (text),
// or kept unevaluated for the deferred pass (kept).
#include "script/definitions.h"

#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lisp/lisp.h"
#include "script/resources.h"
#include "script/tables.h"
#include "shell/random.h"
#include "shell/sprite.h"
#include "sound/sound.h"

namespace qvr {

namespace {

const char* const kPlatformNames[] = {"LINUX", "WATCOM", "AIX", "SUN", "SGI", "WINDOWS"};

enum : int {
    FN_SYSTEM = 0,
    FN_READKEY = 1,
    FN_DEFINE_UNIT = 10,
    FN_DEFINE_SOUND = 11,
    FN_DEFINE_MENU = 12,
    FN_DEFINE_WALL = 13,
    FN_DEFINE_TREE = 14,
    FN_DEFINE_BUILDING = 15,
    FN_DEFINE_GADGET = 16,
    FN_LOAD_ICON = 20,
    FN_LOAD_SOUND = 21,
    FN_SEQ = 30,
    FN_MESSAGE_BOX = 31,
    FN_RANDOM = 0,  // the one number function
};

const char* OrEmpty(const char* s) { return s ? s : ""; }
const char* TypeZeroName() { return OrEmpty(g_objectTypes[0].name); }

// --- reading clause values

LispObj First(LispObj values) { return LispCar(values); }
LispObj Second(LispObj list) { return LispCar(LispCdr(list)); }
LispObj Third(LispObj list) { return LispCar(LispCdr(LispCdr(list))); }

int32_t Expr(LispObj v) { return LispNumberValue(LispEval(v)); }

int32_t Plain(LispObj v) {
    LispObj x = LispEval(v);
    if (!IsNumber(x)) {
        LispPrint(x);
        LispError(" is not a number\n");
    }
    return NumberOf(x);
}

int32_t Literal(LispObj v) { return LispNumberValue(v); }
const char* Text(LispObj v) { return LispStringValue(v); }

// Every block the definition functions make is checked: a failed
// allocation is a fatal script error naming the clause. The block is zeroed.
void* Allocate(size_t bytes, const char* function, const char* clause) {
    void* block = std::calloc(bytes ? bytes : 1, 1);
    if (!block) LispError("%s : out of memory for %s (%zu bytes)\n", function, clause, bytes);
    return block;
}

char* CopyText(char* old, const char* text, const char* function) {
    std::free(old);
    size_t bytes = std::strlen(text) + 1;
    return static_cast<char*>(std::memcpy(Allocate(bytes, function, "a text"), text, bytes));
}

// A script index must lie inside its table; the error names the clause.
int32_t CheckIndex(const char* function, const char* clause, int32_t value, int32_t size) {
    if (value < 0 || value >= size)
        LispError("%s : %s %d out of range (0..%d)\n", function, clause, value, size - 1);
    return value;
}

// A reference field: an index into a table, or 65535 for none.
uint16_t CheckReference(const char* function, const char* clause, int32_t value, int32_t size) {
    uint16_t v = static_cast<uint16_t>(value);
    if (v != kNoIndex && v >= size) LispError("%s : %s %d out of range (0..%d)\n", function, clause, v, size - 1);
    return v;
}

// --- kept clauses

// A kept clause must outlive the form that read it. One read while tmp space
// was current would be discarded with the form, so it is copied into perm
// space (symbols are shared, everything else is copied).
LispObj CopyToPerm(LispObj x) {
    CheckNativeStack();
    if (!x || !InSpace(x, SPACE_TMP)) return x;
    switch (CellWord(x, 0)) {
        case CELL_CONS: {
            ListBuilder copy;
            for (; IsCons(x) && InSpace(x, SPACE_TMP); x = Cdr(x)) {
                CountStep();
                copy.Append(CopyToPerm(Car(x)));
            }
            copy.SetTail(CopyToPerm(x));
            return copy.List();
        }
        case CELL_NUMBER:
            return NewLispNumber(NumberOf(x));
        case CELL_FIXED:
            return NewLispFixed(NumberOf(x));
        case CELL_CHARACTER:
            return NewLispChar(CharCodeOf(x));
        case CELL_STRING:
            return NewLispString(StringChars(x));
        case CELL_ARRAY: {
            LispObj array = NewArrayCell(ArrayLength(x));
            GcRefGuard g(&array);
            for (uint32_t i = 0, n = ArrayLength(x); i < n; ++i) {
                LispObj element = CopyToPerm(ArrayElement(x, i));
                SetArrayElement(array, i, element);
            }
            return array;
        }
        default:
            return x;
    }
}

// Kept clauses are collector roots until the deferred pass lets them go.
bool g_infoKept[kObjectTypeCount][2];
bool g_argKept[kCommandMenuCount][kMenuButtons];

LispObj* ArgField(CommandButton& b) {
    return reinterpret_cast<LispObj*>(reinterpret_cast<uint8_t*>(&b) + offsetof(CommandButton, arg));
}

void Keep(LispObj* field, bool* kept, LispObj values) {
    int32_t saved = g_currentSpace;
    g_currentSpace = SPACE_PERM;
    LispObj copy = CopyToPerm(values);
    g_currentSpace = saved;
    std::memcpy(field, &copy, sizeof copy);
    if (!*kept) RegisterPointer(field);
    *kept = true;
}

void Release(LispObj* field, bool* kept) {
    if (*kept) UnregisterPointer(field);
    *kept = false;
    LispObj none = kNil;
    std::memcpy(field, &none, sizeof none);
}

void ReleaseKeptClauses() {
    for (int t = 0; t < kObjectTypeCount; ++t) {
        Release(&g_objectTypeInfo[t].info1, &g_infoKept[t][0]);
        Release(&g_objectTypeInfo[t].info2, &g_infoKept[t][1]);
    }
    for (int m = 0; m < kCommandMenuCount; ++m)
        for (int b = 0; b < kMenuButtons; ++b) Release(ArgField(g_commandMenus[m].buttons[b]), &g_argKept[m][b]);
}

LispObj KeptValue(LispObj* field) {
    LispObj v;
    std::memcpy(&v, field, sizeof v);
    return v;
}

// --- the clause loop shared by the definition functions

// Iterates the clauses of a call; the argument list and the current clause
// stay registered, since evaluating a value may move cells.
class Clauses {
public:
    explicit Clauses(LispObj args) : rest_(args), guard1_(&rest_), guard2_(&clause_) {}
    bool Next() {
        if (!IsCons(rest_)) return false;
        clause_ = Car(rest_);
        rest_ = Cdr(rest_);
        key_ = LispCar(clause_);
        return true;
    }
    LispObj Key() const { return key_; }
    LispObj Values() const { return LispCdr(clause_); }
    LispObj Clause() const { return clause_; }
    // Keywords are compared by identity; looking them up allocates nothing,
    // so the values already taken stay where they are.
    bool Is(const char* keyword) const { return key_ && key_ == FindSymbol(keyword); }

private:
    LispObj rest_;
    LispObj clause_ = kNil;
    LispObj key_ = kNil;
    GcRefGuard guard1_, guard2_;
};

// Tracks the record a call fills: record 0 until an `id` clause.
struct CurrentId {
    int32_t id = 0;
    bool given = false;
    void Need() const {
        if (!given) LispMessageBox("You must declare first an ID", "ERROR");
    }
};

// Loads a sprite or palette for a record, reporting a failure in two boxes
// captioned with the record's name.
Grp* LoadSprite(const char* file, const char* name) {
    Grp* grp = LoadGrp(file);
    if (!grp) {
        LispMessageBox(file, OrEmpty(name));
        LispMessageBox("NULL GRP", OrEmpty(name));
    }
    return grp;
}

Palette* LoadPalette(const char* file, const char* name) {
    Palette* palette = g_scriptBitmapLoaders.palette(file);
    if (!palette) {
        LispMessageBox(file, OrEmpty(name));
        LispMessageBox("NULL palette", OrEmpty(name));
    }
    return palette;
}

// --- footprints

// A footprint mask is `size_y` rows of `size_x` bytes, 0 for a cell of the
// footprint; 3, as a short terrain clause leaves the rest, for one outside.
constexpr uint8_t kOutsideFootprint = 3;

// Fills `size_y` rows of `size_x` bytes from the clause's literal numbers;
// the rest is 3. The numbers are checked before the mask is made, so that
// one that is not a number (a fatal error) leaves no mask unowned.
uint8_t* ReadTerrain(const char* function, LispObj values, uint32_t sizeX, uint32_t sizeY, uint8_t* old) {
    size_t bytes = size_t{sizeX} * sizeY;
    LispObj v = values;
    for (size_t i = 0; i < bytes && IsCons(v); ++i, v = Cdr(v)) Literal(Car(v));
    std::free(old);
    if (!bytes) return nullptr;
    uint8_t* terrain = static_cast<uint8_t*>(Allocate(bytes, function, "terrain"));
    for (size_t i = 0; i < bytes; ++i) {
        terrain[i] = IsCons(values) ? static_cast<uint8_t>(Literal(Car(values))) : kOutsideFootprint;
        values = LispCdr(values);
    }
    return terrain;
}

// A size clause after a terrain clause remakes the mask at the new size, so
// that whoever walks the mask by the size stays inside it: the cells both
// sizes share keep their bytes, new cells lie outside the footprint.
uint8_t* ResizeMask(const char* function, uint8_t* mask, uint32_t oldX, uint32_t oldY, uint32_t newX, uint32_t newY) {
    if (!mask || (oldX == newX && oldY == newY)) return mask;
    size_t bytes = size_t{newX} * newY;
    uint8_t* resized = bytes ? static_cast<uint8_t*>(Allocate(bytes, function, "the terrain mask")) : nullptr;
    for (uint32_t y = 0; y < newY; ++y)
        for (uint32_t x = 0; x < newX; ++x)
            resized[size_t{y} * newX + x] = x < oldX && y < oldY ? mask[size_t{y} * oldX + x] : kOutsideFootprint;
    std::free(mask);
    return resized;
}

// A footprint size: no larger than the map grid.
uint32_t FootprintSize(const char* function, const char* clause, int32_t value, int32_t most) {
    return static_cast<uint32_t>(CheckIndex(function, clause, value, most + 1));
}

// The type's footprint becomes sizeX x sizeY, its mask with it.
void SetTypeFootprint(ObjectType& t, uint32_t sizeX, uint32_t sizeY, const char* function) {
    t.terrain = ResizeMask(function, t.terrain, t.size_x, t.size_y, sizeX, sizeY);
    t.size_x = static_cast<uint16_t>(sizeX);
    t.size_y = static_cast<uint16_t>(sizeY);
}

// --- define_unit

// The defaults an `id` clause sets; the mask and the portrait of an earlier
// definition are let go.
void SetCommonDefaults(ObjectType& t) {
    std::free(t.terrain);
    t.terrain = nullptr;
    t.menu = kNoIndex;
    t.sounds = kNoIndex;
    t.ai_type = kAiTypeUnset;
    ReleaseScriptBitmap(t.portrait);
    t.portrait = nullptr;
    t.icon = 0;
    t.min_range = 1;
    t.max_range = 1;
    t.weapon1 = 0;
    t.weapon2 = 0;
}

// Every animation block of a type holds `directions` rows, whoever reads
// them: a new count remakes the blocks made before it, keeping the rows both
// counts share (new rows are empty). A count of 0 leaves no block.
void SetDirections(ObjectType& t, int32_t value) {
    uint8_t rows = static_cast<uint8_t>(CheckIndex("define_unit", "directions", value, 256));
    for (int a = 0; a < kAnimationCount && rows != t.directions; ++a) {
        AnimRow* old = t.animation[a];
        if (!old) continue;
        AnimRow* block = nullptr;
        if (rows) {
            block = static_cast<AnimRow*>(Allocate(sizeof(AnimRow) * rows, "define_unit", "directions"));
            std::memcpy(block, old, sizeof(AnimRow) * (rows < t.directions ? rows : t.directions));
        }
        std::free(old);
        t.animation[a] = block;
    }
    t.directions = rows;
}

AnimRow* AnimationBlock(ObjectType& t, int32_t a) {
    if (!t.animation[a])
        t.animation[a] = static_cast<AnimRow*>(Allocate(sizeof(AnimRow) * t.directions, "define_unit", "animation"));
    return t.animation[a];
}

void AppendFrame(AnimRow& row, int32_t frame, uint32_t* highest) {
    if (row.count >= kAnimRowFrames) LispError("define_unit : animation row holds at most %d frames\n", kAnimRowFrames);
    if (frame < 1 || frame > 65535) LispError("define_unit : animation frame %d out of range (1..65535)\n", frame);
    row.frames[row.count++] = static_cast<uint16_t>(frame - 1);
    if (static_cast<uint32_t>(frame) > *highest) *highest = static_cast<uint32_t>(frame);
}

void ReadAnimation(int32_t id, LispObj values, uint32_t* highest) {
    GcRefGuard g(&values);
    int32_t a = CheckIndex("define_unit", "animation", Plain(First(values)), kAnimationCount);
    values = LispCdr(values);
    int32_t d = Plain(First(values));
    values = LispCdr(values);
    ObjectType& t = g_objectTypes[id];
    if (t.directions == 0) LispError("define_unit : directions must come before animation\n");
    CheckIndex("define_unit", "animation row", d, t.directions);
    AnimRow& row = AnimationBlock(t, a)[d];
    row.count = 0;
    for (; IsCons(values); values = Cdr(values)) {
        LispObj e = Car(values);
        if (!e || IsCons(e)) {
            for (LispObj list = LispEval(e); IsCons(list); list = Cdr(list)) AppendFrame(row, LispNumberValue(Car(list)), highest);
        } else {
            AppendFrame(row, Literal(e), highest);
        }
    }
}

// The frame-to-frame map of the turned view: frame i of row r becomes the
// frame at the same place of row directions - 1 - r, or, mirrored, frame
// highest - 1 - i. Frames no row maps keep themselves.
void BuildUnitMirrorMap(int32_t id, uint32_t highest, bool reversed) {
    ObjectType& t = g_objectTypes[id];
    uint16_t* map = static_cast<uint16_t*>(Allocate(sizeof(uint16_t) * highest, "define_unit", "the frame map"));
    for (uint32_t i = 0; i < highest; ++i) map[i] = static_cast<uint16_t>(reversed ? highest - 1 - i : i);
    for (int a = 0; !reversed && a < kAnimationCount; ++a) {
        const AnimRow* block = t.animation[a];
        int rows = block ? t.directions : 0;
        for (int r = 0; r < rows; ++r) {
            const AnimRow& row = block[r];
            const AnimRow& mirror = block[rows - 1 - r];
            for (int i = 0; i < row.count && i < mirror.count; ++i)
                if (row.frames[i] < highest) map[row.frames[i]] = mirror.frames[i];
        }
    }
    std::free(t.mirrorFrameMap);
    t.mirrorFrameMap = map;
    t.mirrorFrameCount = static_cast<uint16_t>(highest);
}

void ReadSprite(ObjectType& t, LispObj values) {
    Grp* grp = LoadSprite(Text(First(values)), t.name);
    std::free(t.grp);
    t.grp = grp;
    if (grp) {
        t.spriteWidth = grp->width;
        t.spriteHeight = grp->height;
    }
}

// Clauses define_unit and define_building share. Returns false for a
// keyword that is not one of them.
bool ReadSharedTypeClause(const char* fn, const Clauses& c, CurrentId& cur) {
    LispObj v = c.Values();
    ObjectType* t = &g_objectTypes[cur.id];
    if (c.Is("name")) {
        cur.Need();
        t->name = CopyText(t->name, Text(First(v)), fn);
    } else if (c.Is("portrait")) {
        cur.Need();
        Surface* portrait = g_scriptBitmapLoaders.bitmap(Text(First(v)));
        ReleaseScriptBitmap(t->portrait);
        t->portrait = portrait;
    } else if (c.Is("icon")) {
        t->icon = static_cast<uint16_t>(CheckIndex(fn, "icon", Plain(First(v)), kIconCount));
    } else if (c.Is("min_range")) {
        cur.Need();
        t->min_range = static_cast<uint8_t>(Expr(First(v)));
    } else if (c.Is("max_range")) {
        cur.Need();
        t->max_range = static_cast<uint8_t>(Expr(First(v)));
    } else if (c.Is("weapon1")) {
        t->weapon1 = static_cast<uint16_t>(Expr(First(v)));
    } else if (c.Is("weapon2")) {
        t->weapon2 = static_cast<uint16_t>(Expr(First(v)));
    } else if (c.Is("ai_type")) {
        cur.Need();
        t->ai_type = static_cast<uint8_t>(Plain(First(v)));
    } else if (c.Is("options")) {
        cur.Need();
        t->options = static_cast<uint16_t>(Plain(First(v)));
    } else if (c.Is("palette")) {
        cur.Need();
        Palette* palette = LoadPalette(Text(First(v)), t->name);
        ReleaseScriptPalette(t->palette);
        t->palette = palette;
    } else if (c.Is("sounds")) {
        cur.Need();
        t->sounds = CheckReference(fn, "sounds", Expr(First(v)), kSoundSetCount);
    } else if (c.Is("menu")) {
        cur.Need();
        t->menu = CheckReference(fn, "menu", Expr(First(v)), kCommandMenuCount);
    } else if (c.Is("size")) {
        cur.Need();
        t->size = static_cast<uint8_t>(Literal(First(v)));
    } else if (c.Is("price1")) {
        cur.Need();
        t->price1 = static_cast<uint16_t>(Literal(First(v)));
    } else if (c.Is("price2")) {
        cur.Need();
        t->price2 = static_cast<uint16_t>(Literal(First(v)));
    } else if (c.Is("price3")) {
        cur.Need();
        t->price3 = static_cast<uint16_t>(Literal(First(v)));
    } else if (c.Is("view")) {
        cur.Need();
        t->view = static_cast<uint8_t>(Literal(First(v)));
    } else if (c.Is("armor")) {
        cur.Need();
        t->armor = static_cast<uint8_t>(Literal(First(v)));
    } else if (c.Is("build_time")) {
        cur.Need();
        t->build_time = static_cast<uint16_t>(Literal(First(v)));
    } else {
        return false;
    }
    return true;
}

int32_t SelectType(const char* fn, const Clauses& c, CurrentId& cur) {
    cur.id = CheckIndex(fn, "id", Plain(First(c.Values())), kObjectTypeCount);
    cur.given = true;
    return cur.id;
}

LispObj DefineUnit(LispObj args) {
    CurrentId cur;
    uint32_t highest = 0;
    bool reversed = false;
    for (Clauses c(args); c.Next();) {
        LispObj v = c.Values();
        if (c.Is("id")) {
            ObjectType& t = g_objectTypes[SelectType("define_unit", c, cur)];
            SetCommonDefaults(t);
            t.options = 0;
            t.build_time = 10;
            t.damage = 5;
            t.radius = 12;
            continue;
        }
        if (ReadSharedTypeClause("define_unit", c, cur)) continue;
        ObjectType& t = g_objectTypes[cur.id];
        if (c.Is("mirror_animation")) {
            reversed = true;
            continue;
        }
        cur.Need();
        if (c.Is("info1")) {
            Keep(&g_objectTypeInfo[cur.id].info1, &g_infoKept[cur.id][0], v);
        } else if (c.Is("info2")) {
            Keep(&g_objectTypeInfo[cur.id].info2, &g_infoKept[cur.id][1], v);
        } else if (c.Is("radius")) {
            t.radius = static_cast<uint8_t>(Expr(First(v)));
        } else if (c.Is("gravitation")) {
            t.build_time = static_cast<uint16_t>(Expr(First(v)));
        } else if (c.Is("grp")) {
            ReadSprite(t, v);
        } else if (c.Is("directions")) {
            SetDirections(t, Expr(First(v)));
        } else if (c.Is("speed")) {
            t.speed = Literal(First(v));
        } else if (c.Is("damage")) {
            t.damage = static_cast<uint8_t>(Literal(First(v)));
        } else if (c.Is("animation")) {
            ReadAnimation(cur.id, v, &highest);
        } else {
            LispError("UNKNOWN operator in define_unit (unit %s)\n", OrEmpty(t.name));
        }
    }
    if (highest > 0) BuildUnitMirrorMap(cur.id, highest, reversed);
    return kNil;
}

// --- define_building

// Buildings are turned by the identity map, with frames 2 and 3 swapped.
void BuildBuildingMirrorMap(ObjectType& t, uint16_t frames) {
    uint16_t* map = static_cast<uint16_t*>(Allocate(sizeof(uint16_t) * frames, "define_building", "the frame map"));
    for (uint16_t i = 0; i < frames; ++i) map[i] = i;
    if (frames >= 4) {
        map[2] = 3;
        map[3] = 2;
    }
    std::free(t.mirrorFrameMap);
    t.mirrorFrameMap = map;
    t.mirrorFrameCount = frames;
}

LispObj DefineBuilding(LispObj args) {
    CurrentId cur;
    for (Clauses c(args); c.Next();) {
        LispObj v = c.Values();
        if (c.Is("id")) {
            SetCommonDefaults(g_objectTypes[SelectType("define_building", c, cur)]);
            continue;
        }
        if (ReadSharedTypeClause("define_building", c, cur)) continue;
        ObjectType& t = g_objectTypes[cur.id];
        if (c.Is("smoke")) {
            GcRefGuard g(&v);
            t.smokeType = static_cast<uint16_t>(Plain(First(v)));
            t.smokeX = static_cast<int8_t>(Plain(First(LispCdr(v))));
            t.smokeY = static_cast<int8_t>(Plain(First(LispCdr(LispCdr(v)))));
            t.smokeHeight = static_cast<int8_t>(Plain(First(LispCdr(LispCdr(LispCdr(v))))));
            continue;
        }
        cur.Need();
        if (c.Is("grp")) {
            ReadSprite(t, v);
            if (t.grp) BuildBuildingMirrorMap(t, t.grp->frameCount);
        } else if (c.Is("size_x")) {
            SetTypeFootprint(t, FootprintSize("define_building", "size_x", Expr(First(v)), kFootprintMostColumns), t.size_y,
                             "define_building");
        } else if (c.Is("size_y")) {
            SetTypeFootprint(t, t.size_x, FootprintSize("define_building", "size_y", Expr(First(v)), kFootprintMostRows),
                             "define_building");
        } else if (c.Is("terrain")) {
            t.terrain = ReadTerrain("define_building", v, t.size_x, t.size_y, t.terrain);
        } else {
            LispMessageBox("UNKNOWN operator in define_building\n", OrEmpty(t.name));
            LispError("UNKNOWN operator in define_building\n");
        }
    }
    return kNil;
}

// --- define_wall, define_tree, define_gadget

Surface* LoadWallPiece(const char* file, uint16_t* height) {
    Surface* s = g_scriptBitmapLoaders.bitmap(file);
    if (!s) return nullptr;
    g_scriptBitmapLoaders.colourKey(s, 0);
    uint32_t w = 0, h = 0;
    g_scriptBitmapLoaders.size(s, &w, &h);
    *height = static_cast<uint16_t>(h);
    return s;
}

LispObj DefineWall(LispObj args) {
    CurrentId cur;
    for (Clauses c(args); c.Next();) {
        LispObj v = c.Values();
        if (c.Is("id")) {
            cur.id = CheckIndex("define_wall", "id", Plain(First(v)), kWallTypeCount);
            cur.given = true;
            continue;
        }
        WallType& w = g_wallTypes[cur.id];
        // The records are packed, so the pieces are written bytewise.
        struct Piece {
            const char* key;
            size_t surface;
            size_t height;  // 0: none
        };
        static const Piece kPieces[] = {
            {"top", offsetof(WallType, top), 0},
            {"left", offsetof(WallType, left), offsetof(WallType, leftHeight)},
            {"back_left", offsetof(WallType, back_left), offsetof(WallType, backLeftHeight)},
            {"crenel_left", offsetof(WallType, crenel_left), offsetof(WallType, crenelLeftHeight)},
            {"right", offsetof(WallType, right), offsetof(WallType, rightHeight)},
            {"back_right", offsetof(WallType, back_right), offsetof(WallType, backRightHeight)},
            {"crenel_right", offsetof(WallType, crenel_right), offsetof(WallType, crenelRightHeight)},
        };
        bool piece = false;
        for (const Piece& p : kPieces) {
            if (!c.Is(p.key)) continue;
            cur.Need();
            uint16_t height = 0;
            Surface* surface = LoadWallPiece(Text(First(v)), &height);
            uint8_t* record = reinterpret_cast<uint8_t*>(&w);
            Surface* old = nullptr;
            std::memcpy(&old, record + p.surface, sizeof old);
            ReleaseScriptBitmap(old);
            std::memcpy(record + p.surface, &surface, sizeof surface);
            if (p.height) std::memcpy(record + p.height, &height, sizeof height);
            piece = true;
        }
        if (piece) continue;
        if (c.Is("name")) {
            cur.Need();
            w.name = CopyText(w.name, Text(First(v)), "define_wall");
        } else if (c.Is("height")) {
            cur.Need();
            w.height = static_cast<uint16_t>(Literal(First(v)));
        } else if (c.Is("type")) {
            cur.Need();
            w.type = static_cast<uint8_t>(Plain(First(v)));
        } else {
            LispError("UNKNOWN operator in define_wall\n");
        }
    }
    return kNil;
}

LispObj DefineDecor(LispObj args, bool gadget) {
    const char* fn = gadget ? "define_gadget" : "define_tree";
    CurrentId cur;
    for (Clauses c(args); c.Next();) {
        LispObj v = c.Values();
        if (c.Is("id")) {
            cur.id = CheckIndex(fn, "id", Plain(First(v)), kDecorTypeCount);
            cur.given = true;
            continue;
        }
        DecorType& d = g_decorTypes[cur.id];
        if (c.Is("name")) {
            cur.Need();
            d.name = CopyText(d.name, Text(First(v)), fn);
        } else if (c.Is("grp")) {
            cur.Need();
            Grp* grp = LoadSprite(Text(First(v)), d.name);
            std::free(d.grp);
            d.grp = grp;
        } else if (c.Is("palette")) {
            cur.Need();
            Palette* palette = LoadPalette(Text(First(v)), d.name);
            ReleaseScriptPalette(d.palette);
            d.palette = palette;
        } else if (gadget && (c.Is("size_x") || c.Is("size_y"))) {
            cur.Need();
            bool x = c.Is("size_x");
            uint32_t size = FootprintSize(fn, x ? "size_x" : "size_y", Expr(First(v)), kDecorFootprintMost);
            uint32_t sizeX = x ? size : d.size_x, sizeY = x ? d.size_y : size;
            d.terrain = ResizeMask(fn, d.terrain, d.size_x, d.size_y, sizeX, sizeY);
            d.size_x = static_cast<uint8_t>(sizeX);
            d.size_y = static_cast<uint8_t>(sizeY);
        } else if (gadget && c.Is("terrain")) {
            cur.Need();
            d.terrain = ReadTerrain(fn, v, d.size_x, d.size_y, d.terrain);
        } else {
            LispError("UNKNOWN operator in define_unit\n");
        }
    }
    return kNil;
}

// --- symbol-bound definitions

struct BindTexts {
    const char* notSymbol;   // A
    const char* numberBox;   // B
    const char* numberError; // B'
    const char* variable;    // C
};

const BindTexts kSoundTexts = {"sound-structure defined for symbols now..\n",
                               "Direct number referenced sonds-structure UNSUPPORTED !",
                               "Direct number referenced sounds-structure UNSUPPORTED !",
                               "Variable referenced sounds-structure UNSUPPORTED !"};
const BindTexts kMenuTexts = {"menu-structure defined for symbols now..\n",
                              "Direct number referenced menu-structure UNSUPPORTED !",
                              "Direct number referenced menu-structure UNSUPPORTED !",
                              "Variable referenced menu-structure UNSUPPORTED !"};
const BindTexts kIconTexts = {"load-icon defined for symbols now..\n", "Direct number referenced icons UNSUPPORTED !",
                              "Direct number referenced icons UNSUPPORTED !", "Variable referenced icons UNSUPPORTED !"};
const BindTexts kLoadSoundTexts = {"load-sound defined for symbols now..\n",
                                   "Direct number referenced sondss UNSUPPORTED !",
                                   "Direct number referenced soundss UNSUPPORTED !",
                                   "Variable referenced sounds UNSUPPORTED !"};

// Binds the symbol to the number of the new record. The number lives in
// perm space, so it outlives the form that made it.
void BindRecordSymbol(LispObj symbol, int32_t number, const BindTexts& texts, const char* fn, int32_t size) {
    if (!IsSymbol(symbol)) {
        LispMessageBox(texts.notSymbol, TypeZeroName());
        LispPrint(symbol);
        LispError("%s", texts.notSymbol);
    }
    LispObj value = SymValue(symbol);
    if (IsNumber(value)) {
        LispMessageBox(texts.numberBox, TypeZeroName());
        LispError("%s", texts.numberError);
    }
    if (value && CellWord(value, 0) == CELL_OBJECT_VAR) {
        LispMessageBox(texts.variable, TypeZeroName());
        LispError("%s", texts.variable);
    }
    if (number >= size) LispError("%s : the table holds at most %d entries\n", fn, size);
    int32_t saved = g_currentSpace;
    g_currentSpace = SPACE_PERM;
    SetSymbolValueRaw(symbol, NewLispNumber(number));
    g_currentSpace = saved;
}

int SoundSlot(LispObj key) {
    for (int s = 0; s < kSoundSlots; ++s)
        if (key && key == FindSymbol(g_soundSlotNames[s])) return s;
    return -1;
}

LispObj DefineSound(LispObj args) {
    GcRefGuard g(&args);
    BindRecordSymbol(Car(args), g_soundSetCount, kSoundTexts, "define_sound", kSoundSetCount);
    SoundSet& set = g_soundSets[g_soundSetCount];
    LispObj last = kNil;
    for (Clauses c(Cdr(args)); c.Next();) {
        last = c.Clause();
        int slot = SoundSlot(c.Key());
        if (slot < 0) LispError("UNKNOWN operator in define_sound\n");
        std::free(set.slots[slot]);
        SoundVariants* variants =
            static_cast<SoundVariants*>(Allocate(sizeof(SoundVariants), "define_sound", g_soundSlotNames[slot]));
        set.slots[slot] = variants;
        for (LispObj v = c.Values(); IsCons(v); v = Cdr(v)) {
            GcRefGuard gv(&v);
            if (variants->count >= kSoundsPerSlot)
                LispError("define_sound : a slot holds at most %d sounds\n", kSoundsPerSlot);
            variants->sounds[variants->count++] = static_cast<uint16_t>(
                CheckIndex("define_sound", g_soundSlotNames[slot], Expr(Car(v)), kSoundCount));
        }
        last = c.Clause();
    }
    ++g_soundSetCount;
    return last;
}

constexpr uint32_t kButtonX[3] = {516, 570, 624};
constexpr uint32_t kButtonY[3] = {400, 456, 512};

void ReadButton(CommandMenu& menu, int m, LispObj subClauses) {
    if (menu.buttonCount >= kMenuButtons) LispError("define_menu : a menu holds at most %d buttons\n", kMenuButtons);
    int index = static_cast<int>(menu.buttonCount++);
    CommandButton& b = menu.buttons[index];
    for (Clauses c(subClauses); c.Next();) {
        LispObj v = c.Values();
        if (c.Is("icon")) {
            int32_t icon = CheckIndex("define_menu", "icon", Expr(First(v)), kIconCount);
            b.icon = static_cast<uint16_t>(icon);
            uint32_t w = 0, h = 0;
            if (icon < g_iconCount && g_icons[icon].surface) g_scriptBitmapLoaders.size(g_icons[icon].surface, &w, &h);
            b.width = w;
            b.height = h / 4;
        } else if (c.Is("state")) {
            b.state = static_cast<uint8_t>(Expr(First(v)));
        } else if (c.Is("type")) {
            b.type = static_cast<uint8_t>(Expr(First(v)));
        } else if (c.Is("command")) {
            b.command = static_cast<uint16_t>(Expr(First(v)));
        } else if (c.Is("upgrade") || c.Is("object")) {
            Keep(ArgField(b), &g_argKept[m][index], v);
        } else {
            LispError("UNKNOWN operator in define_menu (button ...)\n");
        }
    }
    if (b.command == COMMAND_STOP) {
        b.x = kButtonX[2];
        b.y = kButtonY[2];
    }
}

LispObj DefineMenu(LispObj args) {
    GcRefGuard g(&args);
    BindRecordSymbol(Car(args), static_cast<int32_t>(g_commandMenuCount), kMenuTexts, "define_menu", kCommandMenuCount);
    int m = static_cast<int>(g_commandMenuCount);
    CommandMenu& menu = g_commandMenus[m];
    menu.buttonCount = 0;
    for (int i = 0; i < 9; ++i) {
        menu.buttons[i].x = kButtonX[i % 3];
        menu.buttons[i].y = kButtonY[i / 3];
    }
    LispObj last = kNil;
    for (Clauses c(Cdr(args)); c.Next();) {
        if (!c.Is("button")) LispError("UNKNOWN operator in define_menu\n");
        ReadButton(menu, m, c.Values());
        last = c.Clause();
    }
    ++g_commandMenuCount;
    return last;
}

LispObj LoadIcon(LispObj args) {
    GcRefGuard g(&args);
    LispObj file = LispEval(Second(args));
    GcRefGuard gf(&file);
    LispStringValue(file);
    BindRecordSymbol(Car(args), g_iconCount, kIconTexts, "load-icon", kIconCount);
    IconEntry& icon = g_icons[g_iconCount];
    int32_t index = g_iconCount;
    icon.fileName = CopyText(icon.fileName, StringChars(file), "load-icon");
    icon.surface = g_scriptBitmapLoaders.bitmap(StringChars(file));
    if (!icon.surface) {
        LispMessageBox("NULL menu image", TypeZeroName());
    } else {
        g_scriptBitmapLoaders.colourKey(icon.surface, static_cast<uint32_t>(Expr(Third(args))));
    }
    ++g_iconCount;
    return NewLispNumber(index);
}

LispObj LoadSound(LispObj args) {
    GcRefGuard g(&args);
    LispObj file = LispEval(Second(args));
    GcRefGuard gf(&file);
    LispStringValue(file);
    int32_t settings[4] = {0, 3, 14, 40};  // type, count, inner, outer
    LispObj rest = LispCdr(LispCdr(args));
    GcRefGuard gr(&rest);
    for (int i = 0; i < 4 && IsCons(rest); ++i, rest = Cdr(rest)) settings[i] = Expr(Car(rest));
    BindRecordSymbol(Car(args), g_soundCount, kLoadSoundTexts, "load-sound", kSoundCount);
    int32_t index = g_soundCount;
    g_sounds[index] = CreateSound(StringChars(file), settings[1], settings[0], settings[2], settings[3]);
    ++g_soundCount;
    return NewLispNumber(index);
}

// --- utilities

LispObj Seq(LispObj args) {
    GcRefGuard g(&args);
    int32_t a = Expr(Car(args));
    int32_t b = Expr(Second(args));
    LispObj list = kNil;
    GcRefGuard gl(&list);
    int64_t step = a <= b ? -1 : 1;
    for (int64_t i = b;; i += step) {
        LispObj n = NewLispNumber(static_cast<int32_t>(i));
        list = NewCons(n, list);
        if (i == a) break;
    }
    return list;
}

LispObj MessageBoxes(LispObj args) {
    GcRefGuard g(&args);
    LispObj value = kNil;
    for (; IsCons(args); args = Cdr(args)) {
        value = LispEval(Car(args));
        LispMessageBox(LispStringValue(value), "INFO");
    }
    return value;
}

LispObj System(LispObj args) {
    std::string command = LispStringValue(LispEval(Car(args)));
    return NewLispNumber(std::system(command.c_str()));
}

// One key from the console without echo; -1 without a console.
LispObj ReadKey() {
    if (!isatty(STDIN_FILENO)) return NewLispNumber(-1);
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return NewLispNumber(-1);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return NewLispNumber(n == 1 ? c : -1);
}

}  // namespace

// --- hooks

int32_t GetPlatformIndex() { return 5; }

void RegisterGameFunctions() {
    ReleaseKeptClauses();
    SetSymbolValue(InternSymbol("platform"), InternSymbol(kPlatformNames[GetPlatformIndex()]));
    add_external_lisp_function("system", 1, 1, FN_SYSTEM);
    add_external_lisp_function("readkey", 0, 0, FN_READKEY);
    add_external_lisp_function("define_unit", 1, -1, FN_DEFINE_UNIT);
    add_external_lisp_function("define_sound", 1, -1, FN_DEFINE_SOUND);
    add_external_lisp_function("define_menu", 1, -1, FN_DEFINE_MENU);
    add_external_lisp_function("define_wall", 1, -1, FN_DEFINE_WALL);
    add_external_lisp_function("define_tree", 1, -1, FN_DEFINE_TREE);
    add_external_lisp_function("define_building", 1, -1, FN_DEFINE_BUILDING);
    add_external_lisp_function("define_gadget", 1, -1, FN_DEFINE_GADGET);
    add_external_lisp_function("load-icon", 3, 3, FN_LOAD_ICON);
    add_external_lisp_function("load-sound", 2, 6, FN_LOAD_SOUND);
    add_external_lisp_function("seq", 2, 2, FN_SEQ);
    add_external_lisp_function("message-box", 1, -1, FN_MESSAGE_BOX);
    add_c_function("random", 1, 1, FN_RANDOM);
}

int32_t CallNumberFunction(int number, LispObj arguments) {
    if (number != FN_RANDOM) return 1;
    int32_t n = LispNumberValue(LispCar(arguments));
    if (n == 0) LispError("random : division by zero\n");
    return Rand() % n;
}

LispObj CallExternalLispFunction(int number, LispObj arguments) {
    switch (number) {
        case FN_SYSTEM: return System(arguments);
        case FN_READKEY: return ReadKey();
        case FN_DEFINE_UNIT: return DefineUnit(arguments);
        case FN_DEFINE_SOUND: return DefineSound(arguments);
        case FN_DEFINE_MENU: return DefineMenu(arguments);
        case FN_DEFINE_WALL: return DefineWall(arguments);
        case FN_DEFINE_TREE: return DefineDecor(arguments, false);
        case FN_DEFINE_BUILDING: return DefineBuilding(arguments);
        case FN_DEFINE_GADGET: return DefineDecor(arguments, true);
        case FN_LOAD_ICON: return LoadIcon(arguments);
        case FN_LOAD_SOUND: return LoadSound(arguments);
        case FN_SEQ: return Seq(arguments);
        case FN_MESSAGE_BOX: return MessageBoxes(arguments);
        default: return kNil;
    }
}

// A fatal script error ends the program in the middle of the load: the
// tables are let go first, so that nothing they hold is left over. (Their
// packed records hide the pointers from a leak checker's scan.)
void ReleaseTablesAtExit(int) { ReleaseGameTables(); }

void InstallGameScriptHooks() {
    g_lispHost.registerGameFunctions = RegisterGameFunctions;
    g_lispHost.callNumberFunction = CallNumberFunction;
    g_lispHost.callExternalFunction = CallExternalLispFunction;
    g_lispHost.onExit = ReleaseTablesAtExit;
}

void ReleaseGameTables() {
    for (ObjectType& t : g_objectTypes) {
        ReleaseScriptBitmap(t.portrait);
        ReleaseScriptPalette(t.palette);
    }
    for (DecorType& d : g_decorTypes) ReleaseScriptPalette(d.palette);
    for (WallType& w : g_wallTypes) {
        for (Surface* piece : {w.top, w.left, w.back_left, w.crenel_left, w.right, w.back_right, w.crenel_right})
            ReleaseScriptBitmap(piece);
    }
    // An icon whose colour key failed holds its surface without being counted.
    for (IconEntry& icon : g_icons) ReleaseScriptBitmap(icon.surface);
    ClearGameTables();
}

void ResolveDeferredScriptValues() {
    for (uint32_t m = 0; m < g_commandMenuCount; ++m) {
        CommandMenu& menu = g_commandMenus[m];
        for (uint32_t i = 0; i < menu.buttonCount; ++i) {
            CommandButton& b = menu.buttons[i];
            uint16_t c = b.command;
            if (c != COMMAND_TRAIN && c != COMMAND_PLACE_BUILDING && c != COMMAND_THROW_B && c != COMMAND_SUBMENU &&
                c != COMMAND_THROW_A)
                continue;
            b.value = static_cast<uint16_t>(LispNumberValue(LispEval(LispCar(KeptValue(ArgField(b))))));
        }
    }
    for (int id = 1; id < kObjectTypeCount; ++id) {
        ObjectType& t = g_objectTypes[id];
        if (t.ai_type != AI_PROJECTILE) continue;
        if (!(t.options & (OPTION_STAY | OPTION_BUILD))) continue;
        if (t.options & OPTION_STAY)
            t.size_x = static_cast<uint16_t>(LispNumberValue(LispEval(LispCar(g_objectTypeInfo[id].info1))));
        if (t.options & OPTION_BUILD)
            t.size_y = static_cast<uint16_t>(LispNumberValue(LispEval(LispCar(g_objectTypeInfo[id].info2))));
        // These sizes name effect types, not a footprint: no mask goes with them.
        std::free(t.terrain);
        t.terrain = nullptr;
    }
    ReleaseKeptClauses();
}

}  // namespace qvr
