// A container that counts the broadcasts of one code it receives, before
// handling them as any container does.
#pragma once

#include "uikit/view.h"

namespace qvr::test {

class CountingOwner : public ContainerView {
public:
    CountingOwner(const Rect* bounds, uint16_t counted) : ContainerView(bounds), code(counted) {}
    void HandleEvent(UiEvent* e) override {
        if (e->kind == EVENT_BROADCAST && e->command == code) ++received;
        ContainerView::HandleEvent(e);
    }
    uint16_t code;
    int received = 0;
};

}  // namespace qvr::test
