#pragma once
// The main-thread bridge between InputTextFields and their platform views:
// the bridge map (field to view, owned) under the bridge lock. It runs on
// MAIN_THREAD_UPDATE (syncTextFields) and ticks every view on UPDATE_LATE;
// both are installed at start, and the routing asks the fields for taps
// before any layer.

#include <cstdint>

#include "engine/core/os/Mutex.h"

namespace keld {

class InputTextField;
class OSInputTextField;
struct InputEvent;

// Taken before textFieldLock.
Mutex& textBridgeLock();
// One bridging pass: the scale pair; a view for every active field (a new
// one synced with force); views of inactive or destroyed fields deleted;
// the platform told whether any field is active.
void syncTextFields();
// The UI rotation angle (degrees) the current pass read once, under the
// orientation controller's lock.
float textFieldPassRotation();
// Every bridged view's tick.
void tickTextFields();
// Offers the record to every field of the list; true when one took it.
bool routeToTextFields(InputEvent& record);

// The field's view, null without one (tests; bridge lock taken).
OSInputTextField* bridgedTextView(const InputTextField* field);
int32_t bridgedTextViewCount();

// The field is being destroyed: its entry leaves the map for the retired
// views the next sync deletes (called by the field's destructor).
void retireTextView(InputTextField* field);

}  // namespace keld
