// Scene files: every node and everything reachable from it through references, each item
// identified by super class and class id and written by its own Save, with the host's
// references and the node hierarchy. Reading is all or nothing: a damaged or foreign file
// leaves the open scene as it was.
#pragma once
#include <cstdint>
#include <vector>

#include "host/scene/maxtypes.h"

class Interface;

bool SaveSceneFile(Interface* ip, const MSTR& path, MSTR* error = nullptr);
bool LoadSceneFile(Interface* ip, const MSTR& path, MSTR* error = nullptr);
// The same in memory.
bool SaveSceneBytes(Interface* ip, std::vector<std::uint8_t>& out, MSTR* error = nullptr);
bool LoadSceneBytes(Interface* ip, const std::vector<std::uint8_t>& in, MSTR* error = nullptr);
