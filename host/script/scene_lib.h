// The parts of the scene library, one file each, registered by RegisterSceneLibrary.
#pragma once
#include <string>

#include "host/script/interp.h"

class INode;
class Object;

namespace scenelib {

void RegisterNodes(Interp& ip);     // lib_scene.cpp: classes, nodes, collections, meshes
void RegisterShapes(Interp& ip);    // lib_shapes.cpp: spline shapes and their knots
void RegisterReaders(Interp& ip);   // lib_readers.cpp: evaluated meshes and shapes
void RegisterSettings(Interp& ip);  // lib_settings.cpp: units, time, viewport, undo
void RegisterFiles(Interp& ip);     // lib_files.cpp: scene files, export and import
void RegisterPanels(Interp& ip);    // lib_panels.cpp: roll-up panels and input state
void RegisterMaterials(Interp& ip); // lib_materials.cpp: materials and maps
void RegisterBitmaps(Interp& ip);   // lib_bitmaps.cpp: bitmaps and image files

// A new scene node owning obj, named base + the next free number ("Box001").
INode* MakeNode(Object* obj, const std::string& base);

}  // namespace scenelib
