/*
 * Runs the idle cycle of an animal and leaves every other state to Unit::Update. The cycle passes
 * from standing to the idle animation and then to a move order, whose target cell goes through the
 * shared order point before MSG_MOVE is sent.
 */
#include "world/objects/animal.h"

#include "shell/globals.h"
#include "shell/random.h"
#include "world/objects/actions.h"
#include "world/objects/orders.h"

namespace qvr {

void Animal::Update() {
    if (state != ACTION_IDLE) {
        Unit::Update();
        return;
    }
    if (animation == ANIM_IDLE) {
        if (Elapsed() < 200) return;
        if (frameIndex >= RowCount()) {
            frameIndex = 0;
            animation = ANIM_WALK;
            const int32_t col = static_cast<int32_t>(Pos().cellX()) + Rand() % 30 - 15;
            const int32_t row = static_cast<int32_t>(Pos().cellY()) + Rand() % 30 - 15;
            SetOrderCell(col, row);
            HandleMessage(MSG_MOVE, 0);
        }
        ShowFrame(frameIndex);
        ++frameIndex;
        animTime = g_now;
        return;
    }
    IdleTurn();
    if (animation == ANIM_WALK && Elapsed() > 10000) {
        // A type without this option only restarts the ten-second timer and so skips the walk.
        if (options & OPTION_STAY) {
            frameIndex = 0;
            animation = ANIM_IDLE;
            ShowFrame(0);
        }
        animTime = g_now;
    }
}

}  // namespace qvr
