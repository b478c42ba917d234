#include "makedata/modules.h"
namespace qvr::makedata {
void WriteFonts(Output&) {}
void WriteInterface(Output&) {}
void WriteFogTiles(Output&) {}
void WriteMap(Output&) {}
void WriteUnits(Output&) {}
void WriteSprites(Output&) {}
void WriteSounds(Output&) {}
void WriteMusic(Output&) {}
}
