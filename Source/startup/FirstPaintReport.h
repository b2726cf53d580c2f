#pragma once

// For the start-up benchmark (scripts/bench-first-paint.sh): with
// TONRIX_FIRST_PAINT_SINCE set to the wall-clock time of the exec in
// nanoseconds, the game prints the milliseconds until its window's first
// expose, and how many shared objects were loaded by then, and ends there.
void reportFirstPaintIfAsked();
