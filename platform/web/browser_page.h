// What a program in a web page shares with the page around it (browser_page.cpp, page/spritebench.js):
// handing the thread back to the browser between frames, and telling the page how the run ended.
// The body keeps its plain frame loop: the build's asyncify lets these calls wait for the browser.
#pragma once

// Called at every Present: lets the browser run its tasks (input, the page's own work) through a
// message-channel round trip, which takes well under a millisecond, and about every 250 ms waits for
// an animation frame so the page repaints. Never a timer: setTimeout(0) is clamped to 4 ms.
void YieldToBrowser();

// The run is over: exitCode 0 when it completed, else the fault line has gone to standard error
// (which the page shows). The page then offers the report and the run record.
void TellPageRunEnded(int exitCode);
