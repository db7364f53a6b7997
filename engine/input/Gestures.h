#pragma once
// The process's gesture listeners and their place in the input phase: every
// routed record is fed to each listener, each is updated once after the
// records, and each one that completed hands the frame its record and is
// reset. Installed into the frame's gesture hooks at start; the listeners
// themselves are made when the platform starts its main thread.

#include <memory>
#include <vector>

#include "engine/input/GestureListener.h"

namespace keld {

// In the order they are fed. Made once, kept for the whole run.
std::vector<std::unique_ptr<GestureListener>>& gestureListeners();

// Appends the finger gestures for 2, 3, 4 and 5 fingers (press, release and
// tap for each), one pinch and one swipe. Only the first call makes them.
void setUpGestures();

// The frame's gesture feed: the record to every listener.
void feedGestures(InputEvent& record);
// The frame's gesture step: update() on every listener, then for each that
// completed (in list order) its record into `completed` and reset(); one that
// finds no room stays completed for the next frame. Returns the records made.
int stepGestures(InputEvent* completed, int capacity);

// Puts feedGestures, stepGestures, setUpGestures and the pinch distance into
// the frame's hooks (done at start; tests call it again after clearing them).
void installGestureHooks();
// Drops every listener so that setUpGestures makes them again (tests).
void clearGestureListeners();

}  // namespace keld
