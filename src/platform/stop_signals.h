#pragma once
// Ctrl+C (SIGINT) and SIGTERM. Left to the system, they end the game at once.
// While a game is recorded they are caught instead: the game ends as the
// window's close button ends it, the recording is finished and put in place,
// and then the process ends by the same signal, as the shell expects of it.

// Both end the process at once, as they would any other program.
void stop_signals_end_at_once();
// Both are noted and the game goes on; a second one ends the process at once.
// Once one has been noted, both end the process at once from here on.
void catch_stop_signals();
// The signal noted since catch_stop_signals(), or 0.
int caught_stop_signal();
// When a signal was noted, ends the process by it as the system would have;
// otherwise returns.
void end_by_caught_stop_signal();
