// The hook's decision per keyboard event: a typing-like stream of presses and
// releases, a third of them with the control key held, through the production
// decision logic. Builds natively and for Windows.
#include "core/KeySnare.h"

#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    using marksmith::KeyEvent;
    std::vector<KeyEvent> stream;
    const std::uint32_t keys[][2] = {{'A', 0x1E}, {0xBD, 0x0C}, {'E', 0x12}, {0x20, 0x39}, {'G', 0x22}, {'0', 0x0B}};
    for (int word = 0; word < 100; ++word) {
        const bool control = word % 3 == 0;
        if (control) stream.push_back({marksmith::kVkRMenu, 0x38, true, false, false});
        for (const auto& key : keys) {
            stream.push_back({key[0], key[1], false, false, false});
            stream.push_back({key[0], key[1], false, true, false});
        }
        if (control) stream.push_back({marksmith::kVkRMenu, 0x38, true, true, false});
    }

    // Every probe answers at once, as the cached answers of the hook do.
    struct Environment {
        bool ReceptorAlive() const { return true; }
        bool ControlKeyDown() const { return true; }
        bool ForegroundExcluded() const { return false; }
        bool PaletteInFront() const { return false; }
    } environment;
    marksmith::KeySnareLogic logic;
    int swallowed = 0;
    const int passes = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass)
        for (const KeyEvent& event : stream)
            swallowed += logic.OnEvent(event, true, marksmith::kVkRMenu, environment).Swallow;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double events = static_cast<double>(stream.size()) * passes;
    std::printf("decision per event: %.1f ns over %.0f events (%d swallowed)\n",
                std::chrono::duration<double, std::nano>(elapsed).count() / events, events, swallowed);
    return 0;
}
