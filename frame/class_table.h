// The module's class table: one descriptor getter per class, in the order the host asks for
// them. A getter builds its descriptor on the first call; rows whose class is not part of
// this build answer null.
#pragma once
#include "host/scene/classdesc.h"

constexpr int kNumClasses = 13;

ClassDesc2* GetQSliceDesc();
ClassDesc2* GetQArrayDesc();
ClassDesc2* GetQPathDeformDesc();
ClassDesc2* GetQSuExportDesc();
ClassDesc2* GetQRailDesc();
ClassDesc2* GetQSlotDesc();
ClassDesc2* GetQScaleDesc();
ClassDesc2* GetQTileDesc();
ClassDesc2* GetQDashLineDesc();
ClassDesc2* GetQTerrainDesc();
ClassDesc2* GetQMoutainDesc();
ClassDesc2* GetQSectionBoxDesc();
ClassDesc2* GetQSectionBoxObjDesc();

namespace qmk {
// The descriptor of row i, or null (also for rows outside the table).
ClassDesc* ClassTableEntry(int i);
}  // namespace qmk
