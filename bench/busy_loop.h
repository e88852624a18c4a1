// The artificial processor load of sequence 2: an empty 257 x 257 loop per sprite.
#pragma once

void RunBusyLoop();
