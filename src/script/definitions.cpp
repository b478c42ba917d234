// The game's script functions and the deferred pass. Each definition
// function receives its clauses unevaluated: (define_unit (id 3) (name "x")
// ...). A clause's value is read in one of five ways: evaluated and
// converted (expr), evaluated and required to be a number (plain), a number
// written in the script (literal), a string written in the script (text),
// or kept unevaluated for the deferred pass (kept). Each function's keywords
// are a table of rules: most store a value read one of those ways in a field
// of the record; a clause with more to do has a reader of its own.
#include "script/definitions.h"

#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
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

// The copy is made before the old text is let go: at a fatal error the
// tables still own only live blocks.
char* CopyText(char* old, const char* text, const char* function) {
    size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::memcpy(Allocate(bytes, function, "a text"), text, bytes));
    std::free(old);
    return copy;
}

// A script index must lie inside its table; the error names the clause.
int32_t CheckIndex(const char* function, const char* clause, int32_t value, int32_t size) {
    if (value < 0 || value >= size)
        LispError("%s : %s %d out of range (0..%d)\n", function, clause, value, size - 1);
    return value;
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

// One call of a definition function: the table it fills and the record its
// clauses fill, record 0 until an `id` clause. The records are packed, so
// the table is held bytewise and fields are written with memcpy.
struct Definition {
    template <typename Record, size_t N>
    Definition(const char* fn, Record (&table)[N])
        : function(fn), records(reinterpret_cast<uint8_t*>(table)), recordSize(sizeof(Record)) {}
    uint8_t* Bytes() const { return records + recordSize * static_cast<size_t>(id); }
    void Need() const {
        if (!given) LispMessageBox("You must declare first an ID", "ERROR");
    }

    const char* function;
    uint8_t* records;
    size_t recordSize;
    int32_t id = 0;
    bool given = false;
    uint32_t highest = 0;   // define_unit: the highest animation frame, counted from 1
    bool reversed = false;  // define_unit: the frame map is built by reversal
    int32_t menu = 0;       // define_menu: the menu whose button is read
};

template <typename Record>
Record& RecordOf(const Definition& d) {
    return *reinterpret_cast<Record*>(d.Bytes());
}

// A field of a packed record: where it lies and how many bytes it takes.
struct Field {
    size_t offset;
    size_t width;
};
#define FIELD(Record, member) Field{offsetof(Record, member), sizeof(Record::member)}

struct ClauseRule;
using ClauseReader = void (*)(const ClauseRule& rule, Definition& d, LispObj values);
enum NeedsId : bool { ANY_TIME = false, NEEDS_ID = true };

// One keyword of a definition function. Its reader is a field reader, which
// stores the value in `field`, or a function of the clause's own. A clause
// that needs an id shows a box when it comes before any `id` clause (and
// then fills record 0).
struct ClauseRule {
    const char* key;
    NeedsId needsId;
    ClauseReader read;
    Field field{};
    int32_t limit = 0;  // an index or a size lies in 0..limit - 1
    Field height{};     // a wall piece: where its pixel height goes
};

const ClauseRule* FindRule(const Clauses& c, std::span<const ClauseRule> rules) {
    for (const ClauseRule& r : rules)
        if (c.Is(r.key)) return &r;
    return nullptr;
}

// Reads the clauses in order, each by the first table that holds its
// keyword; stops at, and returns false for, a keyword neither holds.
bool ReadClauses(LispObj args, Definition& d, std::span<const ClauseRule> own, std::span<const ClauseRule> shared = {}) {
    for (Clauses c(args); c.Next();) {
        const ClauseRule* r = FindRule(c, own);
        if (!r) r = FindRule(c, shared);
        if (!r) return false;
        if (r->needsId) d.Need();
        r->read(*r, d, c.Values());
    }
    return true;
}

// --- field readers: the value, truncated to the field's width

void Store(const Definition& d, Field f, int32_t value) {
    uint8_t byte = static_cast<uint8_t>(value);
    uint16_t half = static_cast<uint16_t>(value);
    const void* from = f.width == 1 ? &byte : f.width == 2 ? static_cast<const void*>(&half) : &value;
    std::memcpy(d.Bytes() + f.offset, from, f.width);
}

void ReadExpr(const ClauseRule& r, Definition& d, LispObj v) { Store(d, r.field, Expr(First(v))); }
void ReadPlain(const ClauseRule& r, Definition& d, LispObj v) { Store(d, r.field, Plain(First(v))); }
void ReadLiteral(const ClauseRule& r, Definition& d, LispObj v) { Store(d, r.field, Literal(First(v))); }

void ReadIndex(const ClauseRule& r, Definition& d, LispObj v) {
    Store(d, r.field, CheckIndex(d.function, r.key, Plain(First(v)), r.limit));
}

// A reference: an index, or 65535 for none.
void ReadReference(const ClauseRule& r, Definition& d, LispObj v) {
    uint16_t index = static_cast<uint16_t>(Expr(First(v)));
    if (index != kNoIndex && index >= r.limit)
        LispError("%s : %s %d out of range (0..%d)\n", d.function, r.key, index, r.limit - 1);
    Store(d, r.field, index);
}

// An own copy of the text, in place of the one before.
void ReadText(const ClauseRule& r, Definition& d, LispObj v) {
    const char* text = Text(First(v));
    char* copy;
    std::memcpy(&copy, d.Bytes() + r.field.offset, sizeof copy);
    copy = CopyText(copy, text, d.function);
    std::memcpy(d.Bytes() + r.field.offset, &copy, sizeof copy);
}

// `id`: selects the record the clauses after it fill.
void SelectRecord(const ClauseRule& r, Definition& d, LispObj v) {
    d.id = CheckIndex(d.function, r.key, Plain(First(v)), r.limit);
    d.given = true;
}

// --- sprites and palettes

// `grp` and `palette` of a type or a decor kind replace the ones before. A
// failed load leaves the field null and shows two boxes captioned with the
// record's name.
void ShowFailedLoad(const char* file, const char* what, const char* name) {
    LispMessageBox(file, OrEmpty(name));
    LispMessageBox(what, OrEmpty(name));
}

template <typename Record>
void ReadSprite(const ClauseRule&, Definition& d, LispObj v) {
    Record& record = RecordOf<Record>(d);
    const char* file = Text(First(v));
    Grp* grp = LoadGrp(file);
    if (!grp) ShowFailedLoad(file, "NULL GRP", record.name);
    std::free(record.grp);
    record.grp = grp;
}

template <typename Record>
void ReadPalette(const ClauseRule&, Definition& d, LispObj v) {
    Record& record = RecordOf<Record>(d);
    const char* file = Text(First(v));
    Palette* palette = g_scriptBitmapLoaders.palette(file);
    if (!palette) ShowFailedLoad(file, "NULL palette", record.name);
    ReleaseScriptPalette(record.palette);
    record.palette = palette;
}

// --- footprints

// A footprint mask is `size_y` rows of `size_x` bytes, 0 for a cell of the
// footprint; 3, as a short terrain clause leaves the rest, for one outside.
constexpr uint8_t kOutsideFootprint = 3;

// `terrain`: `size_y` rows of `size_x` bytes from the clause's literal
// numbers; the rest is 3. The numbers are checked, and the new mask made,
// before the old one is let go, so that a fatal error leaves no mask freed
// twice or unowned.
template <typename Record>
void ReadTerrain(const ClauseRule&, Definition& d, LispObj values) {
    Record& record = RecordOf<Record>(d);
    size_t bytes = size_t{record.size_x} * record.size_y;
    LispObj v = values;
    for (size_t i = 0; i < bytes && IsCons(v); ++i, v = Cdr(v)) Literal(Car(v));
    uint8_t* terrain = bytes ? static_cast<uint8_t*>(Allocate(bytes, d.function, "terrain")) : nullptr;
    for (size_t i = 0; i < bytes; ++i) {
        terrain[i] = IsCons(values) ? static_cast<uint8_t>(Literal(Car(values))) : kOutsideFootprint;
        values = LispCdr(values);
    }
    std::free(record.terrain);
    record.terrain = terrain;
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

// `size_x` or `size_y` (the rule's field): no larger than the map grid (a
// type) or a byte (a decor).
template <typename Record>
void ReadSize(const ClauseRule& r, Definition& d, LispObj v) {
    uint32_t size = static_cast<uint32_t>(CheckIndex(d.function, r.key, Expr(First(v)), r.limit));
    Record& record = RecordOf<Record>(d);
    bool x = r.field.offset == offsetof(Record, size_x);
    uint32_t sizeX = x ? size : record.size_x, sizeY = x ? record.size_y : size;
    record.terrain = ResizeMask(d.function, record.terrain, record.size_x, record.size_y, sizeX, sizeY);
    record.size_x = static_cast<decltype(record.size_x)>(sizeX);
    record.size_y = static_cast<decltype(record.size_y)>(sizeY);
}

// --- define_unit and define_building

ObjectType& TypeOf(const Definition& d) { return g_objectTypes[d.id]; }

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

void ReadPortrait(const ClauseRule&, Definition& d, LispObj v) {
    ObjectType& t = TypeOf(d);
    Surface* portrait = g_scriptBitmapLoaders.bitmap(Text(First(v)));
    ReleaseScriptBitmap(t.portrait);
    t.portrait = portrait;
}

// The sprite header's box goes with a loaded sprite.
void ReadTypeSprite(const ClauseRule& r, Definition& d, LispObj v) {
    ReadSprite<ObjectType>(r, d, v);
    ObjectType& t = TypeOf(d);
    if (t.grp) {
        t.spriteWidth = t.grp->width;
        t.spriteHeight = t.grp->height;
    }
}

// The clauses define_unit and define_building share.
const ClauseRule kTypeClauses[] = {
    {"name", NEEDS_ID, ReadText, FIELD(ObjectType, name)},
    {"portrait", NEEDS_ID, ReadPortrait},
    {"icon", ANY_TIME, ReadIndex, FIELD(ObjectType, icon), kIconCount},
    {"min_range", NEEDS_ID, ReadExpr, FIELD(ObjectType, min_range)},
    {"max_range", NEEDS_ID, ReadExpr, FIELD(ObjectType, max_range)},
    {"weapon1", ANY_TIME, ReadExpr, FIELD(ObjectType, weapon1)},
    {"weapon2", ANY_TIME, ReadExpr, FIELD(ObjectType, weapon2)},
    {"ai_type", NEEDS_ID, ReadPlain, FIELD(ObjectType, ai_type)},
    {"options", NEEDS_ID, ReadPlain, FIELD(ObjectType, options)},
    {"palette", NEEDS_ID, ReadPalette<ObjectType>},
    {"sounds", NEEDS_ID, ReadReference, FIELD(ObjectType, sounds), kSoundSetCount},
    {"menu", NEEDS_ID, ReadReference, FIELD(ObjectType, menu), kCommandMenuCount},
    {"size", NEEDS_ID, ReadLiteral, FIELD(ObjectType, size)},
    {"price1", NEEDS_ID, ReadLiteral, FIELD(ObjectType, price1)},
    {"price2", NEEDS_ID, ReadLiteral, FIELD(ObjectType, price2)},
    {"price3", NEEDS_ID, ReadLiteral, FIELD(ObjectType, price3)},
    {"view", NEEDS_ID, ReadLiteral, FIELD(ObjectType, view)},
    {"armor", NEEDS_ID, ReadLiteral, FIELD(ObjectType, armor)},
    {"build_time", NEEDS_ID, ReadLiteral, FIELD(ObjectType, build_time)},
};

// --- define_unit

void SelectUnit(const ClauseRule& r, Definition& d, LispObj v) {
    SelectRecord(r, d, v);
    ObjectType& t = TypeOf(d);
    SetCommonDefaults(t);
    t.options = 0;
    t.build_time = 10;
    t.damage = 5;
    t.radius = 12;
}

void KeepInfo1(const ClauseRule&, Definition& d, LispObj v) { Keep(&g_objectTypeInfo[d.id].info1, &g_infoKept[d.id][0], v); }
void KeepInfo2(const ClauseRule&, Definition& d, LispObj v) { Keep(&g_objectTypeInfo[d.id].info2, &g_infoKept[d.id][1], v); }

void MirrorByReversal(const ClauseRule&, Definition& d, LispObj) { d.reversed = true; }

// Every animation block of a type holds `directions` rows, whoever reads
// them: a new count remakes the blocks made before it, keeping the rows both
// counts share (new rows are empty). A count of 0 leaves no block.
void ReadDirections(const ClauseRule&, Definition& d, LispObj v) {
    ObjectType& t = TypeOf(d);
    uint8_t rows = static_cast<uint8_t>(CheckIndex("define_unit", "directions", Expr(First(v)), 256));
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

void ReadAnimation(const ClauseRule&, Definition& d, LispObj values) {
    GcRefGuard g(&values);
    int32_t a = CheckIndex("define_unit", "animation", Plain(First(values)), kAnimationCount);
    values = LispCdr(values);
    int32_t r = Plain(First(values));
    values = LispCdr(values);
    ObjectType& t = TypeOf(d);
    if (t.directions == 0) LispError("define_unit : directions must come before animation\n");
    CheckIndex("define_unit", "animation row", r, t.directions);
    AnimRow& row = AnimationBlock(t, a)[r];
    row.count = 0;
    for (; IsCons(values); values = Cdr(values)) {
        LispObj e = Car(values);
        if (!e || IsCons(e)) {
            for (LispObj list = LispEval(e); IsCons(list); list = Cdr(list))
                AppendFrame(row, LispNumberValue(Car(list)), &d.highest);
        } else {
            AppendFrame(row, Literal(e), &d.highest);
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

const ClauseRule kUnitClauses[] = {
    {"id", ANY_TIME, SelectUnit, {}, kObjectTypeCount},
    {"mirror_animation", ANY_TIME, MirrorByReversal},
    {"info1", NEEDS_ID, KeepInfo1},
    {"info2", NEEDS_ID, KeepInfo2},
    {"radius", NEEDS_ID, ReadExpr, FIELD(ObjectType, radius)},
    {"gravitation", NEEDS_ID, ReadExpr, FIELD(ObjectType, build_time)},
    {"grp", NEEDS_ID, ReadTypeSprite},
    {"directions", NEEDS_ID, ReadDirections},
    {"speed", NEEDS_ID, ReadLiteral, FIELD(ObjectType, speed)},
    {"damage", NEEDS_ID, ReadLiteral, FIELD(ObjectType, damage)},
    {"animation", NEEDS_ID, ReadAnimation},
};

LispObj DefineUnit(LispObj args) {
    Definition d("define_unit", g_objectTypes);
    if (!ReadClauses(args, d, kUnitClauses, kTypeClauses)) {
        d.Need();
        LispError("UNKNOWN operator in define_unit (unit %s)\n", OrEmpty(TypeOf(d).name));
    }
    if (d.highest > 0) BuildUnitMirrorMap(d.id, d.highest, d.reversed);
    return kNil;
}

// --- define_building

void SelectBuilding(const ClauseRule& r, Definition& d, LispObj v) {
    SelectRecord(r, d, v);
    SetCommonDefaults(TypeOf(d));
}

// (smoke type x y height): where the building's smoke rises.
void ReadSmoke(const ClauseRule&, Definition& d, LispObj v) {
    GcRefGuard g(&v);
    ObjectType& t = TypeOf(d);
    t.smokeType = static_cast<uint16_t>(Plain(First(v)));
    t.smokeX = static_cast<int8_t>(Plain(First(LispCdr(v))));
    t.smokeY = static_cast<int8_t>(Plain(First(LispCdr(LispCdr(v)))));
    t.smokeHeight = static_cast<int8_t>(Plain(First(LispCdr(LispCdr(LispCdr(v))))));
}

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

void ReadBuildingSprite(const ClauseRule& r, Definition& d, LispObj v) {
    ReadTypeSprite(r, d, v);
    ObjectType& t = TypeOf(d);
    if (t.grp) BuildBuildingMirrorMap(t, t.grp->frameCount);
}

const ClauseRule kBuildingClauses[] = {
    {"id", ANY_TIME, SelectBuilding, {}, kObjectTypeCount},
    {"smoke", ANY_TIME, ReadSmoke},
    {"grp", NEEDS_ID, ReadBuildingSprite},
    {"size_x", NEEDS_ID, ReadSize<ObjectType>, FIELD(ObjectType, size_x), kFootprintMostColumns + 1},
    {"size_y", NEEDS_ID, ReadSize<ObjectType>, FIELD(ObjectType, size_y), kFootprintMostRows + 1},
    {"terrain", NEEDS_ID, ReadTerrain<ObjectType>},
};

LispObj DefineBuilding(LispObj args) {
    Definition d("define_building", g_objectTypes);
    if (!ReadClauses(args, d, kBuildingClauses, kTypeClauses)) {
        d.Need();
        LispMessageBox("UNKNOWN operator in define_building\n", OrEmpty(TypeOf(d).name));
        LispError("UNKNOWN operator in define_building\n");
    }
    return kNil;
}

// --- define_wall, define_tree, define_gadget

// A wall piece, black as its colour key, replaces the one before; every
// piece but the top records its bitmap's height.
void ReadWallPiece(const ClauseRule& r, Definition& d, LispObj v) {
    Surface* piece = g_scriptBitmapLoaders.bitmap(Text(First(v)));
    uint32_t width = 0, height = 0;
    if (piece) {
        g_scriptBitmapLoaders.colourKey(piece, 0);
        g_scriptBitmapLoaders.size(piece, &width, &height);
    }
    Surface* old;
    std::memcpy(&old, d.Bytes() + r.field.offset, sizeof old);
    ReleaseScriptBitmap(old);
    std::memcpy(d.Bytes() + r.field.offset, &piece, sizeof piece);
    if (r.height.width) Store(d, r.height, static_cast<int32_t>(height));
}

const ClauseRule kWallClauses[] = {
    {"id", ANY_TIME, SelectRecord, {}, kWallTypeCount},
    {"name", NEEDS_ID, ReadText, FIELD(WallType, name)},
    {"top", NEEDS_ID, ReadWallPiece, FIELD(WallType, top)},
    {"left", NEEDS_ID, ReadWallPiece, FIELD(WallType, left), 0, FIELD(WallType, leftHeight)},
    {"back_left", NEEDS_ID, ReadWallPiece, FIELD(WallType, back_left), 0, FIELD(WallType, backLeftHeight)},
    {"crenel_left", NEEDS_ID, ReadWallPiece, FIELD(WallType, crenel_left), 0, FIELD(WallType, crenelLeftHeight)},
    {"right", NEEDS_ID, ReadWallPiece, FIELD(WallType, right), 0, FIELD(WallType, rightHeight)},
    {"back_right", NEEDS_ID, ReadWallPiece, FIELD(WallType, back_right), 0, FIELD(WallType, backRightHeight)},
    {"crenel_right", NEEDS_ID, ReadWallPiece, FIELD(WallType, crenel_right), 0, FIELD(WallType, crenelRightHeight)},
    {"height", NEEDS_ID, ReadLiteral, FIELD(WallType, height)},
    {"type", NEEDS_ID, ReadPlain, FIELD(WallType, type)},
};

LispObj DefineWall(LispObj args) {
    Definition d("define_wall", g_wallTypes);
    if (!ReadClauses(args, d, kWallClauses)) LispError("UNKNOWN operator in define_wall\n");
    return kNil;
}

// Trees and gadgets share their records; only a gadget has a footprint.
const ClauseRule kDecorClauses[] = {
    {"id", ANY_TIME, SelectRecord, {}, kDecorTypeCount},
    {"name", NEEDS_ID, ReadText, FIELD(DecorType, name)},
    {"grp", NEEDS_ID, ReadSprite<DecorType>},
    {"palette", NEEDS_ID, ReadPalette<DecorType>},
};

const ClauseRule kGadgetClauses[] = {
    {"size_x", NEEDS_ID, ReadSize<DecorType>, FIELD(DecorType, size_x), kDecorFootprintMost + 1},
    {"size_y", NEEDS_ID, ReadSize<DecorType>, FIELD(DecorType, size_y), kDecorFootprintMost + 1},
    {"terrain", NEEDS_ID, ReadTerrain<DecorType>},
};

// An unknown keyword's error names define_unit, as it always has.
LispObj DefineDecor(LispObj args, bool gadget) {
    Definition d(gadget ? "define_gadget" : "define_tree", g_decorTypes);
    std::span<const ClauseRule> footprint;
    if (gadget) footprint = kGadgetClauses;
    if (!ReadClauses(args, d, kDecorClauses, footprint)) LispError("UNKNOWN operator in define_unit\n");
    return kNil;
}

// --- symbol-bound definitions

struct BindTexts {
    const char* notSymbol;    // the first argument is not a symbol
    const char* numberBox;    // the symbol holds a number: the box
    const char* numberError;  // ... and the fatal error
    const char* variable;     // the symbol is an object variable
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
        SoundVariants* variants =
            static_cast<SoundVariants*>(Allocate(sizeof(SoundVariants), "define_sound", g_soundSlotNames[slot]));
        std::free(set.slots[slot]);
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

// `icon`: the button takes the size of one of the icon's four state frames
// (none while the icon is not loaded).
void ReadButtonIcon(const ClauseRule&, Definition& d, LispObj v) {
    int32_t icon = CheckIndex("define_menu", "icon", Expr(First(v)), kIconCount);
    CommandButton& b = RecordOf<CommandButton>(d);
    b.icon = static_cast<uint16_t>(icon);
    uint32_t w = 0, h = 0;
    if (icon < g_iconCount && g_icons[icon].surface) g_scriptBitmapLoaders.size(g_icons[icon].surface, &w, &h);
    b.width = w;
    b.height = h / 4;
}

void KeepButtonArg(const ClauseRule&, Definition& d, LispObj v) {
    Keep(ArgField(RecordOf<CommandButton>(d)), &g_argKept[d.menu][d.id], v);
}

const ClauseRule kButtonClauses[] = {
    {"icon", ANY_TIME, ReadButtonIcon},
    {"state", ANY_TIME, ReadExpr, FIELD(CommandButton, state)},
    {"type", ANY_TIME, ReadExpr, FIELD(CommandButton, type)},
    {"command", ANY_TIME, ReadExpr, FIELD(CommandButton, command)},
    {"upgrade", ANY_TIME, KeepButtonArg},
    {"object", ANY_TIME, KeepButtonArg},
};

void ReadButton(CommandMenu& menu, int m, LispObj subClauses) {
    if (menu.buttonCount >= kMenuButtons) LispError("define_menu : a menu holds at most %d buttons\n", kMenuButtons);
    Definition d("define_menu", menu.buttons);
    d.id = static_cast<int32_t>(menu.buttonCount++);
    d.menu = m;
    if (!ReadClauses(subClauses, d, kButtonClauses)) LispError("UNKNOWN operator in define_menu (button ...)\n");
    CommandButton& b = RecordOf<CommandButton>(d);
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
