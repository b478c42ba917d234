// Short-lived sprite objects: an effect plays one animation row once and
// goes (trails, impacts, a tower's dust); a smoke puff rises and drifts
// while it plays; a projectile flies a ballistic arc from its thrower to a
// point or an object, with a ground shadow, an optional trail, damage on
// landing and an optional impact effect. All are registered as effects, so
// their hit-point field holds their height above the ground.
#pragma once

#include <cstdint>

#include "world/objects/game_object.h"

namespace qvr {

class Player;

class EffectObject : public GameObject {
public:
    void RemoveFromWorld() override;
    // One frame every `frameTime` ms; after the row's last frame the
    // effect queues itself for deletion.
    void Update() override;

    void SetFrameTime(uint32_t ms) { frameTime = ms; }
    // Shows frame `effectFrame` of row `effectRow` of animation 0.
    void ShowEffectFrame();

    uint16_t effectRow = 0;
    uint16_t effectFrame = 0;
    uint32_t frameTime = 50;
};

class SmokeEffect : public EffectObject {
public:
    SmokeEffect();
    // Every 50 ms it rises 1 to 3 pixels and drifts 0 or 1 pixel right.
    void Update() override;
};

class Projectile : public EffectObject {
public:
    Projectile();
    void RemoveFromWorld() override;
    // One flight step every `frameTime` ms.
    void Update() override;

    // A flight from the projectile's position to the pixel (x, y), leaving
    // at height h. A flight shorter than one step lands on step 1.
    void Launch(int32_t h, int32_t x, int32_t y);
    void LaunchAtObject(int32_t h, uint16_t objectId);
    // Takes an id without an object for the ground shadow.
    void AttachShadow();
    void DetachShadow();
    void SetNetworkFlag(uint8_t flag) { fromNetwork = flag; }

    int32_t targetX = 0, targetY = 0;
    int32_t startX = 0, startY = 0;
    uint32_t steps = 0;
    uint32_t phase1 = 0, phase2 = 0;
    double vz = 0;
    double gravity = 1.0;
    int32_t launchSpeed = 0;
    double vx = 0, vy = 0;
    int32_t launchHeight = 0;
    uint8_t flightRow = 0;
    uint32_t flightKind = 1;
    uint16_t shadowId = 0;
    uint16_t height = 0;
    uint8_t fromNetwork = 0;
    uint16_t targetId = 0;
    // Set once the projectile has landed or hit raised ground: it does
    // nothing more until the delete queue takes it.
    uint8_t landed = 0;

private:
    void Land();
    void HitTarget() const;
    void SpawnImpact() const;
    void HitPoint() const;
    void ShowFlightFrame();
};

// A new effect of type `typeId` with the frame time given, registered by
// `player` at the cell and offsets at `height`; translucent when the type
// has "has ALPHA". Null when the type is not an effect type or no id is
// free.
EffectObject* SpawnEffect(Player* player, uint32_t typeId, uint32_t frameTime, int col, int row, int xOffset,
                          int yOffset, int height);

// A projectile of type `typeId` thrown by the nature player from the pixel
// (x, y) at height h toward the object `targetId`, or toward the pixel
// (toX, toY) when it is 0. Null when the type is not a projectile type or
// no id is free.
Projectile* ThrowProjectile(uint32_t typeId, int32_t x, int32_t y, int32_t h, uint16_t targetId, int32_t toX,
                            int32_t toY);

}  // namespace qvr
