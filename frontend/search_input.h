// Input during a search: only the main thread looks at pending input, from
// the tree search's node countdown.
#pragma once

// 1 when a line can be taken without waiting. Piped input at the console,
// batch mode and lines of an "input" file are never looked at during a
// search: a script's next line must not interrupt it.
int InputPending();
// 1 when a search that runs until input arrives (pondering) can be ended
// by a line: the same rule as InputPending, analysis aside, and standard
// input has not ended.
int InputCanStopSearch();
// Answers status requests, accepts the predicted move while pondering,
// moves now on "?", and runs other lines through the interpreter, stopping
// the search when a command must wait for it. `ply` is the polling node's.
void HandleInputWhileSearching(int ply);
// The same for the main thread while it waits for helpers at a split: only
// the lines that can end a search ("?", "quit", "end", "exit", "new",
// "force", "result") are taken, up to the first other line, which waits
// until the main thread searches again.
void HandleEndingInputWhileWaiting(int ply);
