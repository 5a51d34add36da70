#pragma once

class QWidget;
class TBoardImage;

// How long a test waits for what the event loop brings about: a window exposed, an activation delivered, a
// timer's tick. The bound lies far above what a loaded machine running the sanitized build needs; it only stops
// a test that would otherwise hang, and is no speed goal (those live in bench/).
constexpr int WaitBoundMs = 60000;

// Waits until the window, already asked to show, is exposed and every circle on the board has been painted once
// (the menus are full then).
bool WaitForFirstPaints(QWidget *window, const TBoardImage *board);

// Delivers every event posted so far and those they post in turn, an update's paint among them: what is still to
// happen once the program has nothing left to do at once, without waiting for any clock.
void DeliverPostedEvents();
