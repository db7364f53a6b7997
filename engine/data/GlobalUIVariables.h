#pragma once
// The process-wide table of global UI variables (name -> text) that layout
// documents define and layout values read.

#include <string>
#include <string_view>

namespace keld {

class Data;

// Copies every child of the entry except "name" and "type" into the table;
// a later definition of a name replaces the earlier one.
void setGlobalUIVariables(const Data& entry);
// The variable's text; when there is no such variable, the name itself with
// returnNameWhenMissing set, else an empty text.
std::string lookupGlobalUIVariable(std::string_view name, bool returnNameWhenMissing);
// Whether any variable is defined; cheap (no lock), for readers that skip
// the look-ups while the table is empty.
bool hasGlobalUIVariables();
// Forgets every variable (a new run, tests).
void clearGlobalUIVariables();

}  // namespace keld
