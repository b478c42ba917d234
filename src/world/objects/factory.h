// Making the object of a type: the type's ai_type selects the class. The
// units-file loader, a building's training and the debug creation keys all
// create their objects here.
#pragma once

#include <cstdint>

namespace qvr {

class GameObject;

// A new object of the class for `aiType`, not yet typed or registered; null
// for ai_type 11 (no class: such types are never created) and for values
// that name no class.
GameObject* CreateObjectForAiType(uint8_t aiType);

// Whether the class for `aiType` is a Unit or derives from it.
bool IsUnitAiType(uint8_t aiType);

// The same for the type `typeId`, with SetType done.
GameObject* CreateObjectOfType(uint32_t typeId);

}  // namespace qvr
