// Stand-in until the user-interface toolkit is built.
#include "ui/events.h"

namespace qvr {

void ShutdownUiInput() {}

}  // namespace qvr
