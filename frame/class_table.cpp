#include "frame/class_table.h"

// Each class file defines its getter; a class not built leaves its getter unresolved (null),
// so adding a class never touches this table.
#define QMK_WEAK __attribute__((weak))
QMK_WEAK ClassDesc2* GetQSliceDesc();
QMK_WEAK ClassDesc2* GetQArrayDesc();
QMK_WEAK ClassDesc2* GetQPathDeformDesc();
QMK_WEAK ClassDesc2* GetQSuExportDesc();
QMK_WEAK ClassDesc2* GetQRailDesc();
QMK_WEAK ClassDesc2* GetQSlotDesc();
QMK_WEAK ClassDesc2* GetQScaleDesc();
QMK_WEAK ClassDesc2* GetQTileDesc();
QMK_WEAK ClassDesc2* GetQDashLineDesc();
QMK_WEAK ClassDesc2* GetQTerrainDesc();
QMK_WEAK ClassDesc2* GetQMoutainDesc();
QMK_WEAK ClassDesc2* GetQSectionBoxDesc();
QMK_WEAK ClassDesc2* GetQSectionBoxObjDesc();
#undef QMK_WEAK

namespace qmk {

ClassDesc* ClassTableEntry(int i) {
  using Getter = ClassDesc2* (*)();
  static const Getter table[kNumClasses] = {
      GetQSliceDesc, GetQArrayDesc, GetQPathDeformDesc, GetQSuExportDesc, GetQRailDesc,
      GetQSlotDesc, GetQScaleDesc, GetQTileDesc, GetQDashLineDesc, GetQTerrainDesc,
      GetQMoutainDesc, GetQSectionBoxDesc, GetQSectionBoxObjDesc};
  if (i < 0 || i >= kNumClasses || !table[i]) return nullptr;
  return table[i]();
}

}  // namespace qmk
