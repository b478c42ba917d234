/*
 * Animates and moves short-lived sprites and settles what a projectile hits. SpawnEffect and
 * ThrowProjectile create an object, give it a type and frame time and register it; its Update then
 * advances it by the clock g_now until it puts its own id on the delete queue. A moving object is
 * unlinked from its cell chain before its position changes and linked again afterwards, since the
 * position tells which chain it is in. Flights are computed in full by Launch, and later steps
 * only evaluate the result.
 */
#include "world/objects/effects.h"

#include <cmath>
#include <cstdlib>

#include "shell/globals.h"
#include "shell/random.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/object_seams.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

void EffectObject::ShowEffectFrame() {
    const AnimRow* row = TypeAnimRow(Type(), 0, effectRow);
    Pos().setFrame(AnimRowFrame(row, effectFrame, Pos().frame()));
}

void EffectObject::Update() {
    if (MsSince(animTime) <= frameTime) return;
    const uint32_t count = AnimRowCount(TypeAnimRow(Type(), 0, effectRow));
    ++effectFrame;
    // With three frames, the step to frame 3 is held at 2 and the id is queued, so the last frame
    // stays visible until deletion. An empty row stays at frame 0 rather than wrapping below it.
    if (effectFrame >= count) {
        effectFrame = static_cast<uint16_t>(count ? count - 1 : 0);
        if (!removed) g_deleteQueue.Push(id);
    }
    ShowEffectFrame();
    animTime = g_now;
}

// The flags are stored by id, and an id can be taken by another object later, so they are cleared
// here for the next holder. The unlinking comes first, while the position still names the cell.
void EffectObject::RemoveFromWorld() {
    if (removed) return;
    CellRemoveObject(Pos().cellX(), Pos().cellY(), id);
    ObjectFlags& flags = g_objectFlags[id];
    flags.setEffect(false);
    flags.setTypeId(0);
    flags.setTranslucent(false);
    flags.setGroundOnly(false);
    GameObject::RemoveFromWorld();
}

SmokeEffect::SmokeEffect() { waitTime = g_now; }

// Two clocks run side by side: waitTime paces the drift, and animTime in the base class paces the
// frames.
void SmokeEffect::Update() {
    if (MsSince(waitTime) > 50 && !removed) {
        ObjectPos& pos = Pos();
        pos.setHitPoints(pos.hitPoints() + 1 + static_cast<uint32_t>(Rand() % 3));
        // Must precede the change of x: going from pixel 31 to 32 moves the puff from column 0 to
        // column 1, and it would then be sought in the wrong chain.
        CellRemoveObject(pos.cellX(), pos.cellY(), id);
        const uint32_t x = pos.x() + static_cast<uint32_t>(Rand() % 2);
        pos.setX(x < 0x7FFF ? x : 0x7FFF);
        CellAppendObject(pos.cellX(), pos.cellY(), id);
        waitTime = g_now;
    }
    effectRow = 0;
    EffectObject::Update();
}

EffectObject* SpawnEffect(Player* player, uint32_t typeId, uint32_t frameTime, int col, int row, int xOffset,
                          int yOffset, int height) {
    // Only the table's effect types are drawn as effects; a projectile type
    // naming no trail or impact (0) or a type the script never defined makes
    // no object at all.
    if (!player || !IsTypeOfClass(typeId, AI_PROJECTILE)) return nullptr;
    EffectObject* effect = new EffectObject();
    effect->SetType(typeId);
    effect->SetFrameTime(frameTime);
    if (AddEffect(player, effect, col, row, xOffset, yOffset, height) == 0) return nullptr;
    // The flag is indexed by id, so it is set only after AddEffect has registered the effect.
    if (effect->options & OPTION_HAS_ALPHA) g_objectFlags[effect->id].setTranslucent(true);
    return effect;
}

// In a projectile waitTime counts flight steps, not milliseconds.
Projectile::Projectile() { waitTime = 0; }

// The flight row of a projectile with nine direction rows, from the
// steepness k of its flight (-90 straight up the screen, 90 straight down).
static uint8_t FlightRowOf(int32_t k) {
    // Inclusive upper bounds, one per row: -90 gives row 0, a level flight at 0 gives row 4, and
    // 89 gives row 8.
    static constexpr int32_t kUpper[9] = {-88, -75, -50, -18, 18, 50, 75, 88, 90};
    for (uint8_t row = 0; row < 9; ++row) {
        if (k <= kUpper[row]) return row;
    }
    return 8;
}

// Reads the start from the projectile's current position, so it must already be placed on the map.
// ShowFlightFrame and Update rely on the steps, speeds and phases set here.
void Projectile::Launch(int32_t h, int32_t x, int32_t y) {
    targetX = x;
    targetY = y;
    startX = static_cast<int32_t>(Pos().x());
    startY = static_cast<int32_t>(Pos().y());
    waitTime = 0;
    launchHeight = h;
    height = static_cast<uint16_t>(h > 0 ? h : 0);
    const int32_t col = x >> 5, row = y >> 5;
    // The height of the ground at the target in pixels, 32 for each level of the map; a target
    // outside the map counts as level 0.
    const double ground = InGrid(col, row) && x >= 0 && y >= 0 ? map[row][col].height() * 32.0 : 0.0;
    const double dx = x - startX, dy = y - startY;
    const double dist = std::sqrt(dx * dx + dy * dy);
    launchSpeed = Type().speed;
    // Measured in steps: 100 pixels at speed 8 take 12.5, which is cut to 12 whole steps below, so
    // the last one ends 96 pixels along the way.
    double flightTime = launchSpeed > 0 ? dist / launchSpeed : 0;
    if (flightTime >= 1) {
        vx = dx * launchSpeed / dist;
        vy = dy * launchSpeed / dist;
    } else {
        // Less than one step away (or a type without speed): the whole way
        // in one step, landing on step 1, never a division by zero.
        flightTime = 1;
        vx = dx;
        vy = dy;
    }
    // For projectile types build_time holds the gravity in tenths.
    gravity = Type().build_time * 0.1;
    steps = static_cast<uint32_t>(flightTime);
    // Solves h + vz * t - gravity * t * t = ground for vz. With h 32, ground 0, gravity 0.5 and t
    // 10, vz is 1.8, and at step 10 the height is 32 + 18 - 50 = 0.
    vz = (gravity * flightTime * flightTime + ground - h) / flightTime;
    if (Type().directions < 2) {
        flightKind = 1;
        flightRow = 0;
    } else {
        flightKind = 2;
        Pos().setMirrored(targetX >= startX);
        const int32_t d = static_cast<int32_t>(dist);
        // The share of the distance that runs vertically, scaled to 90: 100 pixels down out of 141
        // gives 63 and row 6. A zero distance is treated as level to avoid the division.
        flightRow = FlightRowOf(d == 0 ? 0 : (targetY - startY) * 90 / d);
    }
    if (AnimRowCount(TypeAnimRow(Type(), 0, flightRow)) == 1) {
        // Both limits lie beyond the last step, so a row with one frame stays on frame 0.
        phase1 = phase2 = steps + 1;
    } else {
        // With 12 steps the limits are 4 and 8: steps 1 to 4 show frame 0, 5 to 8 frame 1, and 9
        // to 12 frame 2.
        phase1 = steps / 3;
        phase2 = steps * 2 / 3;
    }
}

// The object's position is read once, at launch; the flight does not follow it if it moves.
// targetId is kept so that landing can test where the object is by then.
void Projectile::LaunchAtObject(int32_t h, uint16_t objectId) {
    targetId = objectId;
    const ObjectPos& other = g_objectPos[objectId < kMaxObjects ? objectId : 0];
    Launch(h, static_cast<int32_t>(other.x()), static_cast<int32_t>(other.y()));
}

// The shadow is only an id with flags and a position, so nothing updates or deletes it by itself:
// Update moves it and DetachShadow ends it. Without a free id the projectile flies with no shadow.
void Projectile::AttachShadow() {
    const uint16_t shadow = owner ? owner->AllocateId() : 0;
    shadowId = shadow;
    if (shadow == 0) return;
    ObjectFlags& flags = g_objectFlags[shadow];
    flags.setSelected(false);
    flags.setEffect(true);
    flags.setChanged(true);
    flags.setGroundOnly(true);
    flags.setTypeId(typeId);
    ObjectPos& pos = g_objectPos[shadow];
    pos.pos = Pos().pos;
    pos.setOnMap(true);
    // Uses frame 1 of the flight row, which Launch must have chosen before.
    pos.setFrame(AnimRowFrame(TypeAnimRow(Type(), 0, flightRow), 1, 0));
    pos.setHitPoints(0);
    CellInsertObject(pos.cellX(), pos.cellY(), shadow);
}

void Projectile::DetachShadow() {
    // Zero means no shadow, so landing and removal can both call this.
    if (shadowId == 0) return;
    ObjectPos& pos = g_objectPos[shadowId];
    CellRemoveObject(pos.cellX(), pos.cellY(), shadowId);
    pos.setOnMap(false);
    ObjectFlags& flags = g_objectFlags[shadowId];
    flags.setEffect(false);
    flags.setTypeId(0);
    flags.setGroundOnly(false);
    shadowId = 0;
}

void Projectile::RemoveFromWorld() {
    if (removed) return;
    // Covers a projectile removed in mid-flight, whose shadow would otherwise stay in its cell.
    DetachShadow();
    CellRemoveObject(Pos().cellX(), Pos().cellY(), id);
    GameObject::RemoveFromWorld();
}

static int32_t ClampPixel(double v) {
    // Written as a negated test so that a NaN also gives 0. The limits are checked before the cast
    // because converting a double outside the integer's range is undefined.
    if (!(v > 0)) return 0;
    return v < 0x7FFF ? static_cast<int32_t>(v) : 0x7FFF;
}

void Projectile::ShowFlightFrame() {
    const AnimRow* row = TypeAnimRow(Type(), 0, flightRow);
    // Kind 1 cycles through its row, one frame per step; kind 2 picks the frame by the phase of
    // the flight.
    if (flightKind == 1) {
        ++effectFrame;
        if (effectFrame >= AnimRowCount(row)) effectFrame = 0;
    } else {
        effectFrame = waitTime > phase2 ? 2 : waitTime > phase1 ? 1 : 0;
    }
    const uint32_t frame = AnimRowFrame(row, effectFrame, Pos().frame());
    Pos().setFrame(frame);
    const ObjectType& type = Type();
    // In the rotated view the matching frame of animation 1 is entered in the type's mirror table,
    // which projectiles of the type share. The count test keeps the write inside the table.
    if (flightKind == 2 && g_rotatedView && type.mirrorFrameMap && frame < type.mirrorFrameCount) {
        type.mirrorFrameMap[frame] = static_cast<uint16_t>(AnimRowFrame(TypeAnimRow(type, 1, flightRow), effectFrame, frame));
        Pos().setFrame(frame);
    }
}

void Projectile::Update() {
    if (landed || MsSince(animTime) <= frameTime) return;
    ObjectPos& pos = Pos();
    // Tested at the position of the previous step. Height 70 gives level 2, so a cell of level 3
    // stops the projectile; it then leaves its impact but deals no damage.
    if (Cell().height() > height / 32u) {
        // The arc has run into raised ground.
        landed = 1;
        DetachShadow();
        g_deleteQueue.Push(id);
        SpawnImpact();
        return;
    }
    // Roughly every second step leaves a trail puff, but not the first, when the projectile is
    // still at its thrower. For projectile types size_x names the trail type.
    if (flightKind == 1 && (options & OPTION_STAY) && waitTime != 0 && (Rand() & 1)) {
        SpawnEffect(owner, Type().size_x, 50, pos.cellX(), pos.cellY(), pos.xOffset(), pos.yOffset(), height);
    }
    CellRemoveObject(pos.cellX(), pos.cellY(), id);
    if (shadowId) CellRemoveObject(g_objectPos[shadowId].cellX(), g_objectPos[shadowId].cellY(), shadowId);
    const uint32_t n = ++waitTime;
    // Height and position are computed from the launch values and the step number, not added up
    // step by step, so rounding does not accumulate.
    const double z = n * vz + launchHeight - gravity * n * n;
    height = static_cast<uint16_t>(ClampPixel(z));
    // For effects the hit-point field holds the height, so it has to follow each step.
    pos.setHitPoints(height);
    pos.setX(static_cast<uint32_t>(ClampPixel(n * vx + startX)));
    pos.setY(static_cast<uint32_t>(ClampPixel(n * vy + startY)));
    CellInsertObject(pos.cellX(), pos.cellY(), id);
    if (shadowId) {
        ObjectPos& shadow = g_objectPos[shadowId];
        shadow.setX(pos.x());
        shadow.setY(pos.y());
        shadow.setHitPoints(height);
        CellInsertObject(shadow.cellX(), shadow.cellY(), shadowId);
    }
    ShowFlightFrame();
    if (waitTime >= steps) {
        Land();
        if (flightKind == 1) return;
    }
    animTime = g_now;
}

void Projectile::Land() {
    // Set before anything else, as it makes further updates return at once while the id waits in
    // the delete queue.
    landed = 1;
    DetachShadow();
    if (targetId != 0) {
        HitTarget();
    } else {
        HitPoint();
    }
    g_deleteQueue.Push(id);
    if (flightKind == 1) SpawnImpact();
}

// Only types with the impact option ("BUILD") leave an impact effect.
void Projectile::SpawnImpact() const {
    if (!(options & OPTION_BUILD)) return;
    const ObjectPos& pos = Pos();
    // For projectile types size_y names the impact type. A frame time of 0 lets the effect advance
    // on any update at least a millisecond after the last.
    SpawnEffect(owner, Type().size_y, 0, pos.cellX(), pos.cellY(), pos.xOffset(), pos.yOffset(), height);
}

// A blow of `damage`: a victim with more hit points loses them; any other
// dies (an id without an object is cleared and unlinked from the cell).
// True when the victim was killed.
static bool Strike(uint16_t victim, uint32_t damage, int col, int row) {
    ObjectPos& pos = g_objectPos[victim];
    // Damage equal to the hit points kills: against damage 20, a victim with 21 keeps 1 and one
    // with 20 dies.
    if (pos.hitPoints() > damage) {
        pos.setHitPoints(pos.hitPoints() - damage);
        return false;
    }
    if (GameObject* object = g_objects[victim]) {
        object->HandleMessage(MSG_DIE, 0);
    } else {
        pos.setHitPoints(0);
        CellRemoveObject(col, row, victim);
    }
    return true;
}

// Only an object still on the map near the landing point is hit; an
// object sheltered in a building or carried off elsewhere is missed.
void Projectile::HitTarget() const {
    // The id may have been freed or taken by an effect during the flight, so it is checked again
    // here; the range test must come before the array accesses.
    if (targetId >= kMaxObjects || !g_objects[targetId] || g_objectFlags[targetId].effect()) return;
    const ObjectPos& other = g_objectPos[targetId];
    if (!other.onMap() || other.hitPoints() == 0) return;
    const int32_t dx = static_cast<int32_t>(other.x()) - static_cast<int32_t>(Pos().x());
    const int32_t dy = static_cast<int32_t>(other.y()) - static_cast<int32_t>(Pos().y());
    // The target must be less than 16 pixels, half a cell, away on both axes, so one that has
    // walked off is missed.
    if (std::abs(dx) >= 16 || std::abs(dy) >= 16) return;
    Strike(targetId, Type().damage, static_cast<int>(other.cellX()), static_cast<int>(other.cellY()));
}

// The objects of the landing cell in chain order. Effects (whose hit-point
// field is their height) are passed over, and so are the ids that a
// building's footprint chain carries in from other cells.
void Projectile::HitPoint() const {
    const uint32_t col = Pos().cellX(), row = Pos().cellY();
    if (!InGrid(static_cast<int>(col), static_cast<int>(row))) return;
    uint32_t next = 0;
    for (uint32_t other = map[row][col].id_unit_1(); other != 0; other = next) {
        // Read before the blow, since a victim that dies may be unlinked from the chain.
        next = g_cellNext[other];
        const ObjectPos& pos = g_objectPos[other];
        if (other == id || g_objectFlags[other].effect() || pos.hitPoints() == 0) continue;
        if (pos.cellX() != col || pos.cellY() != row) continue;
        // The first kill ends the walk, while survivors let it go on: with damage 20 and hit
        // points 50, 10 and 30, the first drops to 30, the second dies and the third is untouched.
        if (Strike(static_cast<uint16_t>(other), Type().damage, static_cast<int>(col), static_cast<int>(row))) return;
    }
}

Projectile* ThrowProjectile(uint32_t typeId, int32_t x, int32_t y, int32_t h, uint16_t targetId, int32_t toX,
                            int32_t toY) {
    Player* nature = g_players[kNaturePlayerSlot];
    // Negative pixels are refused because they are split into cell and offset below.
    if (!nature || !IsTypeOfClass(typeId, AI_PROJECTILE) || x < 0 || y < 0) return nullptr;
    Projectile* projectile = new Projectile();
    projectile->SetType(typeId);
    projectile->SetFrameTime(10);
    if (AddEffect(nature, projectile, x >> 5, y >> 5, x & 31, y & 31, h) == 0) return nullptr;
    // Launching comes after registration, which gives the projectile the position Launch starts
    // from, and before AttachShadow, which needs the flight row.
    if (targetId != 0) {
        projectile->LaunchAtObject(h, targetId);
    } else {
        projectile->Launch(h, toX, toY);
    }
    projectile->AttachShadow();
    projectile->SetNetworkFlag(0);
    return projectile;
}

}  // namespace qvr
