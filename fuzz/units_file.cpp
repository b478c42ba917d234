// Feeds arbitrary bytes to the units-file loader on a small open map whose
// tables define one type of every class, then runs a few simulation ticks
// over whatever was placed and saves it again, so that records that slip
// through the checks would show in the cell chains and the objects.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/tables.h"
#include "shell/globals.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/player.h"
#include "world/units_file.h"

#include "small_world.h"

namespace {

// Types 1..13 of ai_type 1..13 (9 and 11 included), buildings 2 x 2.
void DefineTypes() {
    fuzz::DefineSmallWorldTypes(2);
    for (int d = 0; d < qvr::kDecorTypeCount; ++d) qvr::g_decorTypes[d].size_x = qvr::g_decorTypes[d].size_y = 2;
    for (int w = 0; w < qvr::kWallTypeCount; ++w) qvr::g_wallTypes[w].height = static_cast<uint16_t>(w & 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool defined = (DefineTypes(), true);
    (void)defined;
    fuzz::ResetSmallWorld();
    qvr::LoadUnitsFromMemory(data, size);
    for (int tick = 0; tick < 8; ++tick) {
        qvr::g_now += 25;
        for (qvr::Player* player : qvr::g_players) {
            if (player) qvr::UpdateObjects(player);
        }
        qvr::DrainDeleteQueue();
    }
    qvr::EncodeUnitsFile(qvr::GatherUnitsFile());
    return 0;
}
