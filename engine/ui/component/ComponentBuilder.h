#pragma once
// Building component trees from layout descriptions. A description is a
// Data node whose children are named entries: "self" (type "base") is the
// component itself, every other entry a child made by the child factory
// (ChildFactory.h). Entries are built after the entry they are anchored to
// ("ref"), take their missing keys from registered templates ("template")
// and are overridden by values recorded by name (setOverride). Scene
// objects of .keld data files are descriptions too (buildDataFileObject).
//
// The template registry and the override store are process-wide and used
// on the game thread only.
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class Data;
class DisplayObject;
class UIComponent;

// Builds the description. The root is the target when given, else a new
// UIComponent made by the "self" entry (added to the parent when given).
// Answers the root, or null when none came into being or when "self" is
// switched off for this platform (nothing is built and the overrides stay).
// With resetOverrides the override store is emptied afterwards.
UIComponent* buildComponent(const Data& description, DisplayObject* parent, UIComponent* target,
                            bool resetOverrides);

// Stores a copy of the template under its "name" (a later one replaces it),
// its "type" without "uitemplate_" and lowered; answers the name.
std::string registerTemplate(const Data& templateEntry);
// The registered template of that name, or null.
const Data* findTemplate(std::string_view name);
// Forgets every template (a new run, tests).
void clearTemplates();

// Records the value text of a value kind (LayoutValueKind, 0-8; others are
// ignored) for the entry of that name at its next build; an empty name is
// "base", the root entry of the next description built.
void setOverride(int32_t kind, std::string_view value, std::string_view objectName);
void clearOverrides();
// The recorded values: object names, each with value keys ("x" ... "otype").
const Data& pendingOverrides();

// Builds the named object of the named scene of a data file (the current
// one for an empty file name, which is made current meanwhile) into the
// target, emptying the override store; null when the scene or object is
// missing. Scene objects built from within scene objects nest at most
// kMaxSceneObjectDepth deep and at most kMaxSceneObjectBuilds times in all
// under one outermost build: past either nothing more is built and one
// error is logged.
UIComponent* buildDataFileObject(std::string_view sceneName, std::string_view objectName, std::string_view fileName,
                                 UIComponent* target);
inline constexpr int kMaxSceneObjectDepth = 16;
inline constexpr int kMaxSceneObjectBuilds = 1024;

}  // namespace keld
