#pragma once

// How long a test waits for what the event loop brings about: a window exposed, an activation delivered, a
// timer's tick. The bound lies far above what a loaded machine running the sanitized build needs; it only stops
// a test that would otherwise hang, and is no speed goal (those live in bench/).
constexpr int WaitBoundMs = 60000;
