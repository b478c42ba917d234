/*
 * Runs a soldier's fights as a state machine. An attack message sets the target, the stop distance
 * and the action to resume, then hands an approach to Unit. Update runs the step of the current
 * state: an approach turns into a strike once the target is close, and a ranged attack throws or
 * walks nearer. After the step, AfterUpdate lets an aggressive idle soldier look for enemies and
 * send itself an attack. The derived soldiers replace the idle, walking and dying steps and use
 * the rest. Throws and moves go through the shared order point, so each of them overwrites it.
 */
#include "world/objects/soldier.h"

#include <cmath>
#include <cstdlib>

#include "shell/globals.h"
#include "shell/random.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/object_seams.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

constexpr uint32_t kThrowPause = 1700;
constexpr uint32_t kScanPause = 1500;
constexpr int kScanRings = 8;

// Strike animations: 1 to 3 at random, 4 after 2.
static uint8_t RandomStrike() { return static_cast<uint8_t>(1 + Rand() % 3); }

Soldier::Soldier() {
    speed = 4.0;
    radius = 24;
    // The random part spreads the scans of soldiers created in the same tick.
    nextScan = g_now + static_cast<uint32_t>(Rand() % 500);
}

static double AtLeast40(double reach) { return reach < 40 ? 40 : reach; }

static const ObjectType& TypeOfId(uint16_t other) {
    // An id outside the tables is read as entry 0, which keeps the lookup in bounds.
    return g_objectTypes[g_objectFlags[other < kMaxObjects ? other : 0].typeId()];
}

// Against a building only the soldier's own radius counts.
double Soldier::MeleeReach(uint16_t other) const {
    const ObjectType& them = TypeOfId(other);
    // Radii of 24 and 24 give 48; against a building the lone 24 is raised to 40.
    return AtLeast40(Type().radius + (them.ai_type == AI_BUILDING ? 0 : them.radius));
}

double Soldier::RangedReach(uint16_t other) const {
    // The range counts in cells of 32 pixels: range 5 with radii of 24 and 24 reaches 208. A
    // building's radius counts here, unlike in MeleeReach.
    return AtLeast40(Type().max_range * 32.0 + Type().radius + TypeOfId(other).radius);
}

static void SetOrderToObject(uint16_t other) {
    const ObjectPos& pos = g_objectPos[other < kMaxObjects ? other : 0];
    map_destination_x = static_cast<uint16_t>(pos.x());
    map_destination_y = static_cast<uint16_t>(pos.y());
}

// The target must be set before this call, since the reach depends on it. The strike animation is
// drawn now and travels with the resume action.
void Soldier::SetUpMelee() {
    stopDistance = MeleeReach(target);
    SetResumeAction(ACTION_APPROACH, RandomStrike());
}

void Soldier::SetUpRanged() {
    stopDistance = RangedReach(target);
    SetResumeAction(ACTION_RANGED_ATTACK, 0);
}

void Soldier::HandleMessage(uint16_t code, uint32_t argument) {
    if (state == ACTION_CARRIED || IsDying()) return;
    const bool groundAttack = options & OPTION_GROUND_ATACK;
    switch (code) {
    case MSG_ATTACK: {
        const bool ranged = Type().weapon1 != 0;
        if (!ranged && !groundAttack) return;
        // With nothing at the order point the target becomes 0 and the soldier's current action
        // goes on.
        target = FindTargetAtOrderPoint();
        waitTime = g_now + kThrowPause;
        if (target == 0) return;
        if (target == id) {
            Stop();
            return;
        }
        if (ranged) {
            SetUpRanged();
        } else {
            SetUpMelee();
        }
        // The qualified call goes straight to Unit and so bypasses the overrides here and in
        // derived soldiers.
        Unit::HandleMessage(MSG_APPROACH, target);
        return;
    }
    case MSG_ATTACK_OBJECT:
        // Without "GROUND_ATACK" the attack is a ranged one: a soldier with
        // nothing to throw ignores it, as it ignores a plain attack order.
        if (argument == 0 || argument >= kMaxObjects || (!groundAttack && Type().weapon1 == 0)) return;
        target = static_cast<uint16_t>(argument);
        waitTime = g_now + kThrowPause;
        if (target == id) {
            Stop();
            return;
        }
        // Here the option decides, while a plain attack order goes by the weapon. A soldier with
        // both closes in at once on a given object, but throws first when ordered to attack a
        // point.
        if (groundAttack) {
            SetUpMelee();
            SetOrderToObject(target);
        } else {
            SetUpRanged();
        }
        Unit::HandleMessage(MSG_APPROACH, target);
        return;
    default:
        Unit::HandleMessage(code, argument);
        return;
    }
}

void Soldier::OnAttacked(uint16_t attackerId) {
    // A soldier already in hand-to-hand combat keeps its target; one in a ranged attack turns on
    // the attacker.
    if (state == ACTION_APPROACH || state == ACTION_STRIKE || state == ACTION_CARRIED || IsDying()) return;
    if (!(options & OPTION_GROUND_ATACK)) {
        // A soldier that cannot fight hand to hand flees to a random point, from 149 pixels below
        // its own coordinate to 150 above it on each axis. SetOrderPoint pulls the point onto the
        // map.
        const int32_t x = static_cast<int32_t>(Pos().x()) + 150 - Rand() % 300;
        const int32_t y = static_cast<int32_t>(Pos().y()) + 150 - Rand() % 300;
        SetOrderPoint(x, y);
        HandleMessage(MSG_MOVE, 0);
        return;
    }
    target = attackerId;
    Stop();
    HandleMessage(MSG_ATTACK_OBJECT, attackerId);
}

void Soldier::Stop() {
    // A ladder drops a climber whose state is no longer ACTION_CARRIED, so standing idle here
    // would throw it off.
    if (state == ACTION_CARRIED) return;
    if (state != ACTION_WALK) animation = ANIM_WALK;
    StandIdle();
}

bool Soldier::IsTargetAdjacent() const {
    const int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
            if (CellContainsObject(c, r, target)) return true;
        }
    }
    return false;
}

void Soldier::ApproachStep() {
    if (target >= kMaxObjects || !g_objects[target] || g_objectPos[target].hitPoints() == 0 ||
        !g_objectPos[target].onMap()) {
        Stop();
        return;
    }
    const ObjectPos& them = g_objectPos[target];
    // Three pixels of slack, tested on each axis by itself, so the area is a square: with a stop
    // distance of 48, a target 50 pixels away on both axes is struck, though it is about 71 away
    // in a straight line.
    const double reach = stopDistance + 3;
    const double dx = std::abs(static_cast<double>(them.x()) - Pos().x());
    const double dy = std::abs(static_cast<double>(them.y()) - Pos().y());
    if ((dx < reach && dy < reach) || IsTargetAdjacent()) {
        state = ACTION_STRIKE;
        FaceToward(static_cast<double>(them.cellX()) - Pos().cellX(), static_cast<double>(them.cellY()) - Pos().cellY());
        // StrikeStep looks for the target in this remembered cell when the blow lands, so a target
        // that moves away in the meantime is missed.
        workX = static_cast<uint16_t>(them.cellX());
        workY = static_cast<uint16_t>(them.cellY());
        return;
    }
    // Saves the chosen strike animation before the next line replaces it with walking.
    SetResumeAction(ACTION_APPROACH, animation);
    animation = ANIM_WALK;
    Unit::HandleMessage(MSG_APPROACH, target);
}

void Soldier::StrikeStep() {
    // A plain comparison of ticks: a pause set into the future holds.
    if (g_now < animTime + 40) return;
    animTime = g_now;
    ++frameIndex;
    if (frameIndex < RowCount()) {
        ShowFrame(frameIndex);
        return;
    }
    // The blow lands.
    if (!CellContainsObject(workX, workY, target)) {
        Stop();
        SetResumeAction(ACTION_APPROACH, RandomStrike());
        const ObjectPos& them = g_objectPos[target < kMaxObjects ? target : 0];
        map_destination_x = static_cast<uint16_t>(them.cellX() * kCellPixels + 15);
        map_destination_y = static_cast<uint16_t>(them.cellY() * kCellPixels + 15);
        animation = ANIM_WALK;
        Unit::HandleMessage(MSG_APPROACH, target);
        return;
    }
    PlayTypeSound(SOUND_FIGHT);
    ObjectPos& them = g_objectPos[target];
    const uint32_t damage = Type().damage;
    // Damage equal to the remaining hit points kills: 30 damage leaves 1 of 31, but 30 of 30 goes
    // on to the death below.
    if (them.hitPoints() > damage) {
        them.setHitPoints(them.hitPoints() - damage);
        AlertObject(target, id);
        animation = animation == 2 ? 4 : RandomStrike();
        frameIndex = 0;
        // Together with the 40 ticks between frames this puts 180 ticks before the next frame.
        animTime += 140;
        return;
    }
    frameIndex = 0;
    animation = ANIM_WALK;
    state = ACTION_IDLE;
    ShowFrame(0);
    if (GameObject* victim = g_objects[target]) {
        // The hit points are not lowered here; the victim's own handler carries out the death.
        victim->HandleMessage(MSG_DIE, 0);
    } else {
        // An id without an object has no handler, so its hit points and cell link are cleared by
        // hand.
        them.setHitPoints(0);
        CellRemoveObject(workX, workY, target);
    }
}

void Soldier::RangedAttackStep() {
    if (target >= kMaxObjects || !g_objects[target] || g_objects[target]->dead) {
        Stop();
        // A Stop that only leaves the group (the deployable soldier's) would
        // keep the attack going on a target that is gone: it ends here, and
        // the id, which may be handed out again, is forgotten.
        if (state == ACTION_RANGED_ATTACK) state = ACTION_IDLE;
        target = 0;
        return;
    }
    const uint16_t weapon = Type().weapon1;
    if (options & OPTION_GROUND_ATACK) {
        // One throw, then hand to hand.
        stopDistance = MeleeReach(target);
        // AfterThrowStep then turns the attack into an approach, for which the melee stop distance
        // is already set.
        SetResumeAction(ACTION_AFTER_THROW, 0);
        SetOrderToObject(target);
        Unit::HandleMessage(MSG_THROW_AT_TARGET, weapon);
        return;
    }
    // After a throw waitTime is the present tick, so the next one comes more than 1700 ticks
    // later. An attack order sets waitTime 1700 ahead; until then the unsigned difference wraps to
    // a huge number and does not hold the throw back.
    if (g_now - waitTime <= kThrowPause) return;
    SetResumeAction(ACTION_RANGED_ATTACK, 0);
    const ObjectPos& them = g_objectPos[target];
    const double dx = static_cast<double>(them.x()) - Pos().x();
    const double dy = static_cast<double>(them.y()) - Pos().y();
    // A straight-line distance, unlike the square test of ApproachStep. When it is too great the
    // soldier walks nearer and resumes the ranged attack.
    if (std::sqrt(dx * dx + dy * dy) <= stopDistance) {
        waitTime = g_now;
        SetOrderToObject(target);
        Unit::HandleMessage(MSG_THROW_AT_TARGET, weapon);
    } else {
        Unit::HandleMessage(MSG_APPROACH, target);
    }
}

void Soldier::AfterThrowStep() {
    // A target with no object at all passes this test and is caught by ApproachStep on the next
    // update.
    if (target < kMaxObjects && g_objects[target] && g_objects[target]->dead) {
        Stop();
        return;
    }
    SetOrderToObject(target);
    state = ACTION_APPROACH;
    frameIndex = 0;
    // The first strike after a throw uses animation 1; ApproachStep keeps it through any further
    // walking.
    animation = 1;
    const ObjectPos& them = g_objectPos[target < kMaxObjects ? target : 0];
    workX = static_cast<uint16_t>(them.cellX());
    workY = static_cast<uint16_t>(them.cellY());
}

void Soldier::ApplyPose() {
    if (pose != POSE_FLANK_RIGHT && pose != POSE_FLANK_LEFT) return;
    // A right flank that is neither mirrored nor turned takes animation 9. Mirroring or turning
    // the view swaps it to 10, and both together cancel out; the left flank is the reverse.
    const bool first = (pose == POSE_FLANK_RIGHT) == (Pos().mirrored() == (g_rotatedView != 0));
    animation = first ? 9 : 10;
}

void Soldier::AfterUpdate() {
    ScanForEnemies();
    // Comes last, so that a flank pose overrides the animation left by the step or the scan.
    ApplyPose();
}

void Soldier::Update() {
    switch (state) {
    case ACTION_APPROACH: ApproachStep(); break;
    case ACTION_STRIKE: StrikeStep(); break;
    case ACTION_RANGED_ATTACK: RangedAttackStep(); break;
    case ACTION_AFTER_THROW: AfterThrowStep(); break;
    default: Unit::Update(); break;
    }
    AfterUpdate();
}

uint16_t Soldier::FindEnemyInCell(int col, int row) const {
    if (!InGrid(col, row)) return 0;
    for (uint32_t other = map[row][col].id_unit_1(); other != 0; other = g_cellNext[other]) {
        if (other >= owner->firstId && other < owner->endId) continue;
        const uint8_t aiType = TypeOfId(static_cast<uint16_t>(other)).ai_type;
        if (aiType == AI_PROJECTILE || aiType == AI_NO_CLASS) continue;
        // A ladder ignores the die message: an attack on it would never end,
        // and the soldier would not look for enemies again.
        if (aiType == AI_LADDER) continue;
        // A dead object is passed over and the chain searched further, so the result is the first
        // live enemy in chain order.
        if (g_objects[other] && !g_objects[other]->dead) return static_cast<uint16_t>(other);
    }
    return 0;
}

// Square rings at distance 1 to 8, each side searched along its clamped
// range; a side whose own row or column lies off the grid holds no cells.
uint16_t Soldier::RingScan() const {
    const int x = static_cast<int>(Pos().cellX()), y = static_cast<int>(Pos().cellY());
    const int lastCol = g_mapWidth - 1, lastRow = g_mapHeight - 1;
    const auto colInGrid = [](int c) { return c >= 0 && c < kMapColumns; };
    const auto rowInGrid = [](int r) { return r >= 0 && r < kMapRows; };
    for (int k = 1; k <= kScanRings; ++k) {
        const int left = x - k, right = x + k, top = y - k, bottom = y + k;
        const int colFrom = left > 1 ? left : 1, colTo = right < lastCol ? right : lastCol;
        const int rowFrom = top > 1 ? top : 1, rowTo = bottom < lastRow ? bottom : lastRow;
        uint16_t enemy = 0;
        if (rowInGrid(top)) {
            // The four sides run clockwise, and each leaves its last corner to the next, so no
            // corner is searched twice. Away from the map edges ring 1 is four sides of 2 cells, 8
            // in all.
            for (int c = colFrom; c < colTo && !enemy; ++c) enemy = FindEnemyInCell(c, top);
        }
        if (!enemy && colInGrid(right)) {
            for (int r = rowFrom; r < rowTo && !enemy; ++r) enemy = FindEnemyInCell(right, r);
        }
        if (!enemy && rowInGrid(bottom)) {
            for (int c = colTo; c > colFrom && !enemy; --c) enemy = FindEnemyInCell(c, bottom);
        }
        if (!enemy && colInGrid(left)) {
            for (int r = rowTo; r > rowFrom && !enemy; --r) enemy = FindEnemyInCell(left, r);
        }
        // A nearer ring wins over a farther one; within a ring the order of the search decides.
        if (enemy) return enemy;
    }
    return 0;
}

void Soldier::ScanForEnemies() {
    // The animation test also admits a deployed soldier, whose state is ACTION_DEPLOYED while it
    // shows ANIM_IDLE.
    if (!aggressive || (state != ACTION_IDLE && animation != ANIM_IDLE)) return;
    // nextScan lies 0 to 499 ticks ahead of the last scan, so scans come 1501 to 2000 ticks apart:
    // one at 10000 that sets 10300 is followed by the next from 11801 on.
    if (std::abs(static_cast<int32_t>(g_now - nextScan)) <= static_cast<int32_t>(kScanPause)) return;
    // The rings start at distance 1, so the soldier's own cell is searched separately.
    uint16_t enemy = FindEnemyInCell(static_cast<int>(Pos().cellX()), static_cast<int>(Pos().cellY()));
    if (!enemy) enemy = RingScan();
    if (enemy) HandleMessage(MSG_ATTACK_OBJECT, enemy);
    nextScan = g_now + static_cast<uint32_t>(Rand() % 500);
}

// Alternates between resting on the first walking frame and playing the idle row once. restRange
// must not be 0, since it is a divisor.
void Soldier::FidgetIdle(uint32_t restBase, uint32_t restRange) {
    if (IdleEntry()) return;
    if (animation == ANIM_IDLE) {
        if (Elapsed() <= 100) return;
        if (frameIndex >= RowCount()) {
            frameIndex = 0;
            animation = ANIM_WALK;
            ShowFrame(0);
            // Setting animTime ahead lengthens the rest: with 500 and 1000 the signed test below
            // passes 1501 to 2500 ticks from now.
            animTime = g_now + restBase + static_cast<uint32_t>(Rand()) % restRange;
        } else {
            ShowFrame(frameIndex);
            ++frameIndex;
            animTime = g_now;
        }
        return;
    }
    if (animation == ANIM_WALK && static_cast<int32_t>(g_now - animTime) > 1000) {
        // Without this option the soldier keeps standing and just the timer is renewed.
        if (options & OPTION_STAY) {
            frameIndex = 0;
            animation = ANIM_IDLE;
            ShowFrame(0);
        }
        animTime = g_now + 1000 + static_cast<uint32_t>(Rand() % 700);
    }
}

void IdleAnimSoldier::Update() {
    if (state != ACTION_IDLE) {
        // Soldier::Update ends with AfterUpdate, so returning here avoids a second scan in the
        // same tick.
        Soldier::Update();
        return;
    }
    FidgetIdle(500, 1000);
    AfterUpdate();
}

void FastGaitSoldier::Update() {
    switch (state) {
    case ACTION_IDLE:
        FidgetIdle(1000, 2500);
        break;
    case ACTION_WALK:
        WalkFrameStep(50);
        MoveStep();
        FaceMovementDirection();
        break;
    case ACTION_DIE:
        DyingStep(6, 1500);
        break;
    default:
        Soldier::Update();
        return;
    }
    AfterUpdate();
}

// Leaves the state as it is, so a caller that needs the action to end must change the state
// itself.
void DeployableSoldier::Stop() { LeaveGroup(); }

// Messages reach neither a dying soldier (which must end in the delete
// queue) nor one carried by a ladder or tower.
void DeployableSoldier::HandleMessage(uint16_t code, uint32_t argument) {
    if (IsDying() || state == ACTION_CARRIED) return;
    // A soldier that is not in its walking animation has to pack up first. The destination is
    // saved because other orders may overwrite the shared order point before the packing ends.
    if (code == MSG_MOVE && animation != ANIM_WALK) {
        pendingX = map_destination_x;
        pendingY = map_destination_y;
        frameIndex = 0;
        animation = 10;
        state = ACTION_PACK;
        return;
    }
    if (code != MSG_STOP) {
        Soldier::HandleMessage(code, argument);
        return;
    }
    path.Clear();
    // Stopping from a walk plays the deploying row first. Other states jump straight to deployed,
    // and a soldier already deployed keeps its frame and restarts its timer.
    if (state == ACTION_WALK) {
        frameIndex = 0;
        animation = 16;
        state = ACTION_DEPLOY;
    } else if (state != ACTION_DEPLOYED) {
        state = ACTION_DEPLOYED;
        animation = ANIM_IDLE;
        frameIndex = 0;
    }
    ShowFrame(frameIndex);
    waitTime = animTime = g_now;
}

bool DeployableSoldier::FrameStep() {
    if (Elapsed() <= 100) return false;
    animTime = g_now;
    // True means that the row has run out; the frame index is then past its end, and the caller
    // must reset it before showing a frame.
    if (++frameIndex >= RowCount()) return true;
    ShowFrame(frameIndex);
    return false;
}

void DeployableSoldier::Update() {
    switch (state) {
    // Idle is a passing state here: once IdleEntry returns false the soldier starts to deploy.
    case ACTION_IDLE:
        if (!IdleEntry()) {
            frameIndex = 0;
            state = ACTION_DEPLOY;
            animation = 16;
            ShowFrame(0);
        }
        break;
    case ACTION_DEPLOY:
        if (FrameStep()) {
            frameIndex = 0;
            animation = ANIM_IDLE;
            state = ACTION_DEPLOYED;
            ShowFrame(0);
        }
        break;
    case ACTION_DEPLOYED:
        if (FrameStep()) {
            frameIndex = 0;
            ShowFrame(0);
        }
        break;
    case ACTION_PACK:
        if (FrameStep()) {
            // Puts the saved destination back before the move is sent. With the walking animation
            // set, the move no longer leads to packing.
            map_destination_x = static_cast<uint16_t>(pendingX);
            map_destination_y = static_cast<uint16_t>(pendingY);
            animation = ANIM_WALK;
            frameIndex = 0;
            ShowFrame(0);
            animTime = g_now;
            Soldier::HandleMessage(MSG_MOVE, 0);
        }
        break;
    case ACTION_DIE:
        DyingStep(0, 2000);
        break;
    default:
        IdleAnimSoldier::Update();
        return;
    }
    AfterUpdate();
}

}  // namespace qvr
