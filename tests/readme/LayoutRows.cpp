// Prints the layout as the character tables hold it, one row a line: "plain"
// or "shift", the key's character code and the character's code point, both
// in hexadecimal. The help page check compares the page's table with this.
#include <cstdio>

#include "core/CharTable.h"

int main() {
    for (bool shift : {false, true})
        for (const marksmith::CharRow& row : marksmith::CharTableFor(shift))
            std::printf("%s %02X %04X\n", shift ? "shift" : "plain", static_cast<unsigned>(row.Key),
                        static_cast<unsigned>(marksmith::RowCharacter(row)));
    return 0;
}
