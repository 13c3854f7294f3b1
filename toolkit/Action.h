// A command with a caption and a check mark, executed by menu items, keys and
// code alike; its handler can be bound and rebound.
#pragma once

#include <functional>
#include <string>

namespace tk {

class Action {
public:
    std::wstring Caption;
    bool Checked = false;
    std::function<void()> OnExecute;

    void Execute() {
        if (OnExecute) OnExecute();
    }
};

}  // namespace tk
