#pragma once
// What a medium and a large portion of a dish sold in "例" cost, as factors of
// the menu price: the login gives them, the terminal's state keeps them
// (NSServer::getPortionFactors), and the lines priced by portion take them
// from their callers.

struct PortionFactors {
    float medium = 2.0f;
    float large = 3.0f;
};
