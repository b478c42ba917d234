// The world tests' fixture on the shared world reset.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "script/tables.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects.h"

namespace qvr {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
};

// Any non-null object pointer; the world never looks inside an object.
inline GameObject* SomeObject() {
    static int dummy;
    return reinterpret_cast<GameObject*>(&dummy);
}

}  // namespace qvr
