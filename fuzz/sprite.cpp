// Feeds arbitrary bytes to the sprite-file check; whatever it accepts is
// then drawn, every frame in both directions, at an edge of the view, so a
// file the check lets through can never make a blitter read or write out
// of bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/blitter.h"
#include "shell/sprite.h"

using namespace qvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of its own, so reads past the end are caught.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    if (!ValidateGrp(copy, size)) {
        static std::vector<uint16_t> pixels(kViewWidth * kViewHeight);
        static uint16_t palette[256];
        static uint16_t player[8];
        const Grp* grp = reinterpret_cast<const Grp*>(copy);
        SpriteTarget target{pixels.data(), kViewWidth, 0, 0, (size & 1) != 0};
        SpriteColours colours{palette, player, 0x07E0};
        for (int f = 0; f < grp->frameCount && f < 64; ++f) {
            for (bool mirrored : {false, true}) {
                for (int x : {-20, 400, 790}) {
                    SpritePlacement pl;
                    if (PlaceSpriteFrame(grp, f, x, 440, 0, 0, mirrored, &pl))
                        BlitPlacedFrame(static_cast<SpriteKind>(f % 6), pl, target, colours);
                }
            }
        }
    }
    std::free(copy);
    return 0;
}
